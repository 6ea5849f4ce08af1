import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessary.UiKit

// The top of the navigation drawer: the user's picture (64), the display name, the WebID (opens
// the profile card) and the version (opens the change log).
ColumnLayout {
    id: header
    objectName: "drawerHeader"

    property SolidScaffoldModel frame: null
    // The holder of the user's picture (64 px); a neutral person icon shows until it is filled.
    readonly property alias avatarSlot: avatarSlot
    signal pictureTapped()

    spacing: 4

    AbstractButton {
        id: picture
        objectName: "drawerPicture"
        Layout.preferredWidth: 64
        Layout.preferredHeight: 64
        Accessible.name: "Profile"
        Accessible.onPressAction: clicked()
        Accessible.role: Accessible.Button
        focusPolicy: Qt.StrongFocus
        onClicked: header.pictureTapped()
        background: Rectangle {
            radius: 32
            color: SolidTheme.primaryContainer
        }
        contentItem: Item {
            MaterialIcon {
                anchors.centerIn: parent
                visible: avatarSlot.children.length === 0
                name: "person"
                size: 40
                color: SolidTheme.onPrimaryContainer
            }
            Item {
                id: avatarSlot
                objectName: "avatarSlot"
                anchors.centerIn: parent
                width: 64
                height: 64
                SolidProfileAvatar { anchors.fill: parent; size: Math.min(parent.width, parent.height); Accessible.ignored: true }
            }
        }
        M3FocusRing { shown: picture.visualFocus }
    }
    Label {
        objectName: "drawerName"
        Layout.fillWidth: true
        text: header.frame ? header.frame.displayName : ""
        font.bold: true
        font.pixelSize: 16
        elide: Text.ElideRight
        color: SolidTheme.onSurface
    }
    AbstractButton {
        id: webIdLink
        objectName: "drawerWebId"
        Layout.fillWidth: true
        visible: header.frame && header.frame.webIdDisplay !== ""
        text: header.frame ? header.frame.webIdDisplay : ""
        Accessible.name: text
        Accessible.onPressAction: clicked()
        focusPolicy: Qt.StrongFocus
        onClicked: header.frame.openProfileCard()
        contentItem: Label {
            text: webIdLink.text
            elide: Text.ElideMiddle
            color: SolidTheme.primary
            font.underline: webIdLink.hovered
        }
        background: Item {}
        M3FocusRing { shown: webIdLink.visualFocus }
    }
    AbstractButton {
        id: versionLink
        objectName: "drawerVersion"
        visible: header.frame && header.frame.showVersion
        text: header.frame ? header.frame.version : ""
        Accessible.name: "Version " + text
        Accessible.onPressAction: clicked()
        focusPolicy: Qt.StrongFocus
        onClicked: header.frame.openChangeLog()
        contentItem: Label {
            text: versionLink.text
            color: SolidTheme.onSurfaceVariant
            font.pixelSize: 12
        }
        background: Item {}
        M3FocusRing { shown: versionLink.visualFocus }
        MarkdownTip { text: header.frame ? header.frame.versionTooltip : "" }
    }
}
