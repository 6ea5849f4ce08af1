import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tessary.UiKit
import Tessary.App

// The preview's window: the app's theme, the write-failure listener and one screen or page.
ApplicationWindow {
    id: window

    required property bool dark
    required property string page
    required property string dialog
    property RecordEventModel recordModel: null
    property EventEditModel eventModel: null
    property AccountEditModel accountModel: null
    property AccountsScreenModel accountsModel: null
    property HistoryScreenModel historyModel: null
    property ImportScreenModel importModel: null
    property AccountHistoryModel accountHistoryModel: null
    property ChartsScreenModel chartsModel: null
    property StatementImportModel statementModel: null

    visible: true
    title: "Tessary preview"
    color: SolidTheme.background
    Material.theme: dark ? Material.Dark : Material.Light
    Material.primary: SolidTheme.primary
    Material.accent: SolidTheme.primary
    Material.background: SolidTheme.background
    Material.foreground: SolidTheme.onSurface

    Component.onCompleted: SolidTheme.dark = dark

    SolidWriteFailureListener {
        id: screen
        objectName: "screen"
        anchors.fill: parent

        Loader {
            anchors.fill: parent
            active: ["kit", "history", "import", "charts"].indexOf(window.page) < 0 && window.accountsModel !== null
            sourceComponent: AccountsScreen { screenModel: window.accountsModel }
        }

        Loader {
            anchors.fill: parent
            active: window.page === "history" && window.historyModel !== null
            sourceComponent: HistoryScreen { screenModel: window.historyModel }
        }

        Loader {
            anchors.fill: parent
            active: window.page === "charts" && window.chartsModel !== null
            sourceComponent: ChartsScreen { screenModel: window.chartsModel }
        }

        Loader {
            anchors.fill: parent
            active: window.page === "import" && window.importModel !== null
            sourceComponent: ImportScreen { model: window.importModel }
        }

        Loader {
            anchors.fill: parent
            active: window.page === "kit"
            sourceComponent: KitGallery { dialog: window.dialog }
        }
    }

    Loader {
        active: window.page === "record-event" && window.recordModel !== null
        sourceComponent: RecordEvent {
            parent: Overlay.overlay
            model: window.recordModel
            Component.onCompleted: open()
        }
    }

    Loader {
        active: (window.page === "account-new" || window.page === "account-edit") && window.accountModel !== null
        sourceComponent: AccountEdit {
            parent: Overlay.overlay
            model: window.accountModel
            Component.onCompleted: open()
        }
    }

    Loader {
        active: window.page === "account-history" && window.accountHistoryModel !== null
        sourceComponent: AccountHistory {
            parent: Overlay.overlay
            model: window.accountHistoryModel
            Component.onCompleted: open()
        }
    }

    Loader {
        active: window.page === "event-edit" && window.eventModel !== null
        sourceComponent: EventEdit {
            parent: Overlay.overlay
            model: window.eventModel
            Component.onCompleted: open()
        }
    }

    Loader {
        active: window.page === "statement-import" && window.statementModel !== null
        sourceComponent: StatementImport {
            parent: Overlay.overlay
            model: window.statementModel
            Component.onCompleted: open()
        }
    }
}
