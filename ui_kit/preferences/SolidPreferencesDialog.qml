import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Tessary.UiKit

// The preference sections on their own, with Default, Cancel and Save.
M3Dialog {
    id: dialog
    objectName: "preferencesDialog"

    title: "Preferences"
    maxWidth: 560
    closePolicy: T.Popup.CloseOnEscape

    onAboutToShow: sectionsLoader.active = true
    onClosed: sectionsLoader.active = false

    contentItem: ScrollView {
        implicitWidth: 520
        implicitHeight: Math.min(sectionsLoader.implicitHeight, (dialog.parent ? dialog.parent.height : 800) - 180)
        contentWidth: availableWidth
        clip: true
        Loader {
            id: sectionsLoader
            width: parent.width
            active: false
            sourceComponent: SolidPreferencesSections {}
        }
    }

    leadingButtons: [
        Item {
            implicitWidth: defaultButton.implicitWidth
            implicitHeight: defaultButton.implicitHeight
            M3Button {
                id: defaultButton
                objectName: "preferencesDefaultButton"
                kind: "text"
                text: "Default"
                Accessible.name: text
                onClicked: sectionsLoader.item.restoreDefault()
            }
            MarkdownTip { text: sectionsLoader.item ? sectionsLoader.item.model.defaultTip : "" }
        }
    ]
    buttons: [
        M3Button {
            objectName: "preferencesCancelButton"
            kind: "text"
            text: "Cancel"
            Accessible.name: text
            onClicked: dialog.close()
        },
        M3Button {
            objectName: "preferencesSaveButton"
            kind: "filled"
            text: "Save"
            Accessible.name: text
            onClicked: {
                if (sectionsLoader.item.save())
                    dialog.close()
            }
        }
    ]
}
