import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tessary.UiKit

// A month grid between 1 January 2000 and a year from now. `picked` hands over the local
// midnight of the chosen day; closing it any other way changes nothing.
Dialog {
    id: picker
    objectName: "datePicker"

    property date selected: new Date()
    property int shownYear
    property int shownMonth

    signal picked(date day)

    function openAt(day) {
        selected = day
        // A QDate arrives as UTC midnight.
        const month = range.openingMonth(day)
        shownYear = month.getUTCFullYear()
        shownMonth = month.getUTCMonth()
        open()
    }

    modal: true
    // The Material 3 scrim: the style's own dimming turns a dark window light grey.
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.32) }
    anchors.centerIn: parent
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Material.background: SolidTheme.surfaceContainerHigh
    Material.accent: SolidTheme.primary

    DatePickerRange {
        id: range
    }

    contentItem: ColumnLayout {
        spacing: 4
        RowLayout {
            Layout.fillWidth: true
            IconButton {
                objectName: "previousMonthButton"
                iconName: "chevron_left"
                enabled: range.hasMonthBefore(picker.shownYear, picker.shownMonth + 1)
                onClicked: {
                    if (picker.shownMonth === 0) { picker.shownMonth = 11; picker.shownYear-- }
                    else picker.shownMonth--
                }
            }
            Label {
                objectName: "monthTitle"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: Qt.locale("en_AU").standaloneMonthName(picker.shownMonth) + " " + picker.shownYear
                font.weight: Font.Medium
            }
            IconButton {
                objectName: "nextMonthButton"
                iconName: "chevron_right"
                enabled: range.hasMonthAfter(picker.shownYear, picker.shownMonth + 1)
                onClicked: {
                    if (picker.shownMonth === 11) { picker.shownMonth = 0; picker.shownYear++ }
                    else picker.shownMonth++
                }
            }
        }
        DayOfWeekRow {
            Layout.fillWidth: true
            locale: Qt.locale("en_AU")
        }
        MonthGrid {
            id: grid
            objectName: "monthGrid"
            Layout.fillWidth: true
            year: picker.shownYear
            month: picker.shownMonth
            locale: Qt.locale("en_AU")
            // Each cell's date is UTC midnight of its day: read it with the UTC getters.
            delegate: Label {
                required property var model
                readonly property int cellDay: model.date.getUTCDate()
                readonly property int cellMonth: model.date.getUTCMonth()
                readonly property int cellYear: model.date.getUTCFullYear()
                readonly property bool choosable: cellMonth === grid.month && range.selectable(model.date)
                readonly property bool isSelected: cellDay === picker.selected.getDate()
                                                   && cellMonth === picker.selected.getMonth()
                                                   && cellYear === picker.selected.getFullYear()
                objectName: "day_" + cellYear + "_" + (cellMonth + 1) + "_" + cellDay
                text: cellDay
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                opacity: choosable ? 1 : 0.3
                color: isSelected ? SolidTheme.onPrimary : SolidTheme.onSurface
                background: Rectangle {
                    radius: height / 2
                    color: SolidTheme.primary
                    visible: parent.isSelected
                }
            }
            // C++ reads the grid's UTC-midnight date as a QDate, which keeps the calendar day.
            onClicked: (day) => {
                if (!range.selectable(day))
                    return
                picker.picked(range.localMidnight(day))
                picker.close()
            }
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        Button {
            objectName: "datePickerCancel"
            text: "Cancel"
            flat: true
            onClicked: picker.close()
        }
    }
}
