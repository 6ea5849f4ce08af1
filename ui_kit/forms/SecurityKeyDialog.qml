import QtQuick
import QtQuick.Controls
import Tessary.UiKit

// The form card in dialog mode; answers when the card asks to close.
SolidDialog {
    id: dialog
    objectName: "securityKeyDialog"

    property SecurityKeyUI card: null

    dismissible: false
    closePolicy: card && card.submitting ? Popup.NoAutoClose : Popup.CloseOnEscape
    maxWidth: 500
    padding: 0
    topPadding: 0
    bottomPadding: 0
    background: Item {}

    contentItem: SecurityKeyCard {
        id: cardView
        card: dialog.card
    }

    onOpened: cardView.focusFirstField()

    Connections {
        target: dialog.card
        function onCloseRequested() { dialog.answer(true) }
    }
}
