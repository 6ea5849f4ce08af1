import QtQuick
import QtQuick.Templates as T
import Tessary.UiKit

// A date in an outlined box of the text field's height and baseline, with a calendar icon. A click,
// Space or Enter opens the date picker; `picked` hands over the local midnight of the chosen day.
T.Control {
    id: control

    property string label: "Date"
    property string dateText
    property date date

    signal picked(date day)

    function openPicker() { picker.openAt(control.date) }

    implicitWidth: 150
    implicitHeight: 56
    leftPadding: 16
    rightPadding: 44
    font.pixelSize: 16
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    baselineOffset: contentItem.y + contentItem.baselineOffset

    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.description: dateText
    Accessible.onPressAction: openPicker()

    Keys.onSpacePressed: openPicker()
    Keys.onReturnPressed: openPicker()
    Keys.onEnterPressed: openPicker()

    contentItem: Text {
        objectName: "dateRowText"
        text: control.dateText
        font: control.font
        color: SolidTheme.onSurface
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: M3Outline {
        label: control.label
        floated: true
        font: control.font
        lineWidth: control.activeFocus ? 2 : 1
        color: control.activeFocus || picker.visible ? SolidTheme.primary
             : control.hovered ? SolidTheme.onSurface : SolidTheme.outline
        labelColor: control.activeFocus ? SolidTheme.primary : SolidTheme.onSurfaceVariant

        MaterialIcon {
            x: parent.width - width - 12
            anchors.verticalCenter: parent.verticalCenter
            name: "calendar_today"
            size: 20
            color: SolidTheme.onSurfaceVariant
        }
    }

    TapHandler {
        objectName: "dateRowArea"
        onTapped: {
            control.forceActiveFocus(Qt.MouseFocusReason)
            control.openPicker()
        }
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }

    SolidDatePicker {
        id: picker
        parent: T.Overlay.overlay
        onPicked: (day) => control.picked(day)
        onClosed: control.forceActiveFocus()
    }
}
