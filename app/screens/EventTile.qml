import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessary.UiKit
import Tessary.App

// One history entry as a compact row; a click anywhere runs `clicked`.
ItemDelegate {
    id: row

    required property EventTileModel tileModel

    objectName: "event_" + tileModel.eventId
    width: ListView.view ? ListView.view.width : implicitWidth
    topPadding: 6
    bottomPadding: 6
    rightPadding: 20

    contentItem: RowLayout {
        spacing: 12
        MaterialIcon {
            name: row.tileModel.icon
            color: SolidTheme.primary
            size: 22
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Label {
                Layout.fillWidth: true
                text: row.tileModel.title
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Label {
                Layout.fillWidth: true
                visible: text !== ""
                text: row.tileModel.subtitle
                font.pixelSize: 12
                color: SolidTheme.mutedText
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        // Figures are never cut: the columns grow for long amounts and the description gives way.
        Label {
            Layout.preferredWidth: Math.max(92, implicitWidth)
            horizontalAlignment: Text.AlignRight
            text: row.tileModel.balanceCell
            font.pixelSize: 12
            color: SolidTheme.mutedText
        }
        Label {
            Layout.preferredWidth: Math.max(104, implicitWidth)
            visible: row.tileModel.hasValueCell
            horizontalAlignment: Text.AlignRight
            text: row.tileModel.valueCell
            font.pixelSize: 12
            color: SolidTheme.mutedText
        }
        Label {
            Layout.preferredWidth: 76
            horizontalAlignment: Text.AlignRight
            text: row.tileModel.dateCell
            font.pixelSize: 12
            color: SolidTheme.mutedText
        }
    }
}
