import QtQuick
import Tessary.UiKit

// The one help-text tip: Markdown, shown next to the parent once the pointer has rested on it for
// a second.
Item {
    id: tip
    objectName: "markdownTip"

    property string text
    readonly property bool shown: popup.item ? popup.item.visible : false
    // Names the icon-only button that carries the tip.
    readonly property string title: Tips.title(text)

    anchors.fill: parent

    HoverHandler {
        id: hover
        onHoveredChanged: {
            if (hovered && tip.text !== "")
                popup.active = true
        }
    }

    // Made when the pointer first comes to rest here, then kept: laying out the Markdown of every
    // tip on a screen would hold up the screen's first frame.
    Loader {
        id: popup
        active: false
        sourceComponent: M3ToolTip {
            parent: tip
            delay: 1000
            visible: hover.hovered && tip.text !== ""
            text: tip.text
            maxWidth: 420
        }
    }
}
