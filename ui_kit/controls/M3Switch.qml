import QtQuick
import QtQuick.Templates as T
import Tessary.UiKit

// The Material 3 switch: a 52×32 track whose handle grows when on; the label beside it toggles too.
T.Switch {
    id: control

    implicitWidth: implicitIndicatorWidth + (text !== "" ? spacing + implicitContentWidth : 0)
                   + leftPadding + rightPadding
    implicitHeight: Math.max(implicitIndicatorHeight, implicitContentHeight) + topPadding + bottomPadding
    padding: 4
    spacing: 12
    hoverEnabled: true
    font.pixelSize: 14
    opacity: enabled ? 1 : 0.38

    Accessible.name: text
    Accessible.onToggleAction: _activate()
    Accessible.onPressAction: _activate()

    // As a click does: assistive technology toggles through its actions, which the template ignores.
    function _activate() {
        if (!enabled)
            return
        toggle()
        toggled()
        clicked()
    }

    indicator: Rectangle {
        x: control.leftPadding
        y: (control.height - height) / 2
        implicitWidth: 52
        implicitHeight: 32
        radius: 16
        color: control.checked ? SolidTheme.primary : SolidTheme.surfaceContainerHighest
        border.width: control.checked ? 0 : 2
        border.color: SolidTheme.outline

        Rectangle {
            readonly property real size: control.pressed ? 28 : control.checked ? 24 : 16
            width: size
            height: size
            radius: size / 2
            x: control.checked ? parent.width - 4 - size + (size - 24) / 2 : 8 - (size - 16) / 2
            y: (parent.height - size) / 2
            color: control.checked ? SolidTheme.onPrimary : SolidTheme.outline
            Behavior on x { NumberAnimation { duration: 100 } }
            MaterialIcon {
                anchors.centerIn: parent
                visible: control.checked
                name: "check"
                size: 16
                color: SolidTheme.onPrimaryContainer
            }
        }
        M3FocusRing {
            shown: control.visualFocus
        }
    }

    contentItem: Text {
        leftPadding: control.indicator.width + control.spacing
        text: control.text
        font: control.font
        color: SolidTheme.onSurface
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
    }
}
