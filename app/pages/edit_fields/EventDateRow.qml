import QtQuick
import Tessary.UiKit

// The entry's date ("5 Jul 2025") in the kit's date field; a click or Space opens the picker.
M3DateField {
    label: "Date"
}
