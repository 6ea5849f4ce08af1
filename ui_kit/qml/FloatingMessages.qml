import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessary.UiKit

// Short confirmations and failures, floating at the bottom of the window, each closed by a timer
// after its fixed duration (or by its action).
Item {
    id: host
    objectName: "floatingMessages"

    readonly property int defaultDuration: 3000
    readonly property string current: popup.visible ? popup.message : ""

    function show(message, duration, isError, actionLabel) {
        popup.message = message
        popup.isError = isError === true
        popup.actionLabel = actionLabel === undefined ? "OK" : actionLabel
        closer.interval = duration === undefined ? defaultDuration : duration
        popup.open()
        closer.restart()
    }

    function hide() {
        popup.close()
    }

    anchors.fill: parent

    Timer {
        id: closer
        onTriggered: popup.close()
    }

    Popup {
        id: popup
        objectName: "floatingMessage"

        property string message
        property bool isError: false
        property string actionLabel: "OK"

        parent: host
        x: (host.width - width) / 2
        y: host.height - height - 24
        width: Math.min(implicitWidth, host.width - 48, 600)
        padding: 0
        closePolicy: Popup.NoAutoClose
        onClosed: closer.stop()

        background: Rectangle {
            radius: 4
            color: popup.isError ? SolidTheme.errorContainer : SolidTheme.inverseSurface
        }
        contentItem: RowLayout {
            spacing: 8
            Label {
                Layout.fillWidth: true
                Layout.margins: 14
                text: popup.message
                font.pixelSize: 14
                wrapMode: Text.Wrap
                color: popup.isError ? SolidTheme.onErrorContainer : SolidTheme.inverseOnSurface
            }
            M3Button {
                id: action
                objectName: "floatingMessageAction"
                Layout.rightMargin: 8
                visible: popup.actionLabel !== ""
                kind: "text"
                contentColor: popup.isError ? SolidTheme.onErrorContainer : SolidTheme.inversePrimary
                text: popup.actionLabel
                onClicked: popup.close()
            }
        }
    }
}
