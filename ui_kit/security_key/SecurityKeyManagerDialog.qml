import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessary.UiKit

// The security-key manager: what can be done with the key held on this machine.
SolidDialog {
    id: dialog
    objectName: "securityKeyManagerDialog"

    property SolidSecurityKeyManager manager: null

    title: manager ? manager.title : ""
    maxWidth: 400

    Connections {
        target: dialog.manager
        function onCloseRequested() { dialog.answer(true) }
    }

    contentItem: ColumnLayout {
        spacing: 8

        M3BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            running: !dialog.manager || !dialog.manager.ready || dialog.manager.busy
            visible: running
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8
            visible: dialog.manager && dialog.manager.ready && !dialog.manager.busy

            M3Button {
                objectName: "showKeyButton"
                Layout.fillWidth: true
                visible: dialog.manager && dialog.manager.isKeyCached
                kind: "tonal"
                text: "Show Security Key"
                onClicked: dialog.manager.showKey()
            }
            // Styled as the login page asked (SolidAuthHandler keeps its ChangeKeyButtonStyle).
            M3Button {
                id: changeButton
                readonly property SolidLoginButtonStyle buttonStyle: SolidAuthHandler.changeKeyButtonStyle
                objectName: "changeKeyButton"
                Layout.fillWidth: true
                visible: dialog.manager && dialog.manager.isKeyCached && buttonStyle.visible
                kind: "tonal"
                text: buttonStyle.label
                onClicked: dialog.manager.change()
                MarkdownTip { text: changeButton.buttonStyle.tooltip }
                Binding {
                    target: changeButton
                    property: "containerColor"
                    value: changeButton.buttonStyle.background
                    when: changeButton.buttonStyle.hasBackground
                }
                Binding {
                    target: changeButton
                    property: "contentColor"
                    value: changeButton.buttonStyle.foreground
                    when: changeButton.buttonStyle.hasForeground
                }
            }
            M3Button {
                objectName: "clearKeyButton"
                Layout.fillWidth: true
                visible: dialog.manager && dialog.manager.isKeyCached
                kind: "danger"
                text: "Clear Cached Security Key"
                onClicked: dialog.manager.clear()
            }
            M3Button {
                objectName: "cacheKeyButton"
                Layout.fillWidth: true
                visible: dialog.manager && !dialog.manager.isKeyCached
                kind: "filled"
                text: "Cache Security Key"
                onClicked: dialog.manager.cache()
            }
            M3Button {
                objectName: "closeManagerButton"
                Layout.fillWidth: true
                kind: "text"
                text: "Close"
                onClicked: dialog.manager.close()
            }
        }
    }
}
