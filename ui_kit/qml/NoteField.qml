import QtQuick
import QtQuick.Templates as T
import Tessary.UiKit

// A multi-line note in the outlined field look, at least two lines tall and growing with its text,
// with Emacs editing keys.
T.TextArea {
    id: field
    objectName: "noteField"

    property string label

    placeholderText: "Note"
    wrapMode: TextEdit.Wrap
    leftPadding: 16
    rightPadding: 16
    topPadding: 16
    bottomPadding: 16
    font.pixelSize: 16
    color: SolidTheme.onSurface
    selectionColor: SolidTheme.primary
    selectedTextColor: SolidTheme.onPrimary
    placeholderTextColor: SolidTheme.onSurfaceVariant
    selectByMouse: true
    hoverEnabled: true
    implicitWidth: 240
    implicitHeight: Math.max(contentHeight + topPadding + bottomPadding,
                             2 * font.pixelSize * 1.4 + topPadding + bottomPadding)

    Accessible.name: label !== "" ? label : placeholderText
    activeFocusOnTab: true

    // Tab and Shift+Tab move on as in every other field; Ctrl+Tab and Ctrl+Return type a tab or a
    // line break (Return alone is the dialog's: its default button).
    Keys.onPressed: (event) => {
        const ctrl = event.modifiers & Qt.ControlModifier
        if (event.key === Qt.Key_Tab && ctrl) {
            field.insert(field.cursorPosition, "\t")
        } else if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && ctrl) {
            field.insert(field.cursorPosition, "\n")
        } else if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
            const next = field.nextItemInFocusChain(event.key === Qt.Key_Tab && !(event.modifiers & Qt.ShiftModifier))
            if (next)
                next.forceActiveFocus(Qt.TabFocusReason)
        } else {
            return
        }
        event.accepted = true
    }

    Text {
        x: field.leftPadding
        y: field.topPadding
        width: field.width - field.leftPadding - field.rightPadding
        visible: field.length === 0 && field.preeditText === "" && (field.label === "" || field.activeFocus)
        text: field.placeholderText
        font: field.font
        color: field.placeholderTextColor
        elide: Text.ElideRight
    }

    background: M3Outline {
        label: field.label
        floated: field.activeFocus || field.length > 0
        font: field.font
        lineWidth: field.activeFocus ? 2 : 1
        color: field.activeFocus ? SolidTheme.primary : field.hovered ? SolidTheme.onSurface : SolidTheme.outline
        labelColor: field.activeFocus ? SolidTheme.primary : SolidTheme.onSurfaceVariant
        // The resting label sits on the first line, not in the middle of a tall box.
        restingY: field.topPadding
    }

    EmacsKeys {
        target: field
    }
}
