import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessary.UiKit

// The login page: the picture beside (or behind) the card with the server field, Login and
// Register. Everything it does is the model's.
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

    readonly property alias model: loginModel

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
        pageWidth: page.width
    }

    // The start-up runs once the first frame is up.
    Component.onCompleted: Qt.callLater(function() { loginModel.start(page) })

    Rectangle {
        anchors.fill: parent
        color: SolidTheme.background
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
            color: SolidTheme.surface
            border.color: SolidTheme.outlineVariant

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
                    color: SolidTheme.outlineVariant
                }

                Label {
                    objectName: "loginTitle"
                    Layout.fillWidth: true
                    text: page.title
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    font.bold: true
                    font.pointSize: 20
                    color: SolidTheme.onSurface
                }

                SolidServerField {
                    id: serverField
                    Layout.fillWidth: true
                    model: loginModel
                    onSubmitted: loginModel.login()
                    input.KeyNavigation.tab: stayBox
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12

                    M3Button {
                        id: loginButton
                        objectName: "loginButton"
                        Layout.fillWidth: true
                        text: "Login"
                        kind: "filled"
                        focus: true
                        enabled: !loginModel.busy
                        KeyNavigation.tab: registerButton
                        onClicked: loginModel.login()
                        MarkdownTip { text: loginModel.loginTooltip }
                    }
                    M3Button {
                        id: registerButton
                        objectName: "registerButton"
                        Layout.fillWidth: true
                        text: "Register"
                        kind: "outlined"
                        enabled: !loginModel.busy
                        KeyNavigation.tab: serverField.input
                        onClicked: loginModel.registerAccount()
                        MarkdownTip { text: loginModel.registerTooltip }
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
                    color: SolidTheme.onSurfaceVariant
                    font.pixelSize: 12
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
    }
}
