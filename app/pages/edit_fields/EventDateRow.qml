import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tessary.UiKit

// A framed box with the label, the date ("5 Jul 2025") and a calendar icon; a click opens the picker.
Rectangle {
    id: row

    property string label: "Date"
    property string dateText
    property date date
    // Receives the local midnight of a picked day.
    signal picked(date day)

    implicitWidth: content.implicitWidth + 24
    implicitHeight: 56
    radius: 4
    color: "transparent"
    border.color: SolidTheme.outline

    function _pick() { picker.openAt(row.date) }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 0
        Label {
            text: row.label
            font.pixelSize: 11
            color: SolidTheme.mutedText
        }
        RowLayout {
            Label {
                objectName: "dateRowText"
                Layout.fillWidth: true
                text: row.dateText
            }
            MaterialIcon {
                name: "calendar_today"
                size: 18
                color: SolidTheme.mutedText
            }
        }
    }

    MouseArea {
        objectName: "dateRowArea"
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: row._pick()
    }

    SolidDatePicker {
        id: picker
        parent: Overlay.overlay
        onPicked: (day) => row.picked(day)
    }
}
