import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessary.UiKit
import Tessary.App

// The totals of the listed open accounts. When the count and the totals do not fit one line, the
// totals go to a second line: the count (with its "awaiting" part) is never cut.
Rectangle {
    id: bar

    required property AccountsScreenModel screenModel
    readonly property bool oneLine: width - 32 >= count.implicitWidth + 16 + totalsGroup.implicitWidth

    implicitHeight: grid.implicitHeight + 20
    color: SolidTheme.surfaceContainerHighest

    GridLayout {
        id: grid
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        columns: bar.oneLine ? 2 : 1
        columnSpacing: 16
        rowSpacing: 4
        Label {
            id: count
            objectName: "countText"
            Layout.fillWidth: true
            text: bar.screenModel.countText
            color: SolidTheme.onSurfaceVariant
            wrapMode: Text.Wrap
        }
        // One group carrying the totals tip.
        Item {
            id: totalsGroup
            Layout.alignment: Qt.AlignRight
            implicitWidth: totals.implicitWidth
            implicitHeight: totals.implicitHeight
            RowLayout {
                id: totals
                anchors.fill: parent
                spacing: 16
                Label {
                    objectName: "monthlyText"
                    visible: text !== ""
                    text: bar.screenModel.monthlyText
                    color: SolidTheme.onSurfaceVariant
                }
                Label {
                    objectName: "fyText"
                    text: bar.screenModel.fyText
                    color: SolidTheme.onSurfaceVariant
                }
                Label {
                    objectName: "totalText"
                    text: bar.screenModel.totalText
                    font.weight: Font.DemiBold
                    color: SolidTheme.primary
                }
            }
            MarkdownTip {
                text: bar.screenModel.totalsTip
            }
        }
    }
}
