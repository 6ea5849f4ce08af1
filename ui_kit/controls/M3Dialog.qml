import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import QtQuick.Layouts
import Tessary.UiKit

// The Material 3 dialog: 28 px corners on the high surface container, one title style, an optional
// icon before the title and the buttons (M3Buttons of kind "text" or "filled") on the right.
T.Dialog {
    id: dialog

    property string iconName: ""
    property color iconColor: SolidTheme.secondary
    property int maxWidth: 560
    property alias buttons: buttonRow.data
    // Buttons at the left edge (Delete on an edit page).
    property alias leadingButtons: leadingRow.data
    // A line right above the buttons: why the main one is disabled, while it is.
    property string footnote: ""
    // Pressed by Return or Enter while it is enabled (unless a button has the focus).
    property Item defaultButton: null
    // Escape, on a dialog that does not close on Escape by itself: its guard decides.
    signal cancelRequested()

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    // Open, it takes the keyboard: Tab goes through its own controls.
    focus: true
    // The Material 3 scrim.
    T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.32) }

    width: Math.min(Math.max(implicitContentWidth + leftPadding + rightPadding, implicitHeaderWidth,
                             implicitFooterWidth, 280),
                    maxWidth + leftPadding + rightPadding, parent ? parent.width - 48 : 10000)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding
                             + (implicitHeaderHeight > 0 ? implicitHeaderHeight + spacing : 0)
                             + (implicitFooterHeight > 0 ? implicitFooterHeight + spacing : 0))
    leftPadding: 24
    rightPadding: 24
    topPadding: header && header.visible ? 16 : 24
    bottomPadding: 24
    font.pixelSize: 14

    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 120 } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 90 } }

    background: Rectangle {
        id: surface
        radius: 28
        color: SolidTheme.surfaceContainerHigh
        // The template leaves the dialog's own accessible item nameless: name it by the title.
        // (Kept in here: an object in the dialog's own body would create a stand-in content item.)
        Binding {
            target: surface.parent
            property: "Accessible.name"
            value: dialog.title
        }
        DialogKeys {
            scope: surface.parent
            defaultButton: dialog.defaultButton
            handleEscape: !(dialog.closePolicy & T.Popup.CloseOnEscape)
            onEscapePressed: dialog.cancelRequested()
        }
    }

    header: RowLayout {
        visible: dialog.title !== ""
        spacing: 16
        MaterialIcon {
            Layout.leftMargin: 24
            Layout.topMargin: 24
            visible: dialog.iconName !== ""
            name: dialog.iconName
            color: dialog.iconColor
            size: 24
        }
        Label {
            objectName: "dialogTitle"
            Layout.fillWidth: true
            Layout.leftMargin: dialog.iconName !== "" ? 0 : 24
            Layout.rightMargin: 24
            Layout.topMargin: 24
            text: dialog.title
            font.pixelSize: 24
            wrapMode: Text.Wrap
            color: SolidTheme.onSurface
        }
    }

    footer: Item {
        visible: buttonRow.children.length + leadingRow.children.length > 0
        implicitWidth: leadingRow.implicitWidth + buttonRow.implicitWidth + 48 + (leadingRow.children.length > 0 ? 16 : 0)
        implicitHeight: (note.visible ? note.height : 0) + Math.max(leadingRow.implicitHeight, buttonRow.implicitHeight) + 20
        Label {
            id: note
            objectName: "dialogFootnote"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 24
            anchors.rightMargin: 24
            visible: dialog.footnote !== ""
            // Padding, not a bound height: a wrapped text's height bound to its implicit height loops.
            bottomPadding: 8
            text: dialog.footnote
            horizontalAlignment: Text.AlignRight
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: SolidTheme.onSurfaceVariant
        }
        RowLayout {
            id: leadingRow
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.top: note.visible ? note.bottom : parent.top
            spacing: 8
        }
        RowLayout {
            id: buttonRow
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.top: note.visible ? note.bottom : parent.top
            spacing: 8
        }
    }
}
