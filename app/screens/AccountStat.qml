import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessary.UiKit

// A small muted label followed by its right-aligned value, each in a column of fixed width so that
// the rows line up; the whole row carries the tip.
Item {
    id: stat

    property string label
    property string value
    property color valueColor: SolidTheme.onSurface
    property string tip
    property int labelWidth: 84
    property int valueWidth: 120

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    RowLayout {
        id: row
        anchors.fill: parent
        spacing: 8
        Label {
            Layout.preferredWidth: Math.max(stat.labelWidth, implicitWidth)
            text: stat.label
            font.pixelSize: 12
            color: SolidTheme.mutedText
        }
        Label {
            Layout.preferredWidth: Math.max(stat.valueWidth, implicitWidth)
            horizontalAlignment: Text.AlignRight
            text: stat.value
            font.pixelSize: 14
            font.weight: Font.Medium
            color: stat.valueColor
        }
    }
    MarkdownTip {
        text: stat.tip
    }
}
