import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessary.UiKit

// A Material 3 navigation rail: one entry per page ({title, icon, tooltip}), the selected one on a
// tinted pill; it scrolls when the window is shorter than the entries.
ScrollView {
    id: rail
    objectName: "navigationRail"

    property var pages: []
    property int selectedIndex: 0
    signal selected(int index)

    implicitWidth: 88
    contentWidth: availableWidth
    clip: true

    ColumnLayout {
        width: rail.availableWidth
        spacing: 4
        Item { Layout.preferredHeight: 8 }
        Repeater {
            model: rail.pages
            delegate: ItemDelegate {
                id: entry
                required property var modelData
                required property int index
                readonly property bool isSelected: rail.selectedIndex === index
                objectName: "railEntry_" + index
                Layout.fillWidth: true
                Layout.preferredHeight: 64
                Accessible.name: modelData.title
                Accessible.onPressAction: clicked()
                Accessible.role: Accessible.PageTab
                Accessible.selected: isSelected
                focusPolicy: Qt.StrongFocus
                onClicked: rail.selected(index)
                background: Item {}
                contentItem: ColumnLayout {
                    spacing: 2
                    Rectangle {
                        Layout.alignment: Qt.AlignHCenter
                        Layout.preferredWidth: 56
                        Layout.preferredHeight: 32
                        radius: 16
                        color: entry.isSelected ? SolidTheme.secondaryContainer
                                                : entry.hovered ? SolidTheme.surfaceVariant : "transparent"
                        MaterialIcon {
                            anchors.centerIn: parent
                            name: entry.modelData.icon
                            size: 24
                            color: entry.isSelected ? SolidTheme.primary : SolidTheme.onSurfaceVariant
                        }
                    }
                    Label {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: entry.modelData.title
                        font.pixelSize: 11
                        font.bold: entry.isSelected
                        maximumLineCount: 2
                        wrapMode: Text.Wrap
                        elide: Text.ElideRight
                        color: entry.isSelected ? SolidTheme.primary : SolidTheme.onSurfaceVariant
                    }
                }
                M3FocusRing { shown: entry.visualFocus }
                MarkdownTip { text: entry.modelData.tooltip }
            }
        }
    }
}
