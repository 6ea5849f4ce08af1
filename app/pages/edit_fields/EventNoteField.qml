import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessary.UiKit

// The entry's note, labelled "Note": the kit's multi-line field with the Emacs keys.
ColumnLayout {
    id: field

    property alias text: note.text

    spacing: 0

    Label {
        text: "Note"
        font.pixelSize: 12
        color: note.activeFocus ? SolidTheme.primary : SolidTheme.mutedText
    }
    NoteField {
        id: note
        objectName: field.objectName + "Input"
        Layout.fillWidth: true
        placeholderText: ""
        topPadding: 4
    }
}
