import QtQuick
import Tessary.UiKit

// The entry's note: the kit's multi-line field with the Emacs keys.
NoteField {
    placeholderText: "Note"
}
