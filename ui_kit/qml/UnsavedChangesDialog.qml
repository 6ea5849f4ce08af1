import QtQuick
import QtQuick.Controls
import Tessary.UiKit

SolidDialog {
    id: dialog
    objectName: "unsavedChangesDialog"
    title: "Unsaved changes"
    dismissAnswer: "keepEditing"

    contentItem: Label {
        text: "You have unsaved changes. Would you like to save them?"
        wrapMode: Text.Wrap
        color: SolidTheme.onSurfaceVariant
    }

    buttons: [
        M3Button {
            objectName: "keepEditingButton"
            kind: "text"
            text: "Keep editing"
            onClicked: dialog.answer("keepEditing")
        },
        M3Button {
            objectName: "discardButton"
            kind: "text"
            text: "Discard"
            onClicked: dialog.answer("discard")
        },
        M3Button {
            objectName: "saveButton"
            kind: "filled"
            text: "Save"
            onClicked: dialog.answer("save")
        }
    ]
}
