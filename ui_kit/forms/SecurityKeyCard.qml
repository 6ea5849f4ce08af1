import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tessary.UiKit

// The form card's look: heading, who is logged in, the message, one field per entry, then Cancel
// and Submit. Every rule and text comes from `card` (a SecurityKeyUI).
Pane {
    id: view
    objectName: "securityKeyCard"

    property SecurityKeyUI card: null
    property Item firstInput: null

    function focusFirstField() {
        if (firstInput)
            firstInput.forceActiveFocus()
    }

    implicitWidth: 480
    padding: 24
    Material.background: SolidTheme.surfaceContainerHigh
    Material.foreground: SolidTheme.onSurface
    Material.accent: SolidTheme.primary
    background: Rectangle {
        radius: 16
        color: SolidTheme.surfaceContainerHigh
        border.color: SolidTheme.outlineVariant
    }

    contentItem: ColumnLayout {
        spacing: 12

        SolidThemeButton {
            objectName: "cardThemeButton"
            Layout.leftMargin: -12
            Layout.topMargin: -12
            Layout.bottomMargin: -8
            focusPolicy: Qt.NoFocus
        }
        Label {
            objectName: "securityKeyCardTitle"
            Layout.fillWidth: true
            text: view.card ? view.card.title : ""
            font.pixelSize: 22
            font.weight: Font.Medium
            wrapMode: Text.Wrap
        }
        Rectangle {
            Layout.preferredWidth: 48
            Layout.preferredHeight: 3
            radius: 1.5
            color: SolidTheme.primary
        }
        Label {
            text: "Currently logged in as:"
            color: SolidTheme.onSurfaceVariant
            font.pixelSize: 13
        }
        TextEdit {
            objectName: "securityKeyCardWebId"
            Layout.fillWidth: true
            text: view.card ? view.card.webIdText : ""
            readOnly: true
            selectByMouse: true
            activeFocusOnTab: false
            wrapMode: TextEdit.WrapAnywhere
            color: SolidTheme.onSurface
            selectionColor: SolidTheme.primaryContainer
            selectedTextColor: SolidTheme.onPrimaryContainer
            font.family: messageLabel.font.family
            font.pixelSize: messageLabel.font.pixelSize
            font.weight: Font.Medium
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Label {
            id: messageLabel
            objectName: "securityKeyCardMessage"
            Layout.fillWidth: true
            text: view.card ? view.card.message : ""
            wrapMode: Text.Wrap
            visible: text !== ""
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: SolidTheme.outlineVariant
        }

        Repeater {
            id: fields
            model: view.card ? view.card.fieldCount : 0

            delegate: M3TextField {
                id: entry

                required property int index

                Layout.fillWidth: true
                objectName: "field_" + view.card.fieldKeys[index]
                label: view.card.fieldLabels[index]
                password: view.card.fieldHidden[index]
                inputMethodHints: password ? Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                                           : Qt.ImhNone
                errorText: view.card.errors[index] || ""
                enabled: !view.card.submitting
                field.KeyNavigation.backtab: index === 0 ? submitButton : null
                onTextChanged: view.card.setText(index, text)
                onAccepted: view.card.submit()

                Component.onCompleted: if (index === 0) view.firstInput = entry.field
                Connections {
                    target: view.card
                    function onCleared() { entry.text = "" }
                }
            }
        }

        // Why Submit waits, while no field says so itself.
        Label {
            objectName: "submitBlockedReason"
            Layout.fillWidth: true
            Layout.topMargin: 4
            visible: text !== "" && view.card !== null && !view.card.submitting
            text: view.card ? view.card.submitBlockedReason : ""
            horizontalAlignment: Text.AlignRight
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: SolidTheme.onSurfaceVariant
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 8
            spacing: 8

            Item { Layout.fillWidth: true }
            M3Button {
                objectName: "cancelButton"
                text: "Cancel"
                kind: "text"
                enabled: view.card ? !view.card.submitting : false
                onClicked: view.card.cancel()
            }
            M3Button {
                id: submitButton
                objectName: "submitButton"
                text: "Submit"
                kind: "filled"
                enabled: view.card ? view.card.canSubmit : false
                KeyNavigation.tab: view.firstInput
                onClicked: view.card.submit()

                M3BusyIndicator {
                    anchors.centerIn: parent
                    width: 24
                    height: 24
                    running: view.card ? view.card.submitting : false
                    visible: running
                }
            }
        }
    }
}
