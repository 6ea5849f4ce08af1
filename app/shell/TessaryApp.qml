import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tessary.UiKit
import Tessary.App

// The root window: the screen SolidAppFlow names (login, first-use setup or the app's frame),
// the key prompt over everything, and the floating messages.
ApplicationWindow {
    id: window
    objectName: "tessaryWindow"

    property QtObject appState: null
    property string defaultServer: ""
    property string oidcClientId: ""
    property var redirectUris: []
    property string homeLink: ""
    // The screen shown before the current one: arriving from the login flow means the key was
    // just asked for.
    property string _previousScreen: SolidAppFlow.screenName

    visible: false
    width: 1280
    height: 800
    title: "Tessary - Monitor Your Accounts"
    color: SolidTheme.background
    Material.theme: SolidTheme.dark ? Material.Dark : Material.Light
    Material.primary: SolidTheme.primary
    Material.accent: SolidTheme.primary
    Material.background: SolidTheme.background
    Material.foreground: SolidTheme.onSurface

    Connections {
        target: SolidAppFlow
        function onScreenChanged() {
            screens.arrivedFrom = window._previousScreen
            window._previousScreen = SolidAppFlow.screenName
        }
    }

    Item {
        id: screens
        objectName: "screens"
        anchors.fill: parent
        property string arrivedFrom: ""

        Loader {
            anchors.fill: parent
            active: SolidAppFlow.screenName === "setup"
            sourceComponent: InitialSetupScreen {}
        }

        Loader {
            anchors.fill: parent
            active: SolidAppFlow.screenName === "app"
            sourceComponent: SolidWriteFailureListener {
                AppScaffold {
                    anchors.fill: parent
                    appState: window.appState
                    defaultServer: window.defaultServer
                    keyAskedAtLogin: screens.arrivedFrom === "login"
                }
            }
        }
    }

    SecurityKeyPromptLayer {}

    FloatingMessages {
        id: messages
        z: 100
    }

    Connections {
        target: SolidMessages
        function onShown(text, durationMs, tone, actionLabel) {
            messages.show(text, durationMs, tone === SolidMessages.error, actionLabel)
        }
        function onHidden() { messages.hide() }
    }
}
