import QtQuick
import Tessary.UiKit

// A single-line number field with its label and prefix; "Number" under it when it does not read.
M3TextField {
    id: field

    property string help
    property bool showError: false
    readonly property Item input: field.field

    signal edited(string text)
    // Every change of text, caret or selection (the balance field's "touched" report).
    signal stateChanged()

    inputMethodHints: Qt.ImhFormattedNumbersOnly
    errorText: showError ? "Number" : ""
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
