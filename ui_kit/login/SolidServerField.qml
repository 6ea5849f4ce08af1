import QtQuick
import QtQuick.Controls
import Tessary.UiKit

// The server (or WebID) field: completes known servers as they are typed, and offers all of them
// in a list under the arrow.
Item {
    id: root
    objectName: "serverField"

    required property SolidLoginModel model
    readonly property alias input: field.field
    signal submitted()

    implicitWidth: 360
    implicitHeight: field.implicitHeight

    M3TextField {
        id: field
        objectName: "serverInput"
        width: parent.width
        label: "Solid Server"
        placeholderText: "Solid server URL (or WebID)"
        accessibleName: "Solid Server"
        Component.onCompleted: field.text = root.model.serverText
        onAccepted: {
            list.close()
            root.model.chooseServer(field.text)
            root.submitted()
        }
        MarkdownTip { text: root.model.serverTooltip }
    }

    Connections {
        target: field.field
        function onTextEdited() {
            const typed = field.field.text
            const completion = root.model.serverEdited(typed)
            if (completion.text !== undefined) {
                field.field.text = completion.text
                field.field.select(completion.selectFrom, completion.text.length)
            }
        }
    }

    Connections {
        target: root.model
        function onServerTextChanged() {
            if (field.field.text !== root.model.serverText)
                field.field.text = root.model.serverText
        }
    }

    IconButton {
        objectName: "serverListButton"
        anchors.right: parent.right
        anchors.rightMargin: 8
        y: 8
        iconName: list.visible ? "arrow_drop_up" : "arrow_drop_down"
        tip: "**Servers**\n\nChoose one of the known Solid servers."
        Accessible.name: "Servers"
        activeFocusOnTab: false
        onClicked: list.visible ? list.close() : list.open()
    }

    Popup {
        id: list
        objectName: "serverList"
        y: field.height - 4
        width: root.width
        height: Math.min(view.contentHeight + 16, 260)
        padding: 8
        background: Rectangle {
            color: SolidTheme.surfaceContainerHigh
            radius: 4
            border.color: SolidTheme.outlineVariant
        }
        contentItem: ListView {
            id: view
            clip: true
            model: root.model.knownServers
            boundsBehavior: Flickable.StopAtBounds
            ScrollIndicator.vertical: ScrollIndicator {}
            delegate: ItemDelegate {
                required property string modelData
                width: view.width
                text: modelData
                Accessible.name: modelData
                Accessible.onPressAction: clicked()
                onClicked: {
                    root.model.chooseServer(modelData)
                    field.field.text = modelData
                    list.close()
                    field.field.forceActiveFocus()
                }
            }
        }
    }
}
