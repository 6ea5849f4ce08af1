import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Tessary.UiKit

// Asks for the key to cache; answers the entered key, or nothing on Cancel.
SolidDialog {
    id: dialog
    objectName: "cacheKeyDialog"

    title: "Cache Security Key"
    dismissible: false
    closePolicy: T.Popup.CloseOnEscape

    function submit() {
        if (keyField.text !== "")
            dialog.answer(keyField.text)
    }

    onOpened: keyField.forceActiveFocus()

    contentItem: ColumnLayout {
        spacing: 16
        Label {
            Layout.fillWidth: true
            text: "Enter your security key to cache it locally. The key will be verified against your Pod before caching."
            wrapMode: Text.Wrap
            color: SolidTheme.onSurfaceVariant
        }
        M3TextField {
            id: keyField
            objectName: "cacheKeyField"
            Layout.fillWidth: true
            label: "Security Key"
            password: true
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            onAccepted: dialog.submit()
        }
    }

    buttons: [
        M3Button {
            objectName: "cancelButton"
            kind: "text"
            text: "Cancel"
            onClicked: dialog.answer("")
        },
        M3Button {
            objectName: "cacheButton"
            kind: "filled"
            text: "Cache"
            enabled: keyField.text !== ""
            onClicked: dialog.submit()
        }
    ]
}
