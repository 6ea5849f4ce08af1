import QtQuick
import QtQuick.Templates as T
import Tessary.UiKit

// The Material 3 search bar: a fully rounded field with a search icon and, once there is text, a
// clear button. Escape clears it too.
T.TextField {
    id: control

    implicitWidth: 360
    implicitHeight: 56
    leftPadding: 52
    rightPadding: clear.visible ? 52 : 24
    verticalAlignment: TextInput.AlignVCenter
    font.pixelSize: 16
    color: SolidTheme.onSurface
    selectionColor: SolidTheme.primary
    selectedTextColor: SolidTheme.onPrimary
    placeholderText: "Search"
    placeholderTextColor: SolidTheme.onSurfaceVariant
    selectByMouse: true
    hoverEnabled: true

    Accessible.name: placeholderText
    Accessible.role: Accessible.EditableText

    Keys.onEscapePressed: (event) => {
        if (text === "") {
            event.accepted = false
            return
        }
        clear()
    }

    Text {
        x: control.leftPadding
        width: control.width - control.leftPadding - control.rightPadding
        height: control.height
        verticalAlignment: Text.AlignVCenter
        visible: control.length === 0 && control.preeditText === ""
        text: control.placeholderText
        font: control.font
        color: control.placeholderTextColor
        elide: Text.ElideRight
    }

    MaterialIcon {
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        name: "search"
        size: 24
        color: SolidTheme.onSurfaceVariant
    }

    IconButton {
        id: clear
        objectName: "searchClear"
        x: control.width - width - 8
        anchors.verticalCenter: parent.verticalCenter
        visible: control.length > 0
        iconName: "close"
        tip: "Clear search"
        focusPolicy: Qt.NoFocus
        activeFocusOnTab: false
        onClicked: {
            control.clear()
            control.forceActiveFocus()
        }
    }

    background: Rectangle {
        implicitHeight: 56
        radius: height / 2
        color: SolidTheme.surfaceContainerHigh
        border.width: control.activeFocus ? 2 : 0
        border.color: SolidTheme.primary
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: SolidTheme.onSurface
            opacity: control.hovered && !control.activeFocus ? 0.08 : 0
        }
    }
}
