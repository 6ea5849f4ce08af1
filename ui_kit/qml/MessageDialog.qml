import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessary.UiKit

// Title (with an optional icon before it), a text, one button ("OK" unless told otherwise).
SolidDialog {
    id: dialog
    objectName: "messageDialog"

    property string text
    // Technical detail, shown only after "Details" is pressed.
    property string details
    property bool detailsShown: false
    property string icon
    property string buttonLabel: "OK"
    // A colour role of the kit's scheme for the icon.
    property string iconRole: ""

    iconName: icon
    iconColor: iconRole !== "" ? SolidTheme[iconRole] : SolidTheme.secondary

    contentItem: ColumnLayout {
        spacing: 8
        Label {
            objectName: "messageDialogText"
            Layout.fillWidth: true
            text: dialog.text
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            color: SolidTheme.onSurfaceVariant
        }
        M3Button {
            objectName: "detailsButton"
            visible: dialog.details !== "" && !dialog.detailsShown
            kind: "text"
            text: "Details"
            onClicked: dialog.detailsShown = true
        }
        Label {
            objectName: "messageDialogDetails"
            Layout.fillWidth: true
            visible: dialog.detailsShown
            text: dialog.details
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: SolidTheme.onSurfaceVariant
        }
    }

    buttons: M3Button {
        objectName: "okButton"
        kind: "text"
        text: dialog.buttonLabel
        onClicked: dialog.answer(true)
    }
}
