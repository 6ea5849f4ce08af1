import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessary.UiKit

// Covers its content while the pod is being unlocked or the accounts are loading.
// `phase` is the start-up phase's name: idle, unlocking, loading or ready.
Item {
    id: overlay

    property string phase: "idle"
    default property alias content: holder.data
    readonly property bool covering: phase === "unlocking" || phase === "loading"

    Item {
        id: holder
        anchors.fill: parent
    }

    Rectangle {
        objectName: "startupCover"
        anchors.fill: parent
        visible: overlay.covering
        color: Qt.rgba(SolidTheme.surface.r, SolidTheme.surface.g, SolidTheme.surface.b, 0.85)

        // Swallows clicks meant for the covered content.
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
        }

        ColumnLayout {
            anchors.centerIn: parent
            spacing: 20
            M3BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                running: overlay.covering
            }
            Label {
                objectName: "startupText"
                Layout.alignment: Qt.AlignHCenter
                text: overlay.phase === "unlocking" ? "Unlocking your Pod…" : "Loading your accounts…"
                color: SolidTheme.onSurface
            }
        }
    }
}
