import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessary.UiKit

// A month grid between 1 January 2000 and a year from now, with a year selector and keyboard use
// (arrows move by a day or a week, Page Up/Down by a month, Enter or Space picks). `picked` hands
// over the local midnight of the chosen day; closing it any other way changes nothing.
M3Dialog {
    id: picker
    objectName: "datePicker"

    property date selected: new Date()
    property int shownYear
    property int shownMonth
    // The day the keyboard is on, as the grid's UTC midnight.
    property date focusDay: new Date()
    property bool choosingYear: false
    property bool keyed: false

    signal picked(date day)

    function openAt(day) {
        selected = day
        // A QDate arrives as UTC midnight.
        const month = range.openingMonth(day)
        shownYear = month.getUTCFullYear()
        shownMonth = month.getUTCMonth()
        focusDay = range.clamped(new Date(Date.UTC(day.getFullYear(), day.getMonth(), day.getDate())))
        if (focusDay.getUTCMonth() !== shownMonth || focusDay.getUTCFullYear() !== shownYear)
            focusDay = month
        choosingYear = false
        keyed = false
        open()
    }
    function moveTo(day) {
        focusDay = day
        shownYear = day.getUTCFullYear()
        shownMonth = day.getUTCMonth()
    }
    function pick(day) {
        if (!range.selectable(day))
            return
        picked(range.localMidnight(day))
        close()
    }
    function showMonth(year, month) {
        shownYear = year
        shownMonth = month
        focusDay = range.clamped(new Date(Date.UTC(year, month, 1)))
    }

    leftPadding: 12
    rightPadding: 12
    topPadding: 16
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onOpened: grid.forceActiveFocus()

    DatePickerRange {
        id: range
    }

    contentItem: ColumnLayout {
        spacing: 4
        RowLayout {
            Layout.fillWidth: true
            M3Button {
                objectName: "monthTitle"
                kind: "text"
                text: Qt.locale("en_AU").standaloneMonthName(picker.shownMonth) + " " + picker.shownYear
                iconName: picker.choosingYear ? "arrow_drop_up" : "arrow_drop_down"
                iconAfterText: true
                contentColor: SolidTheme.onSurfaceVariant
                Accessible.name: text + (picker.choosingYear ? ", choose a day" : ", choose a year")
                onClicked: {
                    picker.choosingYear = !picker.choosingYear
                    if (picker.choosingYear)
                        years.forceActiveFocus()
                    else
                        grid.forceActiveFocus()
                }
            }
            Item { Layout.fillWidth: true }
            IconButton {
                objectName: "previousMonthButton"
                visible: !picker.choosingYear
                iconName: "chevron_left"
                tip: "Previous month"
                enabled: range.hasMonthBefore(picker.shownYear, picker.shownMonth + 1)
                onClicked: picker.shownMonth === 0 ? picker.showMonth(picker.shownYear - 1, 11)
                                                   : picker.showMonth(picker.shownYear, picker.shownMonth - 1)
            }
            IconButton {
                objectName: "nextMonthButton"
                visible: !picker.choosingYear
                iconName: "chevron_right"
                tip: "Next month"
                enabled: range.hasMonthAfter(picker.shownYear, picker.shownMonth + 1)
                onClicked: picker.shownMonth === 11 ? picker.showMonth(picker.shownYear + 1, 0)
                                                    : picker.showMonth(picker.shownYear, picker.shownMonth + 1)
            }
        }

        DayOfWeekRow {
            Layout.preferredWidth: 280
            Layout.alignment: Qt.AlignHCenter
            visible: !picker.choosingYear
            locale: Qt.locale("en_AU")
            spacing: 0
            padding: 0
            delegate: Text {
                text: shortName.charAt(0)
                font.pixelSize: 14
                color: SolidTheme.onSurface
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }

        MonthGrid {
            id: grid
            objectName: "monthGrid"
            Layout.preferredWidth: 280
            Layout.preferredHeight: 240
            Layout.alignment: Qt.AlignHCenter
            visible: !picker.choosingYear
            spacing: 0
            padding: 0
            year: picker.shownYear
            month: picker.shownMonth
            locale: Qt.locale("en_AU")
            activeFocusOnTab: true
            Accessible.role: Accessible.Table
            Accessible.name: Qt.locale("en_AU").standaloneMonthName(picker.shownMonth) + " " + picker.shownYear

            Keys.onPressed: (event) => {
                const moves = {}
                moves[Qt.Key_Left] = () => range.movedDays(picker.focusDay, -1)
                moves[Qt.Key_Right] = () => range.movedDays(picker.focusDay, 1)
                moves[Qt.Key_Up] = () => range.movedDays(picker.focusDay, -7)
                moves[Qt.Key_Down] = () => range.movedDays(picker.focusDay, 7)
                moves[Qt.Key_PageUp] = () => range.movedMonths(picker.focusDay, -1)
                moves[Qt.Key_PageDown] = () => range.movedMonths(picker.focusDay, 1)
                if (moves[event.key] !== undefined) {
                    picker.keyed = true
                    picker.moveTo(moves[event.key]())
                    event.accepted = true
                } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
                    picker.pick(picker.focusDay)
                    event.accepted = true
                }
            }

            // Each cell's date is UTC midnight of its day: read it with the UTC getters.
            delegate: Item {
                id: cell
                required property var model
                readonly property int cellDay: model.date.getUTCDate()
                readonly property int cellMonth: model.date.getUTCMonth()
                readonly property int cellYear: model.date.getUTCFullYear()
                readonly property bool choosable: cellMonth === grid.month && range.selectable(model.date)
                readonly property bool isSelected: cellDay === picker.selected.getDate()
                                                   && cellMonth === picker.selected.getMonth()
                                                   && cellYear === picker.selected.getFullYear()
                readonly property bool isFocused: cellDay === picker.focusDay.getUTCDate()
                                                  && cellMonth === picker.focusDay.getUTCMonth()
                                                  && cellYear === picker.focusDay.getUTCFullYear()
                readonly property bool isToday: model.today
                objectName: "day_" + cellYear + "_" + (cellMonth + 1) + "_" + cellDay
                implicitWidth: 40
                implicitHeight: 40
                // Days of the months around are left blank (kept in place for the grid's layout).
                opacity: cellMonth === grid.month ? 1 : 0

                Rectangle {
                    anchors.centerIn: parent
                    width: 40
                    height: 40
                    radius: 20
                    color: cell.isSelected ? SolidTheme.primary : "transparent"
                    border.width: cell.isToday && !cell.isSelected ? 1 : 0
                    border.color: SolidTheme.primary
                    Rectangle {
                        anchors.fill: parent
                        radius: 20
                        color: SolidTheme.onSurface
                        opacity: hover.hovered && cell.choosable ? 0.08 : 0
                    }
                }
                M3FocusRing {
                    ringRadius: 22
                    shown: cell.isFocused && grid.activeFocus && (grid.visualFocus || picker.keyed)
                }
                Text {
                    anchors.centerIn: parent
                    text: cell.cellDay
                    font.pixelSize: 14
                    opacity: cell.choosable ? 1 : 0.38
                    color: cell.isSelected ? SolidTheme.onPrimary
                         : cell.isToday ? SolidTheme.primary : SolidTheme.onSurface
                }
                HoverHandler {
                    id: hover
                }
            }
            // C++ reads the grid's UTC-midnight date as a QDate, which keeps the calendar day.
            onClicked: (day) => {
                if (day.getUTCMonth() === grid.month)
                    picker.pick(day)
            }
        }

        GridView {
            id: years
            objectName: "yearGrid"
            Layout.preferredWidth: 288
            Layout.preferredHeight: 272
            Layout.alignment: Qt.AlignHCenter
            visible: picker.choosingYear
            clip: true
            model: range.years()
            cellWidth: 96
            cellHeight: 52
            keyNavigationEnabled: true
            activeFocusOnTab: picker.choosingYear
            currentIndex: Math.max(0, picker.shownYear - range.first.getUTCFullYear())
            onHeightChanged: if (visible) Qt.callLater(() => positionViewAtIndex(currentIndex, GridView.Center))
            Keys.onReturnPressed: choose(currentIndex + range.first.getUTCFullYear())
            Keys.onEnterPressed: choose(currentIndex + range.first.getUTCFullYear())
            Keys.onSpacePressed: choose(currentIndex + range.first.getUTCFullYear())
            ScrollIndicator.vertical: ScrollIndicator {}

            function choose(year) {
                picker.moveTo(range.inYear(picker.focusDay, year))
                picker.choosingYear = false
                grid.forceActiveFocus()
            }

            delegate: Item {
                id: yearCell
                required property int modelData
                required property int index
                readonly property bool isShown: modelData === picker.shownYear
                objectName: "year_" + modelData
                width: 96
                height: 52
                Rectangle {
                    anchors.centerIn: parent
                    width: 72
                    height: 36
                    radius: 18
                    color: yearCell.isShown ? SolidTheme.primary : "transparent"
                    M3FocusRing {
                        shown: years.activeFocus && years.currentIndex === yearCell.index
                    }
                }
                Text {
                    anchors.centerIn: parent
                    text: yearCell.modelData
                    font.pixelSize: 16
                    color: yearCell.isShown ? SolidTheme.onPrimary : SolidTheme.onSurfaceVariant
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: years.choose(yearCell.modelData)
                }
            }
        }
    }

    buttons: M3Button {
        objectName: "datePickerCancel"
        kind: "text"
        text: "Cancel"
        onClicked: picker.close()
    }
}
