import QtQuick
import QtQuick.Controls
import Tessary.UiKit

// The entry's note, labelled "Note": the kit's multi-line field with the Emacs keys.
NoteField {
    label: "Note"
    placeholderText: ""
}
