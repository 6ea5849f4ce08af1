import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessary.UiKit
import Tessary.App

// The totals of the listed open accounts.
Rectangle {
    id: bar

    required property AccountsScreenModel screenModel

    implicitHeight: 44
    color: SolidTheme.surfaceVariant

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 16
        Label {
            objectName: "countText"
            Layout.fillWidth: true
            text: bar.screenModel.countText
            color: SolidTheme.onSurfaceVariant
            elide: Text.ElideRight
        }
        // One group carrying the totals tip.
        Item {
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
