import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tessary.UiKit
import Tessary.App

// One account as a card: description left, the change column when wide enough, figures right,
// record and delete at the end.
Rectangle {
    id: tile

    required property AccountTileModel tileModel
    signal historyRequested()
    signal recordRequested()
    signal deleteRequested()

    readonly property bool showsChange: tileModel.showsChange(width - 14 - 4)

    objectName: "tile_" + tileModel.name
    implicitHeight: content.implicitHeight + 20
    radius: 12
    color: SolidTheme.surfaceContainerHigh
    border.color: SolidTheme.outlineVariant

    MouseArea {
        objectName: "tileArea"
        anchors.fill: parent
        onClicked: tile.historyRequested()
    }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 4
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        spacing: 12

        MaterialIcon {
            Layout.alignment: Qt.AlignTop
            name: tile.tileModel.icon
            color: tile.tileModel.closed ? SolidTheme.mutedText : SolidTheme.primary
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            RowLayout {
                Layout.fillWidth: true
                Label {
                    Layout.fillWidth: true
                    text: tile.tileModel.name
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
                Label {
                    visible: tile.tileModel.closed
                    text: "Closed"
                    font.pixelSize: 11
                    color: SolidTheme.mutedText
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

        ColumnLayout {
            objectName: "changeColumn"
            visible: tile.showsChange
            spacing: 4
            AccountStat {
                label: "Since 1 Jul"
                value: tile.tileModel.changeText
                valueColor: tile.tileModel.changeTone === "error" ? SolidTheme.error
                          : tile.tileModel.changeTone === "primary" ? SolidTheme.primary : SolidTheme.mutedText
                tip: tile.tileModel.changeTip
            }
            AccountStat {
                visible: tile.tileModel.monthlyText !== ""
                label: tile.tileModel.monthlyLabel
                value: tile.tileModel.monthlyText
                valueColor: SolidTheme.primary
                tip: tile.tileModel.monthlyTip
            }
        }

        ColumnLayout {
            spacing: 2
            Label {
                Layout.alignment: Qt.AlignRight
                text: tile.tileModel.holding
                font.weight: Font.DemiBold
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
            iconName: "post_add"
            color: SolidTheme.primary
            onClicked: tile.recordRequested()
            MarkdownTip { text: tile.tileModel.recordTip }
        }
        IconButton {
            objectName: "deleteButton"
            iconName: "delete_outline"
            color: SolidTheme.mutedText
            onClicked: tile.deleteRequested()
            MarkdownTip { text: tile.tileModel.deleteTip }
        }
    }
}
