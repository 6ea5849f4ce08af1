import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tessary.UiKit
import Tessary.App

// The account edit page: adds an account or edits one, as a modal dialog.
Dialog {
    id: page
    objectName: "accountEditPage"

    required property AccountEditModel model

    modal: true
    // The Material 3 scrim: the style's own dimming turns a dark window light grey.
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.32) }
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: parent
    width: Math.min(460, parent ? parent.width - 24 : 460)
    height: Math.min(implicitHeight, parent ? parent.height - 24 : implicitHeight)
    title: model.title
    Material.background: SolidTheme.surfaceContainerHigh
    Material.accent: SolidTheme.primary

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
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: parent.width
            spacing: 12

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label {
                    text: "Account name *"
                    font.pixelSize: 12
                    color: nameInput.activeFocus ? SolidTheme.primary : SolidTheme.mutedText
                }
                TextField {
                    id: nameInput
                    objectName: "nameInput"
                    Layout.fillWidth: true
                    topPadding: 4
                    text: page.model.name
                    onTextEdited: page.model.name = text
                }
                Label {
                    objectName: "nameError"
                    visible: page.model.nameMissing
                    text: "Required"
                    color: SolidTheme.error
                    font.pixelSize: 12
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label {
                    text: "Institution"
                    font.pixelSize: 12
                    color: SolidTheme.mutedText
                }
                TextField {
                    objectName: "institutionInput"
                    Layout.fillWidth: true
                    topPadding: 4
                    text: page.model.institution
                    onTextEdited: page.model.institution = text
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    Label { text: "Type"; font.pixelSize: 12; color: SolidTheme.mutedText }
                    ComboBox {
                        objectName: "typeBox"
                        Layout.fillWidth: true
                        model: page.model.typeLabels
                        currentIndex: page.model.typeIndex
                        onActivated: (index) => page.model.typeIndex = index
                    }
                }
                ColumnLayout {
                    Layout.preferredWidth: 130
                    spacing: 0
                    Label { text: "Currency"; font.pixelSize: 12; color: SolidTheme.mutedText }
                    ComboBox {
                        objectName: "currencyBox"
                        Layout.fillWidth: true
                        model: page.model.currencies
                        currentIndex: page.model.currencyIndex
                        onActivated: (index) => page.model.currencyIndex = index
                        MarkdownTip { text: page.model.currencyTip }
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label {
                    text: page.model.numberLabel
                    font.pixelSize: 12
                    color: SolidTheme.mutedText
                }
                TextField {
                    objectName: page.model.isShares ? "symbolInput" : "numberInput"
                    Layout.fillWidth: true
                    topPadding: 4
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
                Switch {
                    objectName: "closedSwitch"
                    text: "Closed"
                    checked: page.model.isClosed
                    onToggled: page.model.isClosed = checked
                }
                Label {
                    text: "Keep the history but exclude from totals."
                    font.pixelSize: 12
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
            enabled: page.model.hasChanges
            onClicked: mixin.requestSave()
        }
    }

    Component.onCompleted: if (model.isNew) nameInput.forceActiveFocus()
}
