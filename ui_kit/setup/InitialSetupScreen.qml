import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tessary.UiKit

// The setup wizard's page: welcome, the key form, Submit, Resources and Logout. Everything it
// says and does comes from InitialSetupScreenBody.
Item {
    id: screen
    objectName: "initialSetupScreen"

    property alias body: body

    Material.foreground: SolidTheme.onSurface
    Material.background: SolidTheme.surface
    Material.accent: SolidTheme.primary

    InitialSetupScreenBody {
        id: body
        setupInfo: SolidAppFlow.setupInfo
    }

    // A new form (another mode) starts empty.
    property EncKeyInputForm form: body.form
    onFormChanged: {
        keyField.text = ""
        retypeField.text = ""
    }

    Component.onCompleted: {
        body.start()
        keyField.forceActiveFocus()
    }

    Rectangle {
        anchors.fill: parent
        color: SolidTheme.surface
    }

    M3BusyIndicator {
        anchors.centerIn: parent
        running: !body.ready
        visible: running
    }

    Flickable {
        id: flick
        anchors.fill: parent
        visible: body.ready
        contentWidth: width
        contentHeight: column.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(800, screen.width - 32)
            x: (screen.width - width) / 2
            y: 16
            spacing: 16

            IconButton {
                id: backButton
                objectName: "setupBackButton"
                iconName: "arrow_back"
                Accessible.name: "Back"
                KeyNavigation.tab: keyField.field
                onClicked: body.back()
                MarkdownTip { text: "**Back**\n\nReturn to the login screen." }
            }

            // Welcome
            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 72
                Layout.preferredHeight: 72
                radius: 36
                color: SolidTheme.success
                MaterialIcon {
                    anchors.centerIn: parent
                    name: body.badgeIcon
                    size: 40
                    color: "white"
                }
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: "Welcome to the Solid"
                font.pixelSize: 20
            }
            Label {
                objectName: "setupWizardTitle"
                Layout.fillWidth: true
                Layout.topMargin: -12
                horizontalAlignment: Text.AlignHCenter
                text: body.wizardTitle
                font.pixelSize: 24
                font.weight: Font.Medium
                wrapMode: Text.Wrap
            }
            Label {
                Layout.fillWidth: true
                Layout.topMargin: -12
                horizontalAlignment: Text.AlignHCenter
                text: body.forAppLine
                font.pixelSize: 18
            }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                visible: body.webId !== ""
                spacing: 8
                MaterialIcon {
                    name: "person"
                    size: 20
                    color: SolidTheme.onSurfaceVariant
                }
                TextEdit {
                    text: body.webId
                    readOnly: true
                    selectByMouse: true
                    activeFocusOnTab: false
                    color: SolidTheme.onSurface
                    selectionColor: SolidTheme.primaryContainer
                    font.family: intro.font.family
                    font.pixelSize: intro.font.pixelSize
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: intro.implicitHeight + 32
                radius: 12
                color: SolidTheme.surfaceVariant
                Label {
                    id: intro
                    objectName: "setupIntro"
                    anchors.fill: parent
                    anchors.margins: 16
                    text: body.introText
                    wrapMode: Text.Wrap
                    color: SolidTheme.onSurfaceVariant
                }
            }

            // The key form
            M3TextField {
                id: keyField
                objectName: "field_setupKey"
                Layout.fillWidth: true
                label: body.form.keyLabel
                password: true
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                errorText: body.form.keyError
                enabled: !body.busy
                field.KeyNavigation.tab: body.form.showRetype ? retypeField.field : submitButton
                onTextChanged: body.form.setKey(text)
                onAccepted: body.form.showRetype ? retypeField.forceActiveFocus() : body.submit()
                MarkdownTip { text: body.form.keyTip }
            }
            M3TextField {
                id: retypeField
                objectName: "field_setupRetype"
                Layout.fillWidth: true
                visible: body.form.showRetype
                label: body.form.retypeLabel
                password: true
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                errorText: body.form.retypeError
                enabled: !body.busy
                field.KeyNavigation.tab: submitButton
                onTextChanged: body.form.setRetype(text)
                onAccepted: body.submit()
                MarkdownTip { text: body.form.retypeTip }
            }

            M3Button {
                id: submitButton
                objectName: "setupSubmitButton"
                Layout.fillWidth: true
                text: "Submit"
                kind: "filled"
                enabled: !body.busy
                KeyNavigation.tab: resourcesButton
                onClicked: body.submit()
                MarkdownTip { text: body.submitTip }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                M3Button {
                    id: resourcesButton
                    objectName: "setupResourcesButton"
                    Layout.fillWidth: true
                    text: "Resources"
                    kind: "tonal"
                    KeyNavigation.tab: logoutButton
                    onClicked: body.showResources(screen)
                    MarkdownTip { text: body.resourcesTip }
                }
                M3Button {
                    id: logoutButton
                    objectName: "setupLogoutButton"
                    Layout.fillWidth: true
                    text: "Logout"
                    kind: "outlined"
                    enabled: !body.busy
                    KeyNavigation.tab: backButton
                    onClicked: body.logout(screen)
                    MarkdownTip { text: body.logoutTip }
                }
            }
        }
    }

    // Busy while the resources are created; nothing below takes input meanwhile.
    Rectangle {
        objectName: "setupBusyOverlay"
        anchors.fill: parent
        visible: body.busy
        color: Qt.rgba(0, 0, 0, 0.32)
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }
        Pane {
            anchors.centerIn: parent
            padding: 24
            Material.background: SolidTheme.surfaceContainerHigh
            background: Rectangle {
                radius: 16
                color: SolidTheme.surfaceContainerHigh
            }
            RowLayout {
                spacing: 16
                M3BusyIndicator { running: body.busy }
                Label {
                    text: body.busyText
                    color: SolidTheme.onSurface
                }
            }
        }
    }
}
