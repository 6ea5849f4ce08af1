import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Tessary.UiKit

// The round profile picture at the end of the title bar and its menu: Profile, Preferences and,
// while the user is (or may be) logged in, Change Pod Password and Backup Pod; Log out while logged in.
T.ToolButton {
    id: button
    objectName: "profileButton"

    property SolidScaffoldModel frame: null
    // The holder of the user's picture (32 px); a neutral person icon shows until it is filled.
    readonly property alias avatarSlot: avatarSlot
    signal preferencesRequested()

    implicitWidth: 40
    implicitHeight: 40
    padding: 4
    hoverEnabled: true
    Accessible.name: "Profile"
    Accessible.role: Accessible.Button
    Accessible.onPressAction: clicked()

    onClicked: {
        frame.recheckLoginFromProfileMenu(0)
        menu.open()
    }

    contentItem: Rectangle {
        radius: 16
        color: SolidTheme.primaryContainer
        MaterialIcon {
            anchors.centerIn: parent
            visible: avatarSlot.children.length === 0
            name: "person"
            size: 22
            color: SolidTheme.onPrimaryContainer
        }
        Item {
            id: avatarSlot
            objectName: "avatarSlot"
            anchors.centerIn: parent
            width: 32
            height: 32
            SolidProfileAvatar { anchors.fill: parent; size: Math.min(parent.width, parent.height); Accessible.ignored: true }
        }
    }
    background: Rectangle {
        radius: width / 2
        color: SolidTheme.onSurface
        opacity: button.down ? 0.12 : button.hovered ? 0.08 : 0
    }
    M3FocusRing { shown: button.visualFocus }
    MarkdownTip { text: button.frame ? button.frame.profileTooltip : "" }

    Menu {
        id: menu
        objectName: "profileMenu"
        y: button.height
        x: button.width - width

        MenuItem {
            objectName: "profileMenuProfile"
            text: "Profile"
            icon.name: ""
            Accessible.name: text
            Accessible.onPressAction: triggered()
            onTriggered: { button.frame.requestProfile(); button.frame.recheckLoginFromProfileMenu(500) }
        }
        MenuItem {
            objectName: "profileMenuPreferences"
            text: "Preferences"
            Accessible.name: text
            Accessible.onPressAction: triggered()
            onTriggered: { button.preferencesRequested(); button.frame.recheckLoginFromProfileMenu(500) }
        }
        MenuSeparator {
            visible: button.frame && button.frame.accountEntriesShown
            height: visible ? implicitHeight : 0
        }
        MenuItem {
            objectName: "profileMenuChangePassword"
            text: "Change Pod Password"
            Accessible.name: text
            Accessible.onPressAction: triggered()
            visible: button.frame && button.frame.accountEntriesShown
            height: visible ? implicitHeight : 0
            onTriggered: { button.frame.changePassword(button); button.frame.recheckLoginFromProfileMenu(500) }
        }
        MenuItem {
            objectName: "profileMenuBackup"
            text: "Backup Pod"
            Accessible.name: text
            Accessible.onPressAction: triggered()
            visible: button.frame && button.frame.accountEntriesShown && button.frame.backupAvailable
            height: visible ? implicitHeight : 0
            onTriggered: { button.frame.requestBackup(); button.frame.recheckLoginFromProfileMenu(500) }
        }
        MenuSeparator {
            visible: button.frame && button.frame.loggedIn
            height: visible ? implicitHeight : 0
        }
        MenuItem {
            objectName: "profileMenuLogout"
            text: "Log out"
            Accessible.name: text
            Accessible.onPressAction: triggered()
            visible: button.frame && button.frame.loggedIn
            height: visible ? implicitHeight : 0
            onTriggered: button.frame.loginAction(button)
        }
    }
}
