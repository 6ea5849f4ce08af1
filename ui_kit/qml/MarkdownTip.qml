import QtQuick
import Tessary.UiKit

// The one help-text tip: Markdown, shown next to the parent once the pointer has rested on it for
// a second.
Item {
    id: tip
    objectName: "markdownTip"

    property string text
    readonly property bool shown: popup.visible

    anchors.fill: parent

    HoverHandler {
        id: hover
    }

    M3ToolTip {
        id: popup
        delay: 1000
        visible: hover.hovered && tip.text !== ""
        text: tip.text
        maxWidth: 420
    }
}
