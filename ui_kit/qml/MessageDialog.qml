import QtQuick
import QtQuick.Controls
import Tessary.UiKit

// Title (with an optional icon before it), a text, one button ("OK" unless told otherwise).
SolidDialog {
    id: dialog
    objectName: "messageDialog"

    property string text
    property string icon
    property string buttonLabel: "OK"
    // A colour role of the kit's scheme for the icon.
    property string iconRole: ""

    iconName: icon
    iconColor: iconRole !== "" ? SolidTheme[iconRole] : SolidTheme.secondary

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
        text: dialog.buttonLabel
        onClicked: dialog.answer(true)
    }
}
