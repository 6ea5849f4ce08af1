import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessary.UiKit

// "Backup": export the app's data folder to one encrypted file, or restore one. Every text and
// rule comes from `model` (a SolidBackupDialog).
SolidDialog {
    id: dialog
    objectName: "backupDialog"

    property SolidBackupDialog model: null

    title: "Backup"
    iconName: "backup"
    maxWidth: 520
    dismissible: !(model && model.busy)

    Connections {
        target: dialog.model
        function onCloseRequested() { dialog.answer(true) }
    }

    contentItem: ColumnLayout {
        spacing: 12

        Label {
            Layout.fillWidth: true
            text: dialog.model ? dialog.model.intro : ""
            wrapMode: Text.Wrap
            color: SolidTheme.onSurfaceVariant
        }

        Label {
            text: "Export"
            font.bold: true
            color: SolidTheme.onSurface
        }
        M3Button {
            id: exportButton
            objectName: "exportBackupButton"
            kind: "tonal"
            iconName: "upload"
            text: "Export Backup"
            enabled: dialog.model && !dialog.model.busy
            KeyNavigation.tab: importButton
            onClicked: dialog.model.startExport()
            MarkdownTip { text: dialog.model ? dialog.model.exportTip : "" }
        }
        Label {
            objectName: "exportMessage"
            Layout.fillWidth: true
            visible: text !== ""
            text: dialog.model ? dialog.model.exportMessage : ""
            wrapMode: Text.Wrap
            color: dialog.model && dialog.model.exportIsError ? SolidTheme.error : SolidTheme.onSurfaceVariant
        }

        Label {
            text: "Import"
            font.bold: true
            color: SolidTheme.onSurface
        }
        M3Button {
            id: importButton
            objectName: "importBackupButton"
            kind: "tonal"
            iconName: "download"
            text: "Import Backup"
            enabled: dialog.model && !dialog.model.busy
            KeyNavigation.tab: closeButton
            onClicked: dialog.model.startImport()
            MarkdownTip { text: dialog.model ? dialog.model.importTip : "" }
        }
        Label {
            objectName: "importMessage"
            Layout.fillWidth: true
            visible: text !== ""
            text: dialog.model ? dialog.model.importMessage : ""
            wrapMode: Text.Wrap
            color: dialog.model && dialog.model.importIsError ? SolidTheme.error : SolidTheme.onSurfaceVariant
        }

        ProgressBar {
            objectName: "backupProgress"
            Layout.fillWidth: true
            visible: dialog.model && dialog.model.busy
            indeterminate: !dialog.model || dialog.model.progress < 0
            value: dialog.model && dialog.model.progress >= 0 ? dialog.model.progress : 0
            Accessible.name: "Backup progress"
        }
    }

    buttons: M3Button {
        id: closeButton
        objectName: "closeBackupButton"
        kind: "text"
        text: "Close"
        enabled: dialog.model && !dialog.model.busy
        KeyNavigation.tab: exportButton
        onClicked: dialog.model.close()
    }
}
