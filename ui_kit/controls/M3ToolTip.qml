import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Tessary.UiKit

// An opaque tip below its target (above it when the window has no room), in the app's font; the
// text is Markdown.
T.ToolTip {
    id: control

    property int maxWidth: 360

    // Place by the final width: the unwrapped width of a long text would push the tip far away.
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? parent.height + 4 : 0
    width: Math.min(implicitWidth, maxWidth)
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    margins: 8
    leftPadding: 12
    rightPadding: 12
    topPadding: 8
    bottomPadding: 8
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent | T.Popup.CloseOnReleaseOutsideParent

    contentItem: Label {
        objectName: "toolTipText"
        text: control.text
        textFormat: Text.MarkdownText
        wrapMode: Text.Wrap
        font.pixelSize: 14
        color: SolidTheme.inverseOnSurface
        linkColor: SolidTheme.inversePrimary
    }

    background: Rectangle {
        radius: 4
        color: SolidTheme.inverseSurface
    }
}
