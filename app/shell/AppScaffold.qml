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
        menu: [
            ShellPage { index: 0; child: accountsPage },
            ShellPage { index: 1; child: importPage },
            ShellPage { index: 2; child: historyPage },
            ShellPage { index: 3; child: chartsPage }
        ]
        appBar: SolidAppBarConfig {
            title: shell.title
            actions: [
                SolidAppBarAction {
                    icon: "refresh"
                    label: shell.refreshLabel
                    onPressed: shell.refresh(scaffold)
                }
            ]
            version: SolidVersionConfig { changeLogUrl: shell.changeLogUrl }
        }
        statusBar: SolidStatusBarConfig {
            serverInfo: SolidServerInfo { serverUrl: root.defaultServer }
            securityKeyStatus: SolidSecurityKeyStatus {
                isKeySaved: shell.keyKnown ? shell.keySaved : undefined
                title: shell.keyManagerTitle
                onKeyStatusChanged: (saved) => shell.keyStatusChanged(saved)
            }
        }
        themeToggle: SolidThemeToggleConfig { enabled: true }
        about: SolidAboutConfig {
            applicationName: shell.title
            icon: "account_balance"
            iconSize: 64
            applicationLegalese: shell.aboutLegal
            description: shell.aboutDescription
            moreInfoUrl: shell.homePage
        }
        podProblem: shell.podProblem
        statusNotice: shell.notSavedNotice
        statusNoticeName: shell.notSavedName
        statusNoticeTip: shell.notSavedTip
        onStatusNoticePressed: shell.retrySave()
        onLoginItemPressed: model.loginAction(scaffold)
        onLoginTilePressed: SolidAuthHandler.handleAuthAction(scaffold)
        Component.onCompleted: SolidLoginStatusNotifier.refresh()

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
    }

    // One of the shell's pages: its title, icon and tip as the shell words them.
    component ShellPage: SolidMenuItem {
        required property int index
        title: shell.pages[index].title
        icon: shell.pages[index].icon
        tooltip: shell.pages[index].tooltip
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
