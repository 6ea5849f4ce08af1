import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessary.UiKit

// What the pod's key file holds, as a two-column table.
SolidDialog {
    id: dialog
    objectName: "keyFileDialog"

    property var rows: []

    maxWidth: 560

    contentItem: ColumnLayout {
        spacing: 12
        Label {
            Layout.fillWidth: true
            text: "The security key is used to encrypt data within your pod. It is also stored in your pod using a one-way hash, meaning that we can not show you the actual key. The hashed key is used to verify the actual key that you supply."
            wrapMode: Text.Wrap
            color: SolidTheme.onSurfaceVariant
        }
        GridLayout {
            Layout.fillWidth: true
            columns: 2
            columnSpacing: 16
            rowSpacing: 6
            Label { text: "Parameter"; font.weight: Font.Medium }
            Label { text: "Value"; font.weight: Font.Medium }
            Repeater {
                model: dialog.rows
                delegate: Label {
                    required property var modelData
                    required property int index
                    Layout.row: index + 1
                    Layout.column: 0
                    text: modelData.name
                }
            }
            Repeater {
                model: dialog.rows
                delegate: Label {
                    required property var modelData
                    required property int index
                    Layout.row: index + 1
                    Layout.column: 1
                    Layout.preferredWidth: 220
                    text: modelData.value
                    wrapMode: Text.WrapAnywhere
                    maximumLineCount: 3
                    elide: Text.ElideRight
                }
            }
        }
    }

    buttons: [
        M3Button {
            objectName: "closeButton"
            kind: "text"
            text: "Close"
            onClicked: dialog.answer(true)
        }
    ]
}
