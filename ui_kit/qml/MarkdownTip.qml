import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tessary.UiKit

// The one help-text tip: Markdown, shown once the pointer has rested on the parent for a second.
Item {
    id: tip
    objectName: "markdownTip"

    property string text
    readonly property bool shown: popup.visible

    anchors.fill: parent

    HoverHandler {
        id: hover
    }

    ToolTip {
        id: popup
        delay: 1000
        visible: hover.hovered && tip.text !== ""
        width: Math.min(implicitWidth, 480)
        Material.background: SolidTheme.inverseSurface
        contentItem: Text {
            objectName: "markdownTipText"
            text: tip.text
            textFormat: Text.MarkdownText
            wrapMode: Text.Wrap
            color: SolidTheme.inverseOnSurface
            linkColor: SolidTheme.inversePrimary
            font.pixelSize: 13
        }
    }
}
