import QtQuick
import QtQuick.Controls
import Tessary.UiKit

// Title (with an optional icon before it), a text, one "OK".
SolidDialog {
    id: dialog
    objectName: "messageDialog"

    property string text
    property string icon

    iconName: icon

    contentItem: Label {
        objectName: "messageDialogText"
        text: dialog.text
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        color: SolidTheme.onSurfaceVariant
    }

    buttons: M3Button {
        objectName: "okButton"
        kind: "text"
        text: "OK"
        onClicked: dialog.answer(true)
    }
}
