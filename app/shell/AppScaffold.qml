import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessary.UiKit
import Tessary.App

// The frame after login: the finance pages inside the kit's scaffold, the refresh action,
// and the start-up sequence once the first frame is on screen.
Item {
    id: root
    objectName: "appScaffold"

    property QtObject appState: null
    property string defaultServer: ""
    property bool _begun: false

    AppScaffoldModel {
        id: shell
        state: root.appState
    }

    // The first frame that shows the frame (it may be made hidden, ahead of being shown).
    Connections {
        target: root.Window.window
        enabled: !root._begun && root.visible
        function onFrameSwapped() {
            root._begun = true
            shell.start()
        }
    }

    SolidScaffold {
        id: scaffold
        anchors.fill: parent
        title: shell.title
        defaultServer: root.defaultServer
        pages: [
            Object.assign({ component: accountsPage }, shell.pages[0]),
            Object.assign({ component: importPage }, shell.pages[1]),
            Object.assign({ component: historyPage }, shell.pages[2]),
            Object.assign({ component: chartsPage }, shell.pages[3])
        ]
        actions: [{ icon: "refresh", label: shell.refreshLabel }]
        keyManagerTitle: shell.keyManagerTitle
        changeLogUrl: shell.changeLogUrl
        aboutName: shell.title
        aboutLegal: shell.aboutLegal
        aboutDescription: shell.aboutDescription
        aboutMoreInfoUrl: shell.homePage
        aboutIcon: "account_balance"
        podProblem: shell.podProblem
        statusNotice: shell.notSavedNotice
        statusNoticeName: shell.notSavedName
        statusNoticeTip: shell.notSavedTip
        onStatusNoticePressed: shell.retrySave()
        onActionTriggered: shell.refresh(scaffold)
        onLoginItemPressed: model.loginAction(scaffold)
        onLoginTilePressed: SolidAuthHandler.handleAuthAction(scaffold)
        Component.onCompleted: SolidLoginStatusNotifier.refresh()

        Connections {
            target: scaffold.model
            function onKeyStatusReported(saved) { shell.keyStatusChanged(saved) }
        }
        // Later changes of the key status (key entered or forgotten elsewhere) reach the frame.
        Connections {
            target: SecurityKeyNotifier
            enabled: root._begun
            function onChanged() {
                if (SecurityKeyNotifier.statusKnown && !SecurityKeyNotifier.isChecking)
                    shell.keyStatusChanged(SecurityKeyNotifier.isKeySaved)
            }
        }

        Binding {
            target: scaffold.model
            property: "webId"
            value: SolidLoginStatusNotifier.webId
        }
        Binding {
            target: scaffold.model
            property: "keySaved"
            value: shell.keySaved
        }
        Binding {
            target: scaffold.model
            property: "keyKnown"
            value: shell.keyKnown
        }
    }

    Component {
        id: accountsPage
        PageWithBanner { AccountsScreen { screenModel: shell.accountsModel } }
    }
    Component {
        id: importPage
        PageWithBanner { ImportScreen { model: shell.importModel } }
    }
    Component {
        id: historyPage
        PageWithBanner { HistoryScreen { screenModel: shell.historyModel } }
    }

    Component {
        id: chartsPage
        PageWithBanner { ChartsScreen { screenModel: shell.chartsModel } }
    }

    // A page under the banner of a failed load: saves stay refused until the accounts load.
    component PageWithBanner: ColumnLayout {
        id: holder
        default property Item page
        spacing: 0
        onPageChanged: {
            page.parent = holder
            page.Layout.fillWidth = true
            page.Layout.fillHeight = true
        }

        RowLayout {
            objectName: "loadErrorBanner"
            visible: shell.loadError !== ""
            Layout.fillWidth: true
            Layout.margins: 12
            spacing: 8
            MessageBanner {
                Layout.fillWidth: true
                isError: true
                message: shell.loadError
            }
            M3Button {
                objectName: "retryLoadButton"
                kind: "tonal"
                text: shell.retryLabel
                Accessible.name: text
                onClicked: shell.retryLoad()
            }
        }
        RowLayout {
            objectName: "recoveryOffer"
            visible: shell.loadError !== "" && shell.recoveryOffer !== ""
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.bottomMargin: 12
            spacing: 8
            MessageBanner {
                Layout.fillWidth: true
                message: shell.recoveryOffer
            }
            M3Button {
                objectName: "putBackButton"
                kind: "tonal"
                text: shell.putBackLabel
                Accessible.name: text
                onClicked: shell.putLastGoodBack()
            }
        }
    }
}
