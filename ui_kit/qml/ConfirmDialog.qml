import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tessary.UiKit

// "Cancel" and an emphasised confirming button; any other way out counts as Cancel.
SolidDialog {
    id: dialog
    objectName: "confirmDialog"

    property string text
    property string confirmLabel: "OK"

    dismissAnswer: false

    contentItem: Label {
        text: dialog.text
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        Button {
            objectName: "cancelButton"
            text: "Cancel"
            flat: true
            onClicked: dialog.answer(false)
        }
        Button {
            objectName: "confirmButton"
            text: dialog.confirmLabel
            highlighted: true
            onClicked: dialog.answer(true)
        }
    }
}
