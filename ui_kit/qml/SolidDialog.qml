import QtQuick
import QtQuick.Templates as T
import Tessary.UiKit

// A modal dialog that answers once: with a button's value, or with `dismissAnswer` when it is
// closed any other way (a click outside, Escape).
M3Dialog {
    id: dialog

    property QtObject reply: null
    property var dismissAnswer: null
    property bool dismissible: true
    property bool _answered: false

    function answer(value) {
        if (_answered)
            return
        _answered = true
        if (reply)
            reply.answer(value)
        close()
    }

    closePolicy: dismissible ? T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside : T.Popup.NoAutoClose

    onClosed: {
        if (!_answered) {
            _answered = true
            if (reply)
                reply.answer(dismissAnswer)
        }
    }
}
