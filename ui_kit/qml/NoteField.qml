import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tessary.UiKit

// A multi-line note, at least two lines tall and growing with its text, with Emacs editing keys.
TextArea {
    id: field
    objectName: "noteField"

    placeholderText: "Note"
    wrapMode: TextEdit.Wrap
    implicitHeight: Math.max(contentHeight + topPadding + bottomPadding,
                             2 * font.pixelSize * 1.4 + topPadding + bottomPadding)

    EmacsKeys {
        target: field
    }
}
