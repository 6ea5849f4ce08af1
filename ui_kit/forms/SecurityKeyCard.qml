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
        const first = fields.itemAt(0)
        if (first)
            first.focusField()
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

    ColumnLayout {
        width: view.availableWidth
        spacing: 12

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
            font.weight: Font.Medium
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Label {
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

            delegate: ColumnLayout {
                id: entry

                required property int index
                readonly property string label: view.card.fieldLabels[index]
                readonly property bool hidden: view.card.fieldHidden[index]
                property bool reveal: false

                function focusField() { input.forceActiveFocus() }

                Component.onCompleted: if (index === 0) view.firstInput = input

                Layout.fillWidth: true
                spacing: 2

                Label {
                    text: entry.label
                    font.pixelSize: 13
                    color: input.activeFocus ? SolidTheme.primary : SolidTheme.onSurfaceVariant
                }
                TextField {
                    id: input
                    objectName: "field_" + view.card.fieldKeys[entry.index]
                    Layout.fillWidth: true
                    Accessible.name: entry.label
                    echoMode: entry.hidden && !entry.reveal ? TextInput.Password : TextInput.Normal
                    inputMethodHints: entry.hidden ? Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                                                   : Qt.ImhNone
                    rightPadding: entry.hidden ? eye.width + 4 : leftPadding
                    enabled: !view.card.submitting
                    KeyNavigation.backtab: entry.index === 0 ? submitButton : null
                    onTextChanged: view.card.setText(entry.index, text)
                    Keys.onReturnPressed: view.card.submit()
                    Keys.onEnterPressed: view.card.submit()

                    IconButton {
                        id: eye
                        objectName: "eye_" + view.card.fieldKeys[entry.index]
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        visible: entry.hidden
                        // Off the Tab chain: the keyboard goes from field to field.
                        focusPolicy: Qt.NoFocus
                        activeFocusOnTab: false
                        iconName: entry.reveal ? "visibility_off" : "visibility"
                        Accessible.name: entry.reveal ? "Hide " + entry.label : "Show " + entry.label
                        onClicked: entry.reveal = !entry.reveal
                    }
                    Connections {
                        target: view.card
                        function onCleared() { input.text = "" }
                    }
                }
                Label {
                    objectName: "error_" + view.card.fieldKeys[entry.index]
                    Layout.fillWidth: true
                    text: view.card.errors[entry.index] || ""
                    visible: text !== ""
                    color: SolidTheme.error
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 8
            spacing: 8

            Item { Layout.fillWidth: true }
            Button {
                objectName: "cancelButton"
                text: "Cancel"
                flat: true
                enabled: view.card ? !view.card.submitting : false
                Accessible.name: text
                onClicked: view.card.cancel()
            }
            Button {
                id: submitButton
                objectName: "submitButton"
                text: "Submit"
                highlighted: true
                enabled: view.card ? view.card.canSubmit : false
                Accessible.name: text
                KeyNavigation.tab: view.firstInput
                onClicked: view.card.submit()

                BusyIndicator {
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
