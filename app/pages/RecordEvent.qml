import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessary.UiKit
import Tessary.App

// The record-entry page: a modal dialog over the screen that opened it.
M3Dialog {
    id: page
    objectName: "recordEventPage"

    required property RecordEventModel model

    closePolicy: Popup.NoAutoClose
    defaultButton: saveButton
    onCancelRequested: mixin.requestCancel()
    width: Math.min(440, parent ? parent.width - 32 : 440)
    title: model.title

    UnsavedChangesMixin {
        id: mixin
        page: page.model
        onCloseRequested: page.close()
    }

    contentItem: ColumnLayout {
        spacing: 12

        Label {
            objectName: "currentLine"
            Layout.fillWidth: true
            text: page.model.currentLine
            font.pixelSize: 12
            color: SolidTheme.mutedText
            wrapMode: Text.Wrap
        }

        M3ComboBox {
            id: kind
            objectName: "kindBox"
            Layout.fillWidth: true
            label: "Record"
            model: page.model.kindLabels
            currentIndex: page.model.kindIndex
            onActivated: (index) => page.model.kindIndex = index
            MarkdownTip { text: page.model.typeHelp }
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
            EventDateRow {
                objectName: "dateRow"
                Layout.preferredWidth: 150
                Layout.alignment: Qt.AlignTop
                date: page.model.date
                dateText: page.model.dateText
                onPicked: (day) => page.model.date = day
            }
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

        EventAmountField {
            objectName: "balanceField"
            Layout.fillWidth: true
            visible: page.model.showBalance
            label: page.model.balanceLabel
            prefix: page.model.balancePrefix
            help: page.model.balanceTip
            text: page.model.balanceText
            message: page.model.balanceMessage
            onEdited: (text) => page.model.balanceText = text
            onStateChanged: page.model.balanceFieldChanged()
        }

        EventNoteField {
            objectName: "noteField"
            Layout.fillWidth: true
            text: page.model.noteText
            onTextChanged: page.model.noteText = text
        }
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
            text: page.model.saving ? "Saving…" : "Save"
            enabled: page.model.valid && !page.model.saving
            Accessible.description: page.model.saveBlockedReason
            onClicked: mixin.requestSave()
        }
    ]

    Component.onCompleted: valueField.input.forceActiveFocus()
}
