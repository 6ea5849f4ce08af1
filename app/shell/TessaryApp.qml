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
    property string loginTitle: ""
    property var firstReads: []

    visible: false
    width: 1280
    height: 800
    title: "Tessary - Monitor Your Accounts"
    color: SolidTheme.background
    Material.theme: SolidThemeNotifier.dark ? Material.Dark : Material.Light
    Material.primary: SolidTheme.primary
    Material.accent: SolidTheme.primary
    Material.background: SolidTheme.background
    Material.foreground: SolidTheme.onSurface

    Binding {
        target: SolidTheme
        property: "dark"
        value: SolidThemeNotifier.dark
    }
    // The stored mode shows from the first frame; changes after that blend.
    Binding {
        target: SolidTheme
        property: "animated"
        value: window.visible
    }
    Component.onCompleted: SolidThemeNotifier.initialize()

    // The screen on view. The next one is made across several frames while this one stays, then
    // the two change places in one frame: the window never shows a screen half made, and the event
    // loop keeps turning while it is made.
    property string shownScreen: ""
    // The first screen is made: the window can show.
    readonly property bool screenReady: shownScreen !== ""

    Item {
        id: screens
        objectName: "screens"
        anchors.fill: parent

        ScreenLoader {
            name: "login"
            sourceComponent: SolidLogin {
                title: window.loginTitle
                logo: "qrc:/tessary/icons/tessary.svg"
                image: "qrc:/Tessary/App/assets/app_image.svg"
                appDirectory: "tessary"
                defaultServer: window.defaultServer
                oidcClientId: window.oidcClientId
                redirectUris: window.redirectUris
                homeLink: window.homeLink
                firstReads: window.firstReads
                // Login and Register; no way past the page without a login.
                loginButtonStyle: LoginButtonStyle {}
                registerButtonStyle: RegisterButtonStyle {}
                infoButtonStyle: InfoButtonStyle { visible: false }
                continueButtonStyle: ContinueButtonStyle { visible: false }
                changeKeyButtonStyle: ChangeKeyButtonStyle {}
                skipLoginEnabled: false
                loginTheme: SolidLoginTheme {}
                // Three seconds; the theme's message colours (black text would vanish on them).
                messageConfig: SnackbarConfig { durationMs: 3000 }
            }
        }

        ScreenLoader {
            name: "setup"
            sourceComponent: InitialSetupScreen {}
        }

        ScreenLoader {
            name: "app"
            sourceComponent: SolidWriteFailureListener {
                AppScaffold {
                    anchors.fill: parent
                    appState: window.appState
                    defaultServer: window.defaultServer
                }
            }
        }
    }

    component ScreenLoader: Loader {
        required property string name
        anchors.fill: parent
        asynchronous: true
        active: SolidAppFlow.screenName === name || window.shownScreen === name
        visible: window.shownScreen === name
        onStatusChanged: {
            if (status === Loader.Ready && SolidAppFlow.screenName === name)
                window.shownScreen = name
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
            messages.show(text, durationMs, tone, actionLabel)
        }
        function onHidden() { messages.hide() }
    }
}
