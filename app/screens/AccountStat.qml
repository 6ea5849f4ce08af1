import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessary.UiKit

// A small muted label followed by its value; the whole row carries the tip.
Item {
    id: stat

    property string label
    property string value
    property color valueColor: SolidTheme.onSurface
    property string tip

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    RowLayout {
        id: row
        anchors.fill: parent
        spacing: 6
        Label {
            text: stat.label
            font.pixelSize: 11
            color: SolidTheme.mutedText
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignRight
            text: stat.value
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: stat.valueColor
        }
    }
    MarkdownTip {
        text: stat.tip
    }
}
