import QtQuick
import Tessary.UiKit

// A single-line number field with its label and prefix; the form's message for it ("Number")
// below it, in the error look, while there is one.
M3TextField {
    id: field

    property string help
    property string message
    readonly property Item input: field.field

    signal edited(string text)
    // Every change of text, caret or selection (the balance field's "touched" report).
    signal stateChanged()

    inputMethodHints: Qt.ImhFormattedNumbersOnly
    errorText: message
    onTextEdited: field.edited(text)

    Connections {
        target: field.field
        enabled: ready.done
        function onTextChanged() { field.stateChanged() }
        function onCursorPositionChanged() { field.stateChanged() }
        function onSelectedTextChanged() { field.stateChanged() }
        // Clicking into the field places the caret even where it already was.
        function onActiveFocusChanged() { if (field.field.activeFocus) field.stateChanged() }
    }
    QtObject {
        id: ready
        property bool done: false
    }
    Component.onCompleted: ready.done = true

    MarkdownTip {
        text: field.help
    }
}
