import QtQuick
import Tessary.UiKit

// The user's round picture, else the first letter of the name, else a person icon; follows the
// profile unless given a picture and name of its own (the editor shows its pending choice).
Item {
    id: avatar
    objectName: "solidProfileAvatar"

    property int size: 40
    property bool editable: false
    property string fallbackIcon: "person"
    property var picture: SolidProfileNotifier.avatar
    property string initial: SolidProfileNotifier.initial
    // Tapping (or Space/Return once focused) runs this; none: the avatar is a picture only.
    property bool tappable: false
    property string accessibleName: "Profile"
    signal tapped()

    readonly property bool hasPicture: image.valid

    implicitWidth: size
    implicitHeight: size
    activeFocusOnTab: tappable
    Accessible.role: tappable ? Accessible.Button : Accessible.Graphic
    Accessible.name: accessibleName
    Accessible.onPressAction: if (tappable) avatar.tapped()
    Keys.onSpacePressed: if (tappable) avatar.tapped()
    Keys.onReturnPressed: if (tappable) avatar.tapped()

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: SolidTheme.primaryContainer
        visible: !image.valid
    }
    Text {
        anchors.centerIn: parent
        visible: !image.valid && avatar.initial !== ""
        text: avatar.initial
        font.pixelSize: Math.round(avatar.size * 0.45)
        font.weight: Font.Medium
        color: SolidTheme.onPrimaryContainer
    }
    MaterialIcon {
        anchors.centerIn: parent
        visible: !image.valid && avatar.initial === ""
        name: avatar.fallbackIcon
        size: Math.round(avatar.size * 0.55)
        color: SolidTheme.onPrimaryContainer
    }
    SolidProfileImage {
        id: image
        anchors.fill: parent
        round: true
        source: avatar.picture ? avatar.picture : ""
        visible: valid
    }
    Rectangle {
        objectName: "avatarCameraBadge"
        visible: avatar.editable
        width: Math.round(avatar.size * 0.22)
        height: width
        radius: width / 2
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        color: SolidTheme.primary
        border.width: 1
        border.color: SolidTheme.surface
        MaterialIcon {
            anchors.centerIn: parent
            name: "photo_camera"
            size: Math.max(8, Math.round(parent.width * 0.65))
            color: SolidTheme.onPrimary
        }
    }
    TapHandler {
        enabled: avatar.tappable
        onTapped: avatar.tapped()
    }
    M3FocusRing {
        shown: avatar.tappable && avatar.activeFocus
    }
}
