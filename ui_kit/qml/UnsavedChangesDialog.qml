import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tessary.UiKit

SolidDialog {
    id: dialog
    objectName: "unsavedChangesDialog"
    title: "Unsaved changes"
    dismissAnswer: "keepEditing"

    contentItem: Label {
        text: "You have unsaved changes. Would you like to save them?"
        wrapMode: Text.Wrap
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        Button {
            objectName: "keepEditingButton"
            text: "Keep editing"
            flat: true
            onClicked: dialog.answer("keepEditing")
        }
        Button {
            objectName: "discardButton"
            text: "Discard"
            flat: true
            onClicked: dialog.answer("discard")
        }
        Button {
            objectName: "saveButton"
            text: "Save"
            highlighted: true
            onClicked: dialog.answer("save")
        }
    }
}
