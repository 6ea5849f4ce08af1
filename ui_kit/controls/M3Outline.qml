import QtQuick
import Tessary.UiKit

// The outline of a text field or drop-down with its label: inside the box while the field is empty
// and unfocused, floated onto the top edge otherwise. The edge leaves a gap for the floated label;
// the gap is cut by drawing the rounded frame in three clipped strips, so corners stay smooth.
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

    component Strip: Item {
        // How far the frame is drawn taller upwards, its top edge outside the strip.
        property real raised: 0
        clip: true
        Rectangle {
            x: -parent.x
            y: -parent.y - parent.raised
            width: outline.width
            height: outline.height + parent.raised
            radius: outline.radius
            color: "transparent"
            border.width: outline.lineWidth
            border.color: outline.color
        }
    }

    Strip {
        width: outline.gapWidth > 0 ? outline.gapStart : outline.width
        height: outline.height
    }
    // Under the gap: the frame's bottom edge only. The strip spans the full height, as the other
    // two do, so that its edge falls on the same pixel row; a strip cut below the top edge showed
    // its bottom edge a row off on a box at a fractional position.
    Strip {
        visible: outline.gapWidth > 0
        x: outline.gapStart
        width: outline.gapWidth
        height: outline.height
        raised: outline.radius + outline.lineWidth
    }
    Strip {
        visible: outline.gapWidth > 0
        x: outline.gapStart + outline.gapWidth
        width: Math.max(0, outline.width - x)
        height: outline.height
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
