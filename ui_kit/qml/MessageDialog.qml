import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tessary.UiKit

// Title (with an optional icon before it), a text, one "OK".
SolidDialog {
    id: dialog
    objectName: "messageDialog"

    property string text
    property string icon
    property color iconColor: SolidTheme.primary
    property string buttonLabel: "OK"

    header: RowLayout {
        spacing: 12
        MaterialIcon {
            Layout.leftMargin: 24
            Layout.topMargin: 20
            visible: dialog.icon !== ""
            name: dialog.icon
            color: dialog.iconColor
            size: 24
        }
        Label {
            objectName: "messageDialogTitle"
            Layout.fillWidth: true
            Layout.leftMargin: dialog.icon !== "" ? 0 : 24
            Layout.topMargin: 20
            Layout.rightMargin: 24
            text: dialog.title
            font.pixelSize: 20
            font.weight: Font.Medium
            elide: Text.ElideRight
        }
    }

    contentItem: Label {
        objectName: "messageDialogText"
        text: dialog.text
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        Button {
            objectName: "okButton"
            text: dialog.buttonLabel
            Accessible.name: text
            flat: true
            onClicked: dialog.answer(true)
        }
    }
}
