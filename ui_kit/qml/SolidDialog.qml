import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tessary.UiKit

// A modal dialog that answers once: with a button's value, or with `dismissAnswer` when it is
// closed any other way (a click outside, Escape).
Dialog {
    id: dialog

    property QtObject reply: null
    property var dismissAnswer: null
    property bool dismissible: true
    property int maxWidth: 560
    property bool _answered: false

    function answer(value) {
        if (_answered)
            return
        _answered = true
        if (reply)
            reply.answer(value)
        close()
    }

    modal: true
    // The Material 3 scrim: the style's own dimming turns a dark window light grey.
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.32) }
    anchors.centerIn: parent
    width: Math.min(Math.max(implicitContentWidth + leftPadding + rightPadding, implicitFooterWidth, 280),
                    maxWidth + leftPadding + rightPadding, parent ? parent.width - 48 : 10000)
    closePolicy: dismissible ? Popup.CloseOnEscape | Popup.CloseOnPressOutside : Popup.NoAutoClose
    Material.background: SolidTheme.surfaceContainerHigh
    Material.foreground: SolidTheme.onSurface
    Material.accent: SolidTheme.primary

    onClosed: {
        if (!_answered) {
            _answered = true
            if (reply)
                reply.answer(dismissAnswer)
        }
    }
}
