import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tessary.UiKit
import Tessary.App

// The entry edit page: a modal dialog over the history that opened it.
Dialog {
    id: page
    objectName: "eventEditPage"

    required property EventEditModel model

    modal: true
    // The Material 3 scrim: the style's own dimming turns a dark window light grey.
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.32) }
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: parent
    width: 420
    title: "Edit Entry"
    Material.background: SolidTheme.surfaceContainerHigh
    Material.accent: SolidTheme.primary

    UnsavedChangesMixin {
        id: mixin
        objectName: "eventEditMixin"
        page: page.model
        onCloseRequested: page.close()
    }

    contentItem: ColumnLayout {
        spacing: 12

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Label {
                text: "Entry"
                font.pixelSize: 12
                color: SolidTheme.mutedText
            }
            Label {
                objectName: "openedBox"
                visible: page.model.isCreated
                text: "Opened"
                topPadding: 8
                bottomPadding: 8
            }
            ComboBox {
                objectName: "kindBox"
                Layout.fillWidth: true
                visible: !page.model.isCreated
                model: page.model.kindLabels
                currentIndex: page.model.kindIndex
                displayText: currentIndex < 0 ? "" : currentText
                onActivated: (index) => page.model.kindIndex = index
                MarkdownTip { text: page.model.typeTip }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            EventAmountField {
                objectName: "valueField"
                Layout.fillWidth: true
                label: page.model.valueLabel
                prefix: page.model.valuePrefix
                text: page.model.valueText
                showError: page.model.valueMessage !== ""
                onEdited: (text) => page.model.valueText = text
            }
            EventAmountField {
                objectName: "rateField"
                Layout.preferredWidth: 150
                visible: page.model.isCreated
                label: "Rate % p.a."
                text: page.model.rateText
                showError: page.model.rateMessage !== ""
                onEdited: (text) => page.model.rateText = text
            }
            EventDateRow {
                objectName: "dateRow"
                Layout.preferredWidth: 150
                Layout.alignment: Qt.AlignBottom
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

        EventNoteField {
            objectName: "noteField"
            Layout.fillWidth: true
            text: page.model.noteText
            onTextChanged: page.model.noteText = text
        }
    }

    // Delete at the left edge, Cancel and Save at the right.
    footer: RowLayout {
        spacing: 8
        Item {
            Layout.leftMargin: 16
            Layout.bottomMargin: 8
            implicitWidth: deleteButton.implicitWidth
            implicitHeight: deleteButton.implicitHeight
            Button {
                id: deleteButton
                objectName: "deleteButton"
                text: "Delete"
                flat: true
                enabled: !page.model.isCreated
                Material.foreground: SolidTheme.error
                onClicked: deleter.ask()
            }
            // Beside the button, not in it, so that it also explains the disabled button.
            MarkdownTip { text: page.model.deleteTip }
        }
        Item { Layout.fillWidth: true }
        Button {
            objectName: "cancelButton"
            Layout.bottomMargin: 8
            text: "Cancel"
            flat: true
            onClicked: mixin.requestCancel()
        }
        Button {
            objectName: "saveButton"
            Layout.rightMargin: 16
            Layout.bottomMargin: 8
            text: "Save"
            highlighted: true
            enabled: page.model.hasChanges && page.model.valid
            Accessible.description: page.model.saveBlockedReason
            onClicked: mixin.requestSave()
        }
    }

    EventDeleter {
        id: deleter
        model: page.model
        context: page.contentItem
        onDeleted: page.close()
    }
}
