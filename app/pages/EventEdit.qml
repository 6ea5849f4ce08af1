import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tessary.UiKit
import Tessary.App

// The entry edit page: a modal dialog over the history view that opened it.
Dialog {
    id: page
    objectName: "eventEditPage"

    required property EventEditModel model

    modal: true
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: parent
    width: 420
    title: model.title
    Material.background: SolidTheme.surface
    Material.accent: SolidTheme.primary

    UnsavedChangesMixin {
        id: mixin
        page: page.model
        onCloseRequested: page.close()
    }

    Connections {
        target: page.model
        function onCloseRequested() { page.close() }
    }

    contentItem: ColumnLayout {
        id: content
        spacing: 12

        // The opening entry keeps its kind.
        TextField {
            objectName: "openedBox"
            Layout.fillWidth: true
            visible: page.model.isCreated
            readOnly: true
            text: page.model.kindLabel
            placeholderText: "Entry"
        }

        ComboBox {
            objectName: "kindBox"
            Layout.fillWidth: true
            visible: !page.model.isCreated
            model: page.model.kindLabels
            currentIndex: page.model.kindIndex
            displayText: page.model.kindLabel
            onActivated: (index) => page.model.kindIndex = index
            Label {
                text: "Entry"
                font.pixelSize: 11
                color: SolidTheme.mutedText
                anchors.bottom: parent.top
            }
            MarkdownTip { text: page.model.kindTip }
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
                showError: page.model.valueInvalid
                onEdited: (text) => page.model.valueText = text
            }
            EventAmountField {
                objectName: "rateField"
                Layout.preferredWidth: 150
                visible: page.model.isCreated
                label: "Rate % p.a."
                text: page.model.rateText
                showError: page.model.rateInvalid
                onEdited: (text) => page.model.rateText = text
            }
            EventDateRow {
                objectName: "dateRow"
                Layout.preferredWidth: 150
                visible: !page.model.isCreated
                date: page.model.date
                dateText: page.model.dateText
                onPicked: (day) => page.model.date = day
            }
        }

        EventDateRow {
            objectName: "openedDateRow"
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
            showError: page.model.priceInvalid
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
            showError: page.model.bonusInvalid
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
    footer: Item {
        implicitHeight: 60
        RowLayout {
            anchors.fill: parent
            anchors.bottomMargin: 8
            spacing: 8
            // A disabled button takes no pointer, so the tip sits on the item around it.
            Item {
                Layout.leftMargin: 16
                implicitWidth: deleteButton.implicitWidth
                implicitHeight: deleteButton.implicitHeight
                Button {
                    id: deleteButton
                    objectName: "deleteButton"
                    anchors.fill: parent
                    text: "Delete"
                    flat: true
                    enabled: !page.model.isCreated
                    Material.foreground: SolidTheme.error
                    onClicked: page.model.requestDelete(content)
                }
                MarkdownTip { text: page.model.deleteTip }
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "cancelButton"
                text: "Cancel"
                flat: true
                onClicked: mixin.requestCancel()
            }
            Button {
                objectName: "saveButton"
                Layout.rightMargin: 16
                text: "Save"
                highlighted: true
                enabled: page.model.canSave
                onClicked: mixin.requestSave()
            }
        }
    }

    Component.onCompleted: if (!page.model.isCreated) valueField.input.forceActiveFocus()
}
