import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import QtQuick.Layouts
import Tessary.UiKit
import Tessary.App

// One history entry as a compact row; a click anywhere runs `clicked`. On narrow rows the figure
// cells move to a second line below the title, so that neither is cut.
T.ItemDelegate {
    id: row

    required property EventTileModel tileModel
    readonly property bool stacked: tileModel.figuresBelow(width)

    objectName: "event_" + tileModel.eventId
    width: ListView.view ? ListView.view.width : implicitWidth
    implicitWidth: leftPadding + rightPadding + content.implicitWidth
    implicitHeight: topPadding + bottomPadding + content.implicitHeight
    leftPadding: 16
    rightPadding: 20
    topPadding: 8
    bottomPadding: 8
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Accessible.name: tileModel.title
    Accessible.onPressAction: clicked()

    background: Rectangle {
        color: SolidTheme.onSurface
        opacity: row.down ? 0.12 : row.hovered || row.visualFocus ? 0.08 : 0
    }
    M3FocusRing {
        shown: row.visualFocus
        ringRadius: 8
        anchors.margins: 1
    }

    contentItem: GridLayout {
        id: content
        columns: row.stacked ? 2 : 3
        columnSpacing: 12
        rowSpacing: 2

        MaterialIcon {
            Layout.alignment: Qt.AlignTop
            Layout.rowSpan: row.stacked ? 2 : 1
            Layout.preferredHeight: titleLabel.implicitHeight
            name: row.tileModel.icon
            color: SolidTheme.primary
            size: 22
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Label {
                id: titleLabel
                Layout.fillWidth: true
                text: row.tileModel.title
                color: SolidTheme.onSurface
                elide: Text.ElideRight
                // On a narrow row the title may take two lines rather than lose its end.
                wrapMode: row.stacked ? Text.Wrap : Text.NoWrap
                maximumLineCount: row.stacked ? 2 : 1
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
        RowLayout {
            objectName: "figureCells"
            Layout.fillWidth: row.stacked
            Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
            spacing: 12
            Label {
                Layout.preferredWidth: row.stacked ? implicitWidth : Math.max(92, implicitWidth)
                horizontalAlignment: row.stacked ? Text.AlignLeft : Text.AlignRight
                visible: text !== ""
                text: row.tileModel.balanceCell
                font.pixelSize: 12
                color: SolidTheme.mutedText
            }
            Label {
                Layout.preferredWidth: row.stacked ? implicitWidth : Math.max(104, implicitWidth)
                visible: row.tileModel.hasValueCell
                horizontalAlignment: row.stacked ? Text.AlignLeft : Text.AlignRight
                text: row.tileModel.valueCell
                font.pixelSize: 12
                color: SolidTheme.mutedText
            }
            Item {
                visible: row.stacked
                Layout.fillWidth: true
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
}
