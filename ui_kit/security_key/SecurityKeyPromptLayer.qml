import QtQuick
import QtQuick.Controls
import Tessary.UiKit

// The full-screen key prompt, put by the root window over every screen. It shows itself only
// while a prompt is open; the key field takes the keyboard when it opens.
FocusScope {
    id: layer
    objectName: "securityKeyPromptLayer"

    anchors.fill: parent
    z: 100
    visible: SecurityKeyPrompt.card !== null

    Component.onCompleted: SecurityKeyPrompt.attachLayer(layer)
    Component.onDestruction: SecurityKeyPrompt.detachLayer(layer)

    Rectangle {
        anchors.fill: parent
        color: SolidTheme.surface
    }
    // The screens below take no pointer input while the prompt is up.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: (wheel) => wheel.accepted = true
    }

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, cardView.implicitHeight + 48)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        SecurityKeyCard {
            id: cardView
            card: SecurityKeyPrompt.card
            width: Math.min(500, layer.width - 32)
            x: (layer.width - width) / 2
            y: Math.max(24, (layer.height - implicitHeight) / 2)
        }
    }

    Connections {
        target: SecurityKeyPrompt
        function onCardChanged() {
            if (SecurityKeyPrompt.card)
                Qt.callLater(cardView.focusFirstField)
        }
    }
}
