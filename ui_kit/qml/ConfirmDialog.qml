import QtQuick
import QtQuick.Controls
import Tessary.UiKit

// "Cancel" and an emphasised confirming button (in the error colour when `destructive`); any other
// way out counts as Cancel.
SolidDialog {
    id: dialog
    objectName: "confirmDialog"

    property string text
    property string confirmLabel: "OK"
    property bool destructive: false

    dismissAnswer: false

    contentItem: Label {
        text: dialog.text
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        color: SolidTheme.onSurfaceVariant
    }

    buttons: [
        M3Button {
            objectName: "cancelButton"
            kind: "text"
            text: "Cancel"
            onClicked: dialog.answer(false)
        },
        M3Button {
            objectName: "confirmButton"
            kind: dialog.destructive ? "danger" : "filled"
            text: dialog.confirmLabel
            onClicked: dialog.answer(true)
        }
    ]
}
