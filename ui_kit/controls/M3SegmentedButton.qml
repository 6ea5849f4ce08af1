import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Tessary.UiKit

// A Material 3 segmented button with one choice: a row of outlined segments, the chosen one
// filled with the secondary container and ticked. `model` lists the labels.
Item {
    id: root

    property var model: []
    property int currentIndex: 0
    signal activated(int index)

    implicitWidth: row.implicitWidth
    implicitHeight: 40

    Rectangle {
        anchors.fill: row
        z: 1
        radius: 20
        color: "transparent"
        border.width: 1
        border.color: SolidTheme.outline
    }

    RowLayout {
        id: row
        anchors.fill: parent
        spacing: 0

        Repeater {
            model: root.model
            delegate: T.Button {
                id: segment
                required property int index
                required property string modelData
                readonly property bool chosen: index === root.currentIndex

                objectName: root.objectName + "_" + modelData
                Layout.fillWidth: true
                Layout.fillHeight: true
                checkable: true
                checked: chosen
                focusPolicy: Qt.StrongFocus
                hoverEnabled: true
                leftPadding: 12
                rightPadding: 12
                font.pixelSize: 14
                font.weight: Font.Medium
                // The style's button font is upper-case; ours keeps the label as written.
                font.capitalization: Font.MixedCase
                Accessible.name: modelData
                Accessible.role: Accessible.RadioButton
                Accessible.checkable: true
                Accessible.checked: chosen
                Accessible.onPressAction: if (enabled) clicked()
                Accessible.onToggleAction: if (enabled) clicked()
                opacity: enabled ? 1 : 0.38

                onClicked: {
                    if (!chosen)
                        root.activated(index)
                    checked = Qt.binding(() => segment.chosen)
                }

                contentItem: Row {
                    spacing: 8
                    MaterialIcon {
                        visible: segment.chosen
                        anchors.verticalCenter: parent.verticalCenter
                        name: "check"
                        size: 18
                        color: SolidTheme.onSecondaryContainer
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: segment.modelData
                        font: segment.font
                        color: segment.chosen ? SolidTheme.onSecondaryContainer : SolidTheme.onSurface
                    }
                }

                background: Item {
                    implicitHeight: 40
                    readonly property bool first: segment.index === 0
                    readonly property bool last: segment.index === root.model.length - 1
                    readonly property color fill: segment.chosen ? SolidTheme.secondaryContainer : "transparent"
                    // Outer ends round, inner edges square: a round fill with its inner half squared.
                    Rectangle {
                        anchors.fill: parent
                        radius: parent.first || parent.last ? 20 : 0
                        color: parent.fill
                    }
                    Rectangle {
                        visible: parent.first !== parent.last && (parent.first || parent.last)
                        x: parent.first ? parent.width / 2 : 0
                        width: parent.width / 2
                        height: parent.height
                        color: parent.fill
                    }
                    Rectangle {
                        visible: !parent.first
                        width: 1
                        height: parent.height
                        color: SolidTheme.outline
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: parent.first || parent.last ? 20 : 0
                        color: SolidTheme.onSurface
                        opacity: segment.down ? 0.12 : segment.hovered ? 0.08 : 0
                    }
                }

                M3FocusRing {
                    shown: segment.visualFocus
                    ringRadius: 20
                }
            }
        }
    }
}
