import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tessary.UiKit
import Tessary.App

// The record-entry page: a modal dialog over the screen that opened it.
Dialog {
    id: page
    objectName: "recordEventPage"

    required property RecordEventModel model

    modal: true
    // The Material 3 scrim: the style's own dimming turns a dark window light grey.
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.32) }
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: parent
    width: 420
    title: model.title
    Material.background: SolidTheme.surfaceContainerHigh
    Material.accent: SolidTheme.primary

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

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Label {
                text: "Record"
                font.pixelSize: 12
                color: SolidTheme.mutedText
            }
            ComboBox {
                id: kind
                objectName: "kindBox"
                Layout.fillWidth: true
                model: page.model.kindLabels
                currentIndex: page.model.kindIndex
                onActivated: (index) => page.model.kindIndex = index
                MarkdownTip { text: page.model.typeHelp }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            EventAmountField {
                id: valueField
                objectName: "valueField"
                Layout.fillWidth: true
                label: page.model.valueLabel
                prefix: page.model.valuePrefix
                text: page.model.valueText
                showError: page.model.valueMessage !== ""
                onEdited: (text) => page.model.valueText = text
            }
            EventDateRow {
                objectName: "dateRow"
                Layout.preferredWidth: 150
                Layout.alignment: Qt.AlignBottom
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
            showError: page.model.priceMessage !== ""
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
            showError: page.model.bonusMessage !== ""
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
            showError: page.model.balanceMessage !== ""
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

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        Button {
            objectName: "cancelButton"
            text: "Cancel"
            flat: true
            onClicked: mixin.requestCancel()
        }
        Button {
            objectName: "saveButton"
            text: "Save"
            highlighted: true
            enabled: page.model.valid
            Accessible.description: page.model.saveBlockedReason
            onClicked: mixin.requestSave()
        }
    }

    Component.onCompleted: valueField.input.forceActiveFocus()
}
