import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessary.UiKit
import Tessary.App

// The account edit page: adds an account or edits one, as a modal dialog.
M3Dialog {
    id: page
    objectName: "accountEditPage"

    required property AccountEditModel model

    closePolicy: Popup.NoAutoClose
    defaultButton: saveButton
    onCancelRequested: mixin.requestCancel()
    width: Math.min(480, parent ? parent.width - 32 : 480)
    height: Math.min(implicitHeight, parent ? parent.height - 24 : implicitHeight)
    title: model.title

    UnsavedChangesMixin {
        id: mixin
        objectName: "accountEditMixin"
        page: page.model
        onCloseRequested: page.close()
    }

    contentItem: Flickable {
        clip: true
        contentHeight: column.implicitHeight
        implicitHeight: column.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollIndicator.vertical: ScrollIndicator {}

        ColumnLayout {
            id: column
            width: parent.width
            spacing: 12

            M3TextField {
                id: nameInput
                objectName: "name"
                Layout.fillWidth: true
                Layout.topMargin: 6
                label: "Account name *"
                text: page.model.name
                errorText: page.model.nameMissing ? "Required" : ""
                onTextEdited: page.model.name = text
            }

            M3TextField {
                objectName: "institution"
                Layout.fillWidth: true
                label: "Institution"
                text: page.model.institution
                onTextEdited: page.model.institution = text
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                M3ComboBox {
                    objectName: "typeBox"
                    Layout.fillWidth: true
                    label: "Type"
                    model: page.model.typeLabels
                    currentIndex: page.model.typeIndex
                    onActivated: (index) => page.model.typeIndex = index
                }
                M3ComboBox {
                    objectName: "currencyBox"
                    Layout.preferredWidth: 130
                    label: "Currency"
                    model: page.model.currencies
                    currentIndex: page.model.currencyIndex
                    onActivated: (index) => page.model.currencyIndex = index
                    MarkdownTip { text: page.model.currencyTip }
                }
            }

            M3TextField {
                objectName: page.model.isShares ? "symbol" : "number"
                Layout.fillWidth: true
                label: page.model.numberLabel
                text: page.model.isShares ? page.model.symbol : page.model.number
                inputMethodHints: page.model.isShares ? Qt.ImhUppercaseOnly : Qt.ImhNone
                onTextEdited: {
                    if (page.model.isShares)
                        page.model.symbol = text
                    else
                        page.model.number = text
                }
                MarkdownTip { text: page.model.isShares ? page.model.symbolTip : "" }
            }

            AccountAmountsRow {
                Layout.fillWidth: true
                model: page.model
            }

            EventDateRow {
                objectName: "openedRow"
                Layout.fillWidth: true
                visible: page.model.isNew
                label: "Opened"
                date: page.model.opened
                dateText: page.model.openedText
                onPicked: (day) => page.model.opened = day
            }

            ColumnLayout {
                Layout.fillWidth: true
                visible: !page.model.isNew
                spacing: 0
                M3Switch {
                    objectName: "closedSwitch"
                    text: "Closed"
                    checked: page.model.isClosed
                    onToggled: page.model.isClosed = checked
                }
                Label {
                    Layout.leftMargin: 68
                    Layout.fillWidth: true
                    text: "Keep the history but exclude from totals."
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                    color: SolidTheme.mutedText
                }
            }

            EventNoteField {
                objectName: "noteField"
                Layout.fillWidth: true
                text: page.model.note
                onTextChanged: page.model.note = text
            }
        }
    }

    footnote: page.model.saveBlockedReason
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
            enabled: page.model.hasChanges && page.model.valid && !page.model.saving
            Accessible.description: page.model.saveBlockedReason
            onClicked: mixin.requestSave()
        }
    ]

    Component.onCompleted: if (model.isNew) nameInput.forceActiveFocus()
}
