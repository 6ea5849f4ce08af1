import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.Material
import Tessary.UiKit

// The Material spinner, drawn at the display's rate or less and only while it is on view.
T.BusyIndicator {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 6

    contentItem: BusyArc {
        objectName: "busyArc"
        implicitWidth: control.Material.touchTarget
        implicitHeight: control.Material.touchTarget
        color: control.Material.accentColor
        running: control.running
        opacity: control.running ? 1 : 0
        Behavior on opacity {
            OpacityAnimator { duration: 250 }
        }
    }
}
