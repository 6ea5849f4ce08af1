import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessary.UiKit
import Tessary.App

// One account as a card laid out on a grid: icon beside the name (then "Closed"), the description
// below, the change column when there is room for it beside the names, the figures right-aligned,
// record and delete at the end. Every column but the names' has the width all tiles share, so the
// columns line up from tile to tile and the names take what is left.
Rectangle {
    id: tile

    required property AccountTileModel tileModel
    required property TileColumns columns
    signal historyRequested()
    signal recordRequested()
    signal deleteRequested()
    signal statementRequested()

    readonly property int changeWidth: columns.changeLabelWidth + 8 + columns.changeValueWidth
    // Everything in a row but the names and the change column, with the gaps between them.
    readonly property real fixedWidth: icon.width + content.spacing + content.spacing + columns.figuresWidth
                                       + content.spacing + buttons.width
    readonly property bool showsChange: tileModel.showsChange(content.width - fixedWidth,
                                                                     changeWidth + content.spacing, columns.nameWidth)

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
            id: icon
            Layout.alignment: Qt.AlignTop
            Layout.preferredHeight: nameLabel.implicitHeight
            name: tile.tileModel.icon
            size: 22
            color: tile.tileModel.closed ? SolidTheme.mutedText : SolidTheme.primary
        }

        ColumnLayout {
            objectName: "nameColumn"
            Layout.fillWidth: true
            // What is left after the other columns, whatever the texts' own widths.
            Layout.preferredWidth: 0
            Layout.alignment: Qt.AlignTop
            spacing: 2
            // The name at its own width (elided when short of room), "Closed" right after it, or
            // below it when both do not fit on one line.
            Flow {
                Layout.fillWidth: true
                spacing: 8
                Label {
                    id: nameLabel
                    objectName: "nameLabel"
                    width: Math.min(implicitWidth, parent.width)
                    text: tile.tileModel.name
                    font.pixelSize: 16
                    font.weight: Font.Medium
                    color: SolidTheme.onSurface
                    elide: Text.ElideRight
                }
                Label {
                    id: closedChip
                    objectName: "closedChip"
                    height: Math.max(implicitHeight, nameLabel.height)
                    verticalAlignment: Text.AlignVCenter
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
                objectName: "subtitleLabel"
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
            Layout.preferredWidth: tile.changeWidth
            visible: tile.showsChange
            columns: 2
            columnSpacing: 8
            rowSpacing: 4
            AccountStat {
                labelWidth: tile.columns.changeLabelWidth
                valueWidth: tile.columns.changeValueWidth
                label: tile.tileModel.changeLabel
                value: tile.tileModel.changeText
                valueColor: tile.tileModel.changeTone === "error" ? SolidTheme.error
                          : tile.tileModel.changeTone === "primary" ? SolidTheme.primary : SolidTheme.mutedText
                tip: tile.tileModel.changeTip
            }
            AccountStat {
                Layout.row: 1
                visible: tile.tileModel.monthlyText !== ""
                labelWidth: tile.columns.changeLabelWidth
                valueWidth: tile.columns.changeValueWidth
                label: tile.tileModel.monthlyLabel
                value: tile.tileModel.monthlyText
                valueColor: SolidTheme.primary
                tip: tile.tileModel.monthlyTip
            }
        }

        ColumnLayout {
            objectName: "figuresColumn"
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: tile.columns.figuresWidth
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

        // The tile's buttons, close together: they are round and pad themselves.
        Row {
            id: buttons
            objectName: "tileButtons"
            Layout.alignment: Qt.AlignVCenter
            spacing: 4
            IconButton {
                objectName: "recordButton"
                iconName: "post_add"
                color: SolidTheme.primary
                Accessible.name: recordTip.title
                onClicked: tile.recordRequested()
                MarkdownTip { id: recordTip; text: tile.tileModel.recordTip }
            }
            // Its place is kept on a shareholding's tile, so that the buttons line up from tile to tile.
            Item {
                width: statementButton.implicitWidth
                height: statementButton.implicitHeight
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
                iconName: "delete_outline"
                color: SolidTheme.mutedText
                Accessible.name: deleteTip.title
                onClicked: tile.deleteRequested()
                MarkdownTip { id: deleteTip; text: tile.tileModel.deleteTip }
            }
        }
    }
}
