import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessary.UiKit

// "Cannot access secure storage" for a snap: the command that connects the keyring, selectable
// and with a copy button, between the words that explain it.
SolidDialog {
    id: dialog
    objectName: "snapKeyringDialog"

    property string intro
    property string command
    property string outro

    title: "Cannot access secure storage"
    iconName: "lock"
    maxWidth: 620

    SecureStorageCommand {
        id: copier
        command: dialog.command
    }

    contentItem: ColumnLayout {
        spacing: 12
        Label {
            Layout.fillWidth: true
            text: dialog.intro
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            color: SolidTheme.onSurfaceVariant
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: commandText.implicitHeight + 16
                radius: 8
                color: SolidTheme.surfaceContainerHighest
                TextEdit {
                    id: commandText
                    objectName: "snapCommand"
                    anchors.fill: parent
                    anchors.margins: 8
                    text: dialog.command
                    readOnly: true
                    selectByMouse: true
                    selectByKeyboard: true
                    activeFocusOnPress: true
                    wrapMode: TextEdit.WrapAnywhere
                    font.family: "monospace"
                    font.pixelSize: 14
                    color: SolidTheme.onSurface
                    selectionColor: SolidTheme.primary
                    selectedTextColor: SolidTheme.onPrimary
                    Accessible.role: Accessible.EditableText
                    Accessible.name: "Command"
                }
            }
            IconButton {
                id: copyButton
                objectName: "copyCommandButton"
                iconName: "content_copy"
                Accessible.name: copyTip.title
                onClicked: copier.copy()
                MarkdownTip {
                    id: copyTip
                    text: copier.copyTip
                }
            }
        }
        Label {
            objectName: "snapCommandNotice"
            Layout.fillWidth: true
            visible: copier.notice !== ""
            text: copier.notice
            font.pixelSize: 12
            color: SolidTheme.primary
        }
        Label {
            Layout.fillWidth: true
            text: dialog.outro
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            color: SolidTheme.onSurfaceVariant
        }
    }

    buttons: M3Button {
        objectName: "okButton"
        kind: "text"
        text: "OK"
        onClicked: dialog.answer(true)
    }
}
