import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessary.UiKit
import Tessary.App

// One account as a card laid out on a grid: icon beside the name (then "Closed"), the description
// below, the change column when wide enough, the figures right-aligned in a column of fixed width
// so that they line up from tile to tile, record and delete at the end.
Rectangle {
    id: tile

    required property AccountTileModel tileModel
    signal historyRequested()
    signal recordRequested()
    signal deleteRequested()
    signal statementRequested()

    // Column widths shared by every tile; a longer figure widens its own column rather than being cut.
    readonly property int changeLabelWidth: 84
    readonly property int changeValueWidth: 120
    readonly property int figuresWidth: 176
    readonly property bool showsChange: tileModel.showsChange(width - 14 - 4)

    objectName: "tile_" + tileModel.name
    implicitHeight: content.implicitHeight + 24
    radius: 12
    color: SolidTheme.surfaceContainerHigh
    border.color: SolidTheme.outlineVariant

    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: tileModel.name
    Accessible.description: "Enter opens its history, R records an entry, Delete deletes it."
    Accessible.onPressAction: tile.historyRequested()
    // The keys of the tile and of the buttons on it.
    Keys.onPressed: (event) => {
        if (event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier))
            return
        if (event.key === Qt.Key_R)
            tile.recordRequested()
        else if (event.key === Qt.Key_Delete)
            tile.deleteRequested()
        else if (tile.activeFocus && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                                      || event.key === Qt.Key_Space))
            tile.historyRequested()
        else
            return
        event.accepted = true
    }

    MouseArea {
        id: tileArea
        objectName: "tileArea"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.historyRequested()
    }
    // The state layer: a veil on hover and press.
    Rectangle {
        anchors.fill: parent
        radius: tile.radius
        color: SolidTheme.onSurface
        opacity: tileArea.pressed ? 0.12 : tileArea.containsMouse ? 0.08 : 0
    }
    M3FocusRing {
        shown: tile.activeFocus
        ringRadius: tile.radius + 3
    }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 4
        anchors.topMargin: 12
        anchors.bottomMargin: 12
        spacing: 12

        // As tall as the name's line, so that the icon sits beside the name on tiles of any height.
        MaterialIcon {
            Layout.alignment: Qt.AlignTop
            Layout.preferredHeight: nameLabel.implicitHeight
            name: tile.tileModel.icon
            size: 22
            color: tile.tileModel.closed ? SolidTheme.mutedText : SolidTheme.primary
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 2
            // The name at its own width (elided when short of room), "Closed" right after it.
            Item {
                Layout.fillWidth: true
                implicitHeight: nameLabel.implicitHeight
                Label {
                    id: nameLabel
                    width: Math.min(implicitWidth, parent.width - (closedChip.visible ? closedChip.implicitWidth + 8 : 0))
                    text: tile.tileModel.name
                    font.pixelSize: 16
                    font.weight: Font.Medium
                    color: SolidTheme.onSurface
                    elide: Text.ElideRight
                }
                Label {
                    id: closedChip
                    objectName: "closedChip"
                    x: nameLabel.width + 8
                    anchors.verticalCenter: nameLabel.verticalCenter
                    visible: tile.tileModel.closed
                    text: "Closed"
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    color: SolidTheme.onSurfaceVariant
                    leftPadding: 8
                    rightPadding: 8
                    topPadding: 2
                    bottomPadding: 2
                    background: Rectangle {
                        radius: 8
                        color: "transparent"
                        border.color: SolidTheme.outline
                    }
                }
            }
            // A change of this account kept here after its save failed.
            RowLayout {
                objectName: "notSavedMark"
                visible: tile.tileModel.notSavedText !== ""
                spacing: 4
                MaterialIcon { name: "cloud_off"; size: 14; color: SolidTheme.error }
                Label {
                    text: tile.tileModel.notSavedText
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    color: SolidTheme.error
                }
            }
            Label {
                Layout.fillWidth: true
                text: tile.tileModel.subtitle
                font.pixelSize: 12
                color: SolidTheme.mutedText
                elide: Text.ElideRight
            }
            Label {
                visible: text !== ""
                text: tile.tileModel.latest
                font.pixelSize: 12
                color: SolidTheme.mutedText
                MarkdownTip { text: tile.tileModel.latestTip }
            }
            Label {
                Layout.fillWidth: true
                visible: text !== ""
                text: tile.tileModel.note
                font.pixelSize: 12
                color: SolidTheme.mutedText
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }

        GridLayout {
            objectName: "changeColumn"
            Layout.alignment: Qt.AlignTop
            visible: tile.showsChange
            columns: 2
            columnSpacing: 8
            rowSpacing: 4
            AccountStat {
                labelWidth: tile.changeLabelWidth
                valueWidth: tile.changeValueWidth
                label: "Since 1 Jul"
                value: tile.tileModel.changeText
                valueColor: tile.tileModel.changeTone === "error" ? SolidTheme.error
                          : tile.tileModel.changeTone === "primary" ? SolidTheme.primary : SolidTheme.mutedText
                tip: tile.tileModel.changeTip
            }
            AccountStat {
                Layout.row: 1
                visible: tile.tileModel.monthlyText !== ""
                labelWidth: tile.changeLabelWidth
                valueWidth: tile.changeValueWidth
                label: tile.tileModel.monthlyLabel
                value: tile.tileModel.monthlyText
                valueColor: SolidTheme.primary
                tip: tile.tileModel.monthlyTip
            }
        }

        ColumnLayout {
            objectName: "figuresColumn"
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: Math.max(tile.figuresWidth, implicitWidth)
            spacing: 2
            Label {
                Layout.alignment: Qt.AlignRight
                text: tile.tileModel.holding
                font.pixelSize: 16
                font.weight: Font.Medium
                color: SolidTheme.primary
            }
            Label {
                Layout.alignment: Qt.AlignRight
                visible: text !== ""
                text: tile.tileModel.audText
                font.pixelSize: 12
                color: SolidTheme.mutedText
                MarkdownTip { text: tile.tileModel.audTip }
            }
            Label {
                Layout.alignment: Qt.AlignRight
                visible: text !== ""
                text: tile.tileModel.secondLine
                font.pixelSize: 12
                color: SolidTheme.mutedText
            }
            Label {
                Layout.alignment: Qt.AlignRight
                text: tile.tileModel.fyText
                font.pixelSize: 12
                color: SolidTheme.mutedText
                MarkdownTip { text: tile.tileModel.fyTip }
            }
        }

        IconButton {
            objectName: "recordButton"
            Layout.alignment: Qt.AlignVCenter
            iconName: "post_add"
            color: SolidTheme.primary
            Accessible.name: recordTip.title
            onClicked: tile.recordRequested()
            MarkdownTip { id: recordTip; text: tile.tileModel.recordTip }
        }
        // Its place is kept on a shareholding's tile, so that the buttons line up from tile to tile.
        Item {
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: statementButton.implicitWidth
            implicitHeight: statementButton.implicitHeight
            IconButton {
                id: statementButton
                objectName: "statementButton"
                visible: tile.tileModel.takesStatements
                iconName: "upload"
                color: SolidTheme.primary
                Accessible.name: statementTip.title
                onClicked: tile.statementRequested()
                MarkdownTip { id: statementTip; text: tile.tileModel.statementTip }
            }
        }
        IconButton {
            objectName: "deleteButton"
            Layout.alignment: Qt.AlignVCenter
            iconName: "delete_outline"
            color: SolidTheme.mutedText
            Accessible.name: deleteTip.title
            onClicked: tile.deleteRequested()
            MarkdownTip { id: deleteTip; text: tile.tileModel.deleteTip }
        }
    }
}
