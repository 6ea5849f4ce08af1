import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Shapes
import Tessary.UiKit
import Tessary.App

// One account's history as a popup; the edit and record pages open on top of it.
M3Dialog {
    id: popup
    objectName: "accountHistory"

    required property AccountHistoryModel model

    function _open(component, pageModel) {
        if (!pageModel)
            return
        const page = component.createObject(Overlay.overlay, { model: pageModel })
        const owner = popup.model
        // The page goes first, so that none of its bindings outlives its model; then the history
        // takes the keyboard back (Tab, Escape).
        page.closed.connect(() => {
            page.destroy()
            if (owner)
                owner.release(pageModel)
            if (popup.opened)
                popup.forceActiveFocus()
        })
        page.open()
    }

    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    title: popup.model.name
    maxWidth: 720
    leftPadding: 12
    rightPadding: 12

    header: RowLayout {
        visible: popup.model.present
        spacing: 4
        Label {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.topMargin: 24
            text: popup.title
            font.pixelSize: 24
            color: SolidTheme.onSurface
            elide: Text.ElideRight
        }
        IconButton {
            id: recordButton
            objectName: "historyRecordButton"
            Layout.topMargin: 18
            iconName: "post_add"
            color: SolidTheme.primary
            Accessible.name: recordTip.title
            onClicked: popup._open(recordPage, popup.model.recordModelFor(popup.model.accountId))
            MarkdownTip { id: recordTip; text: popup.model.recordTip }
        }
        IconButton {
            id: editButton
            objectName: "historyEditButton"
            Layout.topMargin: 18
            Layout.rightMargin: 16
            iconName: "edit"
            color: SolidTheme.primary
            Accessible.name: editTip.title
            onClicked: popup._open(accountPage, popup.model.accountModelFor(popup.model.accountId))
            MarkdownTip { id: editTip; text: popup.model.editTip }
        }
    }

    contentItem: Item {
        // From the entries: R records one, E edits the account.
        Keys.onPressed: (event) => {
            if (event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier))
                return
            if (event.key === Qt.Key_R)
                recordButton.clicked()
            else if (event.key === Qt.Key_E)
                editButton.clicked()
            else
                return
            event.accepted = true
        }
        implicitWidth: Math.min(680, popup.parent ? popup.parent.width - 72 : 680)
        implicitHeight: Math.min(560, popup.parent ? popup.parent.height - 200 : 560)

    ColumnLayout {
        anchors.fill: parent
        visible: popup.model.present
        spacing: 8
        TextEdit {
            objectName: "historySummary"
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            text: popup.model.summary
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font.family: "Roboto"
            font.pixelSize: 13
            color: SolidTheme.mutedText
            selectionColor: SolidTheme.primaryContainer
            selectedTextColor: SolidTheme.onPrimaryContainer
        }
        // The balance (a holding's value, and its price on the right) after every entry.
        Item {
            id: accountChart
            objectName: "accountChart"
            readonly property AccountChartModel chart: popup.model.chart
            Layout.fillWidth: true
            implicitHeight: 124
            visible: chart.hasData
            Accessible.role: Accessible.Chart
            Accessible.name: chart.name
            Accessible.description: chart.summary

            Item {
                id: accountPlot
                x: 56
                y: 6
                width: accountChart.width - x - (accountChart.chart.holding ? 56 : 8)
                height: accountChart.height - 26
                onWidthChanged: accountChart.chart.plotSize = Qt.size(width, height)
                onHeightChanged: accountChart.chart.plotSize = Qt.size(width, height)
                Component.onCompleted: accountChart.chart.plotSize = Qt.size(width, height)

                Repeater {
                    model: accountChart.chart.valueTicks
                    delegate: Item {
                        required property var modelData
                        anchors.fill: parent
                        Rectangle { y: modelData.pos; width: parent.width; height: 1; color: SolidTheme.outlineVariant }
                        Label {
                            x: -56
                            y: modelData.pos - height / 2
                            width: 50
                            horizontalAlignment: Text.AlignRight
                            text: modelData.label
                            font.pixelSize: 11
                            color: SolidTheme.mutedText
                        }
                    }
                }
                Repeater {
                    model: accountChart.chart.priceTicks
                    delegate: Item {
                        required property var modelData
                        anchors.fill: parent
                        Label {
                            x: parent.width + 6
                            y: modelData.pos - height / 2
                            text: modelData.label
                            font.pixelSize: 11
                            color: SolidTheme.tertiary
                        }
                    }
                }
                Shape {
                    anchors.fill: parent
                    asynchronous: true
                    visible: accountChart.chart.holding
                    ShapePath {
                        strokeWidth: 1.5
                        strokeColor: SolidTheme.tertiary
                        strokeStyle: ShapePath.DashLine
                        fillColor: "transparent"
                        PathMultiline { paths: accountChart.chart.priceLines }
                    }
                }
                Shape {
                    anchors.fill: parent
                    asynchronous: true
                    ShapePath {
                        strokeWidth: 2
                        strokeColor: SolidTheme.primary
                        fillColor: "transparent"
                        PathMultiline { paths: accountChart.chart.valueLines }
                    }
                }
                TapHandler {
                    objectName: "accountChartTap"
                    onTapped: (eventPoint) => {
                        const row = popup.model.tileIndexOf(accountChart.chart.entryAt(eventPoint.position.x))
                        if (row < 0)
                            return
                        entries.currentIndex = row
                        entries.positionViewAtIndex(row, ListView.Contain)
                    }
                }
            }
            Repeater {
                model: accountChart.chart.timeTicks
                delegate: Label {
                    required property var modelData
                    x: accountPlot.x + Math.max(0, Math.min(accountPlot.width - width, modelData.pos - width / 2))
                    y: accountPlot.y + accountPlot.height + 4
                    text: modelData.label
                    font.pixelSize: 11
                    color: SolidTheme.mutedText
                }
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: SolidTheme.outlineVariant
        }
        ListView {
            id: entries
            objectName: "historyEntries"
            currentIndex: -1
            highlightMoveDuration: 0
            highlight: Rectangle { color: SolidTheme.secondaryContainer; radius: 8 }
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: count > 0
            clip: true
            model: popup.model.tiles
            delegate: EventTile {
                required property var modelData
                tileModel: modelData
                onClicked: popup._open(eventPage, popup.model.editModelFor(modelData.accountId, modelData.eventId, popup.contentItem))
            }
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        }
        Label {
            objectName: "noHistory"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: popup.model.tiles.count === 0
            text: "No history yet."
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: SolidTheme.mutedText
        }
    }
    }

    buttons: M3Button {
        objectName: "historyCloseButton"
        kind: "text"
        text: "Close"
        onClicked: popup.close()
    }

    Component {
        id: recordPage
        RecordEvent {}
    }
    Component {
        id: accountPage
        AccountEdit {}
    }
    Component {
        id: eventPage
        EventEdit {}
    }
}
