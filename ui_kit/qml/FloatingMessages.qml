import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessary.UiKit

// Short confirmations and failures, floating at the bottom of the window, each closed by a timer
// after its fixed duration (or by its action). `tone` is a SolidMessages tone.
Item {
    id: host
    objectName: "floatingMessages"

    readonly property int defaultDuration: 3000
    readonly property string current: popup.visible ? popup.message : ""

    function show(message, duration, tone, actionLabel) {
        popup.message = message
        popup.tone = tone === undefined ? SolidMessages.Tone.plain : tone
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
        property int tone: SolidMessages.Tone.plain
        readonly property bool isError: tone === SolidMessages.Tone.error
        readonly property bool isSuccess: tone === SolidMessages.Tone.success
        readonly property color foreground: isError ? SolidTheme.onErrorContainer
                                          : isSuccess ? SolidTheme.onSuccessContainer : SolidTheme.inverseOnSurface
        property string actionLabel: "OK"

        parent: host
        x: (host.width - width) / 2
        y: host.height - height - 24
        width: Math.min(implicitWidth, host.width - 48, 600)
        padding: 0
        closePolicy: Popup.NoAutoClose
        onClosed: closer.stop()

        background: Rectangle {
            objectName: "floatingMessageSurface"
            radius: 4
            color: popup.isError ? SolidTheme.errorContainer
                 : popup.isSuccess ? SolidTheme.successContainer : SolidTheme.inverseSurface
        }
        contentItem: RowLayout {
            spacing: 8
            Label {
                Layout.fillWidth: true
                Layout.margins: 14
                text: popup.message
                font.pixelSize: 14
                wrapMode: Text.Wrap
                color: popup.foreground
            }
            M3Button {
                id: action
                objectName: "floatingMessageAction"
                Layout.rightMargin: 8
                visible: popup.actionLabel !== ""
                kind: "text"
                contentColor: popup.isError || popup.isSuccess ? popup.foreground : SolidTheme.inversePrimary
                text: popup.actionLabel
                onClicked: popup.close()
            }
        }
    }
}
