import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessary.UiKit
import Tessary.App

// The entry edit page: a modal dialog over the history that opened it.
M3Dialog {
    id: page
    objectName: "eventEditPage"

    required property EventEditModel model

    closePolicy: Popup.NoAutoClose
    defaultButton: saveButton
    onCancelRequested: mixin.requestCancel()
    width: Math.min(440, parent ? parent.width - 32 : 440)
    title: "Edit Entry"

    UnsavedChangesMixin {
        id: mixin
        objectName: "eventEditMixin"
        page: page.model
        onCloseRequested: page.close()
    }

    contentItem: ColumnLayout {
        spacing: 12

        M3TextField {
            objectName: "openedBox"
            Layout.fillWidth: true
            visible: page.model.isCreated
            label: "Entry"
            text: "Opened"
            readOnly: true
        }
        M3ComboBox {
            objectName: "kindBox"
            Layout.fillWidth: true
            visible: !page.model.isCreated
            label: "Entry"
            model: page.model.kindLabels
            currentIndex: page.model.kindIndex
            displayText: currentIndex < 0 ? "" : currentText
            onActivated: (index) => page.model.kindIndex = index
            MarkdownTip { text: page.model.typeTip }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            EventAmountField {
                id: valueField
                objectName: "valueField"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                label: page.model.valueLabel
                prefix: page.model.valuePrefix
                text: page.model.valueText
                message: page.model.valueMessage
                onEdited: (text) => page.model.valueText = text
            }
            EventAmountField {
                objectName: "rateField"
                Layout.preferredWidth: 150
                Layout.alignment: Qt.AlignTop
                visible: page.model.isCreated
                label: "Rate % p.a."
                text: page.model.rateText
                message: page.model.rateMessage
                onEdited: (text) => page.model.rateText = text
            }
            EventDateRow {
                objectName: "dateRow"
                Layout.preferredWidth: 150
                Layout.alignment: Qt.AlignTop
                visible: !page.model.isCreated
                date: page.model.date
                dateText: page.model.dateText
                onPicked: (day) => page.model.date = day
            }
        }

        EventDateRow {
            objectName: "openingDateRow"
            Layout.fillWidth: true
            visible: page.model.isCreated
            date: page.model.date
            dateText: page.model.dateText
            onPicked: (day) => page.model.date = day
        }

        EventAmountField {
            objectName: "priceField"
            Layout.fillWidth: true
            visible: page.model.showPrice
            label: "Price each"
            prefix: page.model.moneyPrefix
            help: page.model.priceTip
            text: page.model.priceText
            message: page.model.priceMessage
            onEdited: (text) => page.model.priceText = text
        }

        EventAmountField {
            objectName: "bonusField"
            Layout.fillWidth: true
            visible: page.model.showBonus
            label: "Bonus interest"
            prefix: page.model.moneyPrefix
            help: page.model.bonusTip
            text: page.model.bonusText
            message: page.model.bonusMessage
            onEdited: (text) => page.model.bonusText = text
        }

        EventNoteField {
            objectName: "noteField"
            Layout.fillWidth: true
            text: page.model.noteText
            onTextChanged: page.model.noteText = text
        }
    }

    // Delete at the left edge, Cancel and Save at the right.
    leadingButtons: Item {
        implicitWidth: deleteButton.implicitWidth
        implicitHeight: deleteButton.implicitHeight
        M3Button {
            id: deleteButton
            objectName: "deleteButton"
            kind: "text"
            contentColor: enabled ? SolidTheme.error
                                  : Qt.rgba(SolidTheme.onSurface.r, SolidTheme.onSurface.g, SolidTheme.onSurface.b, 0.38)
            text: "Delete"
            enabled: !page.model.isCreated
            onClicked: deleter.ask()
        }
        // Beside the button, not in it, so that it also explains the disabled button.
        MarkdownTip { text: page.model.deleteTip }
    }
    footnote: page.model.shownBlockedReason
    buttons: [
        M3Button {
            objectName: "cancelButton"
            kind: "text"
            text: "Cancel"
            onClicked: mixin.requestCancel()
        },
        M3Button {
            id: saveButton
            objectName: "saveButton"
            kind: "filled"
            text: "Save"
            enabled: page.model.hasChanges && page.model.valid
            Accessible.description: page.model.saveBlockedReason
            onClicked: mixin.requestSave()
        }
    ]

    EventDeleter {
        id: deleter
        model: page.model
        context: page.contentItem
        onDeleted: page.close()
    }

    Component.onCompleted: valueField.input.forceActiveFocus()
}
