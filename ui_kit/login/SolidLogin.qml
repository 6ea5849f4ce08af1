import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessary.UiKit

// The login page: the picture beside (or behind) the card with the server field and its buttons
// (Login, Continue, Register, Info, as their styles and skipLoginEnabled offer them). Everything it
// does is the model's.
Item {
    id: page
    objectName: "solidLogin"

    property string title
    property url logo
    property url image
    property string appDirectory: "tessary"
    property string defaultServer
    property string oidcClientId
    property var redirectUris: []
    property string homeLink
    property var firstReads: []
    property bool skipLoginEnabled: false
    property LoginButtonStyle loginButtonStyle: LoginButtonStyle {}
    property RegisterButtonStyle registerButtonStyle: RegisterButtonStyle {}
    property InfoButtonStyle infoButtonStyle: InfoButtonStyle {}
    property ContinueButtonStyle continueButtonStyle: ContinueButtonStyle {}
    property ChangeKeyButtonStyle changeKeyButtonStyle: ChangeKeyButtonStyle {}
    property SolidLoginTheme loginTheme: SolidLoginTheme {}
    property SnackbarConfig messageConfig: SnackbarConfig {}

    readonly property alias model: loginModel
    // The page's palette in the theme mode on view; its colours follow a change of mode as the
    // rest of the theme does.
    readonly property SolidLoginPalette palette: loginTheme.paletteFor(SolidThemeNotifier.dark)

    SolidLoginModel {
        id: loginModel
        title: page.title
        logo: page.logo.toString()
        image: page.image.toString()
        appDirectory: page.appDirectory
        defaultServer: page.defaultServer
        oidcClientId: page.oidcClientId
        redirectUris: page.redirectUris
        homeLink: page.homeLink
        firstReads: page.firstReads
        skipLoginEnabled: page.skipLoginEnabled
        messageConfig: page.messageConfig
        continueButtonStyle: page.continueButtonStyle
        changeKeyButtonStyle: page.changeKeyButtonStyle
        pageWidth: page.width
    }

    // The start-up runs once the first frame is up.
    Component.onCompleted: Qt.callLater(function() { loginModel.start(page) })

    Rectangle {
        anchors.fill: parent
        color: page.palette.background
        Behavior on color { PaletteChange {} }
    }

    TapHandler {
        onTapped: SolidMessages.hideCurrent()
    }

    M3BusyIndicator {
        objectName: "loginProgress"
        anchors.centerIn: parent
        running: visible
        visible: loginModel.showProgress
    }

    Image {
        id: picture
        objectName: "loginImage"
        visible: !loginModel.showProgress
        source: loginModel.imageSource
        fillMode: Image.PreserveAspectCrop
        x: 0
        y: 0
        width: loginModel.narrow ? page.width : page.width * 7 / 12
        height: page.height
        asynchronous: true
    }

    Flickable {
        id: scroller
        visible: !loginModel.showProgress
        x: loginModel.narrow ? 0 : page.width * 7 / 12
        width: loginModel.narrow ? page.width : page.width * 5 / 12
        height: page.height
        contentWidth: width
        contentHeight: Math.max(height, card.implicitHeight + 48)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Rectangle {
            id: card
            objectName: "loginCard"
            x: loginModel.narrow ? loginModel.cardMargin : page.width * 5 / 12 * 0.05
            width: scroller.width - 2 * x
            y: Math.max(24, (scroller.height - height) / 2)
            implicitHeight: Math.max(500, content.implicitHeight + 64)
            height: implicitHeight
            radius: 16
            color: page.palette.card
            border.color: page.palette.cardBorder
            Behavior on color { PaletteChange {} }
            Behavior on border.color { PaletteChange {} }

            SolidThemeButton {
                id: themeButton
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 8
                KeyNavigation.tab: loginButton
            }

            ColumnLayout {
                id: content
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 32
                spacing: 16

                Image {
                    objectName: "loginLogo"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 200
                    Layout.preferredHeight: 200
                    source: loginModel.logoSource
                    fillMode: Image.PreserveAspectFit
                    sourceSize.width: 400
                }

                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 1
                    color: page.palette.cardBorder
                }

                Label {
                    objectName: "loginTitle"
                    Layout.fillWidth: true
                    text: page.title
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    font.bold: true
                    font.pointSize: 20
                    color: page.palette.title
                }

                SolidServerField {
                    id: serverField
                    Layout.fillWidth: true
                    model: loginModel
                    onSubmitted: loginModel.login()
                    input.KeyNavigation.tab: stayBox
                }

                // In rows of two, in the order of the focus handles.
                GridLayout {
                    Layout.fillWidth: true
                    columns: 2
                    columnSpacing: 12
                    rowSpacing: 8

                    StyledButton {
                        id: loginButton
                        objectName: "loginButton"
                        buttonStyle: page.loginButtonStyle
                        kind: "filled"
                        focus: true
                        KeyNavigation.tab: continueButton.visible ? continueButton : registerButton
                        onClicked: loginModel.login()
                    }
                    StyledButton {
                        id: continueButton
                        objectName: "continueButton"
                        buttonStyle: page.continueButtonStyle
                        shown: loginModel.continueShown
                        kind: "tonal"
                        KeyNavigation.tab: registerButton
                        onClicked: loginModel.continueToApp()
                    }
                    StyledButton {
                        id: registerButton
                        objectName: "registerButton"
                        buttonStyle: page.registerButtonStyle
                        kind: "outlined"
                        KeyNavigation.tab: infoButton.visible ? infoButton : serverField.input
                        onClicked: loginModel.registerAccount()
                    }
                    StyledButton {
                        id: infoButton
                        objectName: "infoButton"
                        buttonStyle: page.infoButtonStyle
                        kind: "text"
                        KeyNavigation.tab: serverField.input
                        onClicked: loginModel.openInfo()
                    }
                }

                Flow {
                    Layout.fillWidth: true
                    spacing: 8

                    M3CheckBox {
                        id: stayBox
                        objectName: "staySignedIn"
                        text: "Stay signed in"
                        checked: loginModel.staySignedIn
                        KeyNavigation.tab: anotherButton
                        onToggled: loginModel.toggleStaySignedIn()
                        MarkdownTip { text: loginModel.staySignedInTooltip }
                    }
                    M3Button {
                        id: anotherButton
                        objectName: "tryAnotherWebId"
                        text: "Try another WebID"
                        kind: "text"
                        enabled: !loginModel.busy
                        KeyNavigation.tab: themeButton
                        onClicked: loginModel.tryAnotherAccount()
                    }
                }

                TextEdit {
                    objectName: "versionText"
                    Layout.fillWidth: true
                    text: loginModel.versionText
                    readOnly: true
                    selectByMouse: true
                    activeFocusOnTab: false
                    horizontalAlignment: Text.AlignHCenter
                    color: page.palette.text
                    font.pixelSize: 12
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
    }

    component PaletteChange: ColorAnimation {
        duration: SolidTheme.changeDurationMs
        easing.type: Easing.Linear
    }

    // A button as its style asks: label, tip, colours, shown or not.
    component StyledButton: M3Button {
        id: styled
        required property SolidLoginButtonStyle buttonStyle
        property bool shown: buttonStyle.visible
        visible: shown
        Layout.fillWidth: true
        text: buttonStyle.label
        enabled: !loginModel.busy
        MarkdownTip { text: styled.buttonStyle.tooltip }
        Binding {
            target: styled
            property: "containerColor"
            value: styled.buttonStyle.background
            when: styled.buttonStyle.hasBackground
        }
        Binding {
            target: styled
            property: "contentColor"
            value: styled.buttonStyle.foreground
            when: styled.buttonStyle.hasForeground
        }
    }
}
