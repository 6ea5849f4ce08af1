import QtQuick
import Tessary.UiKit

// The outline of a text field or drop-down with its label: inside the box while the field is empty
// and unfocused, floated onto the top edge otherwise. The edge leaves a gap for the floated label;
// the frame is painted as one open path.
Item {
    id: outline

    property string label
    property bool floated: false
    property font font
    property color labelColor: SolidTheme.onSurfaceVariant
    property real restingX: 16
    // Where the resting label's top sits; centred by default.
    property real restingY: -1
    property color color: SolidTheme.outline
    property int lineWidth: 1
    property color fill: "transparent"
    readonly property int radius: 4
    readonly property real gapStart: 12
    readonly property real gapWidth: label !== "" && floated ? floatedMetrics.advanceWidth + 8 : 0

    TextMetrics {
        id: floatedMetrics
        font.family: outline.font.family
        font.pixelSize: 12
        text: outline.label
    }

    Rectangle {
        anchors.fill: parent
        radius: outline.radius
        color: outline.fill
    }

    OutlineFrame {
        anchors.fill: parent
        color: outline.color
        lineWidth: outline.lineWidth
        radius: outline.radius
        gapStart: outline.gapStart
        gapWidth: outline.gapWidth
    }

    Text {
        id: labelText
        objectName: "fieldLabel"
        property real progress: outline.floated ? 1 : 0
        Behavior on progress { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
        visible: outline.label !== ""
        text: outline.label
        font.family: outline.font.family
        font.pixelSize: outline.font.pixelSize + (12 - outline.font.pixelSize) * progress
        color: outline.labelColor
        x: outline.restingX + (outline.gapStart + 4 - outline.restingX) * progress
        y: (outline.restingY >= 0 ? outline.restingY : (outline.height - height) / 2) * (1 - progress)
           - height / 2 * progress
        width: Math.min(implicitWidth, outline.width - x - 12)
        elide: Text.ElideRight
    }
}
