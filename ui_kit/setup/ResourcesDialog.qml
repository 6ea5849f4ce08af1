import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tessary.UiKit

// What the setup will create: the base address and the paths below it.
SolidDialog {
    id: dialog
    objectName: "resourcesDialog"

    property string basePath
    property var paths: []

    maxWidth: 600
    implicitHeight: 500
    title: "Resources to be created"

    header: RowLayout {
        spacing: 8
        Label {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.topMargin: 16
            text: dialog.title
            font.pixelSize: 20
            font.weight: Font.Medium
            elide: Text.ElideRight
        }
        IconButton {
            objectName: "resourcesCloseButton"
            Layout.topMargin: 8
            Layout.rightMargin: 8
            iconName: "close"
            Accessible.name: "Close"
            onClicked: dialog.answer(true)
        }
    }

    contentItem: ColumnLayout {
        spacing: 8
        Label {
            objectName: "resourcesBase"
            Layout.fillWidth: true
            text: "Within: " + dialog.basePath
            wrapMode: Text.WrapAnywhere
            color: SolidTheme.onSurfaceVariant
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: SolidTheme.outlineVariant
        }
        ListView {
            id: list
            objectName: "resourcesList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 8
            model: dialog.paths
            ScrollBar.vertical: ScrollBar {}
            delegate: RowLayout {
                required property string modelData
                width: list.width
                spacing: 8
                MaterialIcon {
                    name: modelData.endsWith("/") ? "folder" : "description"
                    size: 20
                    color: SolidTheme.primary
                }
                Label {
                    Layout.fillWidth: true
                    text: modelData
                    elide: Text.ElideMiddle
                }
            }
        }
    }
}
