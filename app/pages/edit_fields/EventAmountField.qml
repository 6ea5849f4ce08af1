import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tessary.UiKit

// A single-line number field with its label and prefix; "Number" under it when it does not read.
ColumnLayout {
    id: field

    property alias text: input.text
    property string label
    property string prefix
    property string help
    property bool showError: false
    property alias input: input

    signal edited(string text)
    // Every change of text, caret or selection (the balance field's "touched" report).
    signal stateChanged()

    spacing: 0

    Label {
        objectName: field.objectName + "Label"
        text: field.label
        font.pixelSize: 12
        color: input.activeFocus ? SolidTheme.primary : SolidTheme.mutedText
    }

    TextField {
        id: input
        objectName: field.objectName + "Input"
        Layout.fillWidth: true
        topPadding: 4
        leftPadding: prefixLabel.visible ? prefixLabel.width + 2 : 0
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        selectByMouse: true
        property bool _ready: false
        onTextEdited: field.edited(text)
        onTextChanged: if (_ready) field.stateChanged()
        onCursorPositionChanged: if (_ready) field.stateChanged()
        onSelectedTextChanged: if (_ready) field.stateChanged()
        // Clicking into the field places the caret even where it already was.
        onActiveFocusChanged: if (_ready && activeFocus) field.stateChanged()
        Component.onCompleted: _ready = true

        Label {
            id: prefixLabel
            visible: field.prefix !== ""
            text: field.prefix
            x: 0
            anchors.baseline: parent.baseline
            font: parent.font
            color: SolidTheme.mutedText
        }

        MarkdownTip {
            text: field.help
        }
    }

    Label {
        objectName: field.objectName + "Error"
        visible: field.showError
        text: "Number"
        color: SolidTheme.error
        font.pixelSize: 12
    }
}
