import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessary.UiKit

// Short confirmations and failures, floating at the bottom of the window, each closed by a timer
// after its fixed duration, by its action or by its close button. `tone` is a SolidMessages tone.
Item {
    id: host
    objectName: "floatingMessages"

    // The app's messageConfig, as the login page handed it over.
    readonly property SnackbarConfig config: SolidMessages.config
    readonly property int defaultDuration: config.durationMs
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

    // The message stands apart from the page's Tab order: F6 takes the keyboard to its close button
    // (Escape or Enter there closes it), and closing gives the keyboard back where it was.
    property Item _returnFocus: null
    Shortcut {
        sequence: "F6"
        // A window shortcut does not fire from an item beside the popups; the program has one window.
        context: Qt.ApplicationShortcut
        enabled: popup.visible && closeButton.visible
        onActivated: {
            host._returnFocus = host.Window.activeFocusItem
            closeButton.forceActiveFocus()
        }
    }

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
                                          : isSuccess ? SolidTheme.onSuccessContainer
                                          : host.config.hasTextColor ? host.config.textColor : SolidTheme.inverseOnSurface
        property string actionLabel: "OK"

        parent: host
        x: (host.width - width) / 2
        y: host.height - height - 24
        width: Math.min(implicitWidth, host.width - 48, 600)
        padding: 0
        // Escape closes it only once the keyboard is inside (on its close button).
        closePolicy: Popup.CloseOnEscape
        onClosed: {
            closer.stop()
            if (host._returnFocus)
                host._returnFocus.forceActiveFocus()
            host._returnFocus = null
        }

        background: Rectangle {
            objectName: "floatingMessageSurface"
            radius: 4
            color: popup.isError ? SolidTheme.errorContainer
                 : popup.isSuccess ? SolidTheme.successContainer
                 : host.config.hasBackgroundColor ? host.config.backgroundColor : SolidTheme.inverseSurface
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
            IconButton {
                id: closeButton
                objectName: "floatingMessageClose"
                visible: host.config.showCloseIcon
                Layout.rightMargin: 4
                iconName: "close"
                size: 20
                color: popup.foreground
                tip: "Close"
                focusPolicy: Qt.StrongFocus
                onClicked: popup.close()
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
            }
        }
    }
}
