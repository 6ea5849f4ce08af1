import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessary.UiKit

// The preference sections: Button Order (drag to reorder, show/hide, overflow), Menu Layout and
// Window Size. Embedders call save() (false: a size field is wrong) and restoreDefault().
ColumnLayout {
    id: sections
    objectName: "preferencesSections"

    readonly property alias model: prefs
    function save() { return prefs.save() }
    function restoreDefault() { prefs.restoreDefault() }

    SolidPreferencesSectionsModel { id: prefs }

    spacing: 12

    Label { text: "Button Order"; font.bold: true; font.pixelSize: 16; color: SolidTheme.onSurface }
    Rectangle {
        objectName: "buttonOrderCard"
        Layout.fillWidth: true
        Layout.preferredHeight: orderColumn.implicitHeight + 24
        radius: 12
        color: SolidTheme.surfaceContainerHigh
        ColumnLayout {
            id: orderColumn
            anchors.fill: parent
            anchors.margins: 12
            spacing: 8
            Label {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                color: SolidTheme.onSurfaceVariant
                text: prefs.items.length === 0
                      ? "No configurable buttons available."
                      : "Drag to reorder buttons. Use the eye icon to toggle visibility, and the menu icon to move to overflow on narrow screens:"
            }
            ListView {
                id: list
                objectName: "buttonOrderList"
                Layout.fillWidth: true
                Layout.preferredHeight: count * 60
                interactive: false
                model: prefs.items
                delegate: Item {
                    id: row
                    required property var modelData
                    required property int index
                    objectName: "orderRow_" + modelData.id
                    width: list.width
                    height: 60
                    z: handle.drag.active ? 2 : 1

                    Rectangle {
                        id: body
                        width: row.width
                        height: 56
                        y: 2
                        radius: 8
                        color: handle.drag.active ? SolidTheme.secondaryContainer : "transparent"
                        Drag.active: handle.drag.active
                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: 4
                            spacing: 8
                            Item {
                                Layout.preferredWidth: 40
                                Layout.fillHeight: true
                                MaterialIcon {
                                    anchors.centerIn: parent
                                    name: "drag_indicator"
                                    size: 22
                                    color: SolidTheme.onSurfaceVariant
                                }
                                MouseArea {
                                    id: handle
                                    objectName: "dragHandle_" + row.modelData.id
                                    anchors.fill: parent
                                    cursorShape: Qt.OpenHandCursor
                                    drag.target: body
                                    drag.axis: Drag.YAxis
                                    onReleased: {
                                        const target = Math.max(0, Math.min(list.count - 1,
                                                       Math.round((row.y + body.y - 2) / 60)))
                                        body.y = 2
                                        prefs.move(row.index, target)
                                    }
                                }
                            }
                            Item {
                                Layout.preferredWidth: 32
                                Layout.fillHeight: true
                                MaterialIcon {
                                    anchors.centerIn: parent
                                    name: row.modelData.icon
                                    size: 22
                                    color: SolidTheme.onSurface
                                    opacity: row.modelData.isVisible ? 1 : 0.38
                                }
                                MarkdownTip { text: "**" + row.modelData.label + "**" }
                            }
                            Label {
                                Layout.fillWidth: true
                                text: row.modelData.label
                                elide: Text.ElideRight
                                color: SolidTheme.onSurface
                                opacity: row.modelData.isVisible ? 1 : 0.38
                            }
                            // Keyboard users move a row with these instead of dragging.
                            IconButton {
                                objectName: "moveUp_" + row.modelData.id
                                iconName: "arrow_upward"
                                enabled: row.index > 0
                                tip: "**Move up**"
                                Accessible.name: "Move " + row.modelData.label + " up"
                                onClicked: prefs.move(row.index, row.index - 1)
                            }
                            IconButton {
                                objectName: "visibility_" + row.modelData.id
                                iconName: row.modelData.isVisible ? "visibility" : "visibility_off"
                                tip: row.modelData.visibilityTip
                                Accessible.name: (row.modelData.isVisible ? "Hide button " : "Show button ")
                                                 + row.modelData.label
                                onClicked: prefs.toggleVisible(row.index)
                            }
                            IconButton {
                                objectName: "overflow_" + row.modelData.id
                                iconName: row.modelData.showInOverflow ? "menu" : "push_pin"
                                tip: row.modelData.overflowTip
                                Accessible.name: (row.modelData.showInOverflow ? "Show in AppBar " : "Move to overflow menu ")
                                                 + row.modelData.label
                                onClicked: prefs.toggleOverflow(row.index)
                            }
                        }
                    }
                }
            }
        }
    }

    Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: SolidTheme.outlineVariant }

    Label { text: "Menu Layout"; font.bold: true; font.pixelSize: 16; color: SolidTheme.onSurface }
    Label {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        color: SolidTheme.onSurfaceVariant
        text: "On narrow screens, choose where the main navigation items appear."
    }
    M3Switch {
        objectName: "bottomBarSwitch"
        text: "Show menu in bottom bar"
        checked: prefs.menuInBottomBar
        onToggled: prefs.menuInBottomBar = checked
    }
    Label {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: SolidTheme.onSurfaceVariant
        text: "When on, page buttons sit along the bottom edge. When off, page buttons sit in the menu drawer. The login and security key remain in the menu drawer."
    }

    Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: SolidTheme.outlineVariant }

    Label { text: "Window Size"; font.bold: true; font.pixelSize: 16; color: SolidTheme.onSurface }
    Label {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        color: SolidTheme.onSurfaceVariant
        text: "The size of the app window on the desktop, in pixels."
    }
    RowLayout {
        spacing: 12
        M3TextField {
            objectName: "widthField"
            Layout.preferredWidth: 140
            label: "Width"
            text: prefs.widthText
            errorText: prefs.widthError
            validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
            inputMethodHints: Qt.ImhDigitsOnly
            onTextEdited: prefs.widthText = text
        }
        M3TextField {
            objectName: "heightField"
            Layout.preferredWidth: 140
            label: "Height"
            text: prefs.heightText
            errorText: prefs.heightError
            validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
            inputMethodHints: Qt.ImhDigitsOnly
            onTextEdited: prefs.heightText = text
        }
    }
    M3Switch {
        objectName: "rememberSizeSwitch"
        text: "Remember the size between sessions"
        checked: prefs.remembering
        onToggled: prefs.remembering = checked
        MarkdownTip { text: prefs.rememberTip }
    }
}
