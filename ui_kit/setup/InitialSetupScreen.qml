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
        keyField.focusField()
    }

    Rectangle {
        anchors.fill: parent
        color: SolidTheme.surface
    }

    BusyIndicator {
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
                KeyNavigation.tab: keyField.input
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
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: "Welcome to the Solid"
                    font.pixelSize: 20
                }
                Label {
                    objectName: "setupWizardTitle"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: body.wizardTitle
                    font.pixelSize: 24
                    font.weight: Font.Medium
                    wrapMode: Text.Wrap
                }
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: body.forAppLine
                    font.pixelSize: 18
                }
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
            KeyField {
                id: keyField
                Layout.fillWidth: true
                fieldName: "setupKey"
                label: body.form.keyLabel
                tip: body.form.keyTip
                errorText: body.form.keyError
                input.enabled: !body.busy
                input.KeyNavigation.tab: body.form.showRetype ? retypeField.input : submitButton
                onTextChanged: body.form.setKey(text)
                onAccepted: body.form.showRetype ? retypeField.focusField() : body.submit()
            }
            KeyField {
                id: retypeField
                Layout.fillWidth: true
                visible: body.form.showRetype
                fieldName: "setupRetype"
                label: body.form.retypeLabel
                tip: body.form.retypeTip
                errorText: body.form.retypeError
                input.enabled: !body.busy
                input.KeyNavigation.tab: submitButton
                onTextChanged: body.form.setRetype(text)
                onAccepted: body.submit()
            }

            Button {
                id: submitButton
                objectName: "setupSubmitButton"
                Layout.fillWidth: true
                text: "Submit"
                highlighted: true
                enabled: !body.busy
                Accessible.name: text
                KeyNavigation.tab: resourcesButton
                onClicked: body.submit()
                MarkdownTip { text: body.submitTip }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Button {
                    id: resourcesButton
                    objectName: "setupResourcesButton"
                    Layout.fillWidth: true
                    text: "Resources"
                    Accessible.name: text
                    KeyNavigation.tab: logoutButton
                    onClicked: body.showResources(screen)
                    MarkdownTip { text: body.resourcesTip }
                }
                Button {
                    id: logoutButton
                    objectName: "setupLogoutButton"
                    Layout.fillWidth: true
                    text: "Logout"
                    Accessible.name: text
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
                BusyIndicator { running: body.busy }
                Label {
                    text: body.busyText
                    color: SolidTheme.onSurface
                }
            }
        }
    }
}
