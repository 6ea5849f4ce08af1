import QtQuick
import QtQuick.Templates as T
import Tessary.UiKit

// A round 40 px button showing one Material icon. `tip` is shown on hover and names the button.
T.ToolButton {
    id: button

    property string iconName: ""
    property int size: 22
    property color color: SolidTheme.onSurfaceVariant
    property string tip: ""

    implicitWidth: 40
    implicitHeight: 40
    padding: 0
    hoverEnabled: true
    Accessible.name: tip
    Accessible.onPressAction: if (enabled) { if (checkable) toggle(); clicked() }

    contentItem: MaterialIcon {
        name: button.iconName
        size: button.size
        color: button.enabled ? button.color
                              : Qt.rgba(SolidTheme.onSurface.r, SolidTheme.onSurface.g, SolidTheme.onSurface.b, 0.38)
    }

    background: Rectangle {
        radius: width / 2
        color: button.color
        opacity: !button.enabled ? 0 : button.down ? 0.12 : button.hovered ? 0.08 : 0
    }

    M3FocusRing {
        shown: button.visualFocus
    }

    // Made on the first hover, then kept: a tip costs nothing until it is wanted.
    Loader {
        id: tipLoader
        active: false
        sourceComponent: M3ToolTip {
            parent: button
            visible: button.tip !== "" && button.hovered
            delay: 600
            text: button.tip
        }
    }
    onHoveredChanged: {
        if (hovered && tip !== "")
            tipLoader.active = true
    }
}
