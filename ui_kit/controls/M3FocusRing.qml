import QtQuick
import Tessary.UiKit

// The keyboard-focus indicator drawn around a control (only for focus reached by Tab).
Rectangle {
    property Item target: parent
    property bool shown: false
    property real ringRadius: height / 2

    anchors.fill: target
    anchors.margins: -3
    visible: shown
    radius: ringRadius
    color: "transparent"
    border.width: 2
    border.color: SolidTheme.secondary
}
