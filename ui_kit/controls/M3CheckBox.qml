import QtQuick
import QtQuick.Templates as T
import Tessary.UiKit

// The Material 3 check box with its text; a click on the text toggles it as well.
T.CheckBox {
    id: control

    implicitWidth: implicitIndicatorWidth + (text !== "" ? spacing + implicitContentWidth : 0)
                   + leftPadding + rightPadding
    implicitHeight: Math.max(implicitIndicatorHeight, implicitContentHeight) + topPadding + bottomPadding
    padding: 4
    spacing: 8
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

    indicator: Item {
        x: control.leftPadding
        y: (control.height - height) / 2
        implicitWidth: 40
        implicitHeight: 40

        Rectangle {
            anchors.fill: parent
            radius: 20
            color: SolidTheme.onSurface
            opacity: control.down ? 0.12 : control.hovered ? 0.08 : 0
        }
        Rectangle {
            anchors.centerIn: parent
            width: 18
            height: 18
            radius: 2
            color: control.checkState !== Qt.Unchecked ? SolidTheme.primary : "transparent"
            border.width: control.checkState !== Qt.Unchecked ? 0 : 2
            border.color: SolidTheme.onSurfaceVariant
            MaterialIcon {
                anchors.centerIn: parent
                visible: control.checkState !== Qt.Unchecked
                name: control.checkState === Qt.PartiallyChecked ? "remove" : "check"
                size: 16
                color: SolidTheme.onPrimary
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
