import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessary.UiKit

// A Material 3 navigation bar along the bottom edge: one entry per page ({title, icon, tooltip}).
Rectangle {
    id: bar
    objectName: "bottomBar"

    property var pages: []
    property int selectedIndex: 0
    signal selected(int index)

    implicitHeight: 64
    color: SolidTheme.surface

    Rectangle {
        width: parent.width
        height: 1
        color: SolidTheme.outlineVariant
    }
    RowLayout {
        anchors.fill: parent
        spacing: 0
        Repeater {
            model: bar.pages
            delegate: ItemDelegate {
                id: entry
                required property var modelData
                required property int index
                readonly property bool isSelected: bar.selectedIndex === index
                objectName: "bottomEntry_" + index
                Layout.fillWidth: true
                Layout.fillHeight: true
                Accessible.name: modelData.title
                Accessible.onPressAction: clicked()
                Accessible.role: Accessible.PageTab
                Accessible.selected: isSelected
                focusPolicy: Qt.StrongFocus
                onClicked: bar.selected(index)
                background: Item {}
                contentItem: ColumnLayout {
                    spacing: 2
                    Rectangle {
                        Layout.alignment: Qt.AlignHCenter
                        Layout.preferredWidth: 56
                        Layout.preferredHeight: 28
                        radius: 14
                        color: entry.isSelected ? SolidTheme.secondaryContainer : "transparent"
                        MaterialIcon {
                            anchors.centerIn: parent
                            name: entry.modelData.icon
                            size: 22
                            color: entry.isSelected ? SolidTheme.primary : SolidTheme.onSurfaceVariant
                        }
                    }
                    Label {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: entry.modelData.title
                        font.pixelSize: 12
                        font.bold: entry.isSelected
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
