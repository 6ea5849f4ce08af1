import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Shapes
import Tessary.UiKit
import Tessary.App

// The portfolio's total over time and the income of each financial year. Every shape, label and
// text comes from the model; this file only places and colours them.
Item {
    id: screen
    objectName: "chartsScreen"

    required property ChartsScreenModel screenModel

    Component.onCompleted: screenModel.active = true
    Component.onDestruction: if (screenModel) screenModel.active = false

    function typeColor(index, shade) {
        return ChartPalette.band(index, shade, SolidTheme.dark)
    }

    StartupOverlay {
        anchors.fill: parent
        visible: screen.screenModel.busy
        phase: screen.screenModel.phase
    }

    Label {
        objectName: "chartsEmptyMessage"
        anchors.fill: parent
        anchors.margins: 24
        visible: !screen.screenModel.busy && !screen.screenModel.computing && !screen.screenModel.hasData
        text: screen.screenModel.emptyMessage
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        color: SolidTheme.mutedText
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        visible: !screen.screenModel.busy && screen.screenModel.hasData
        contentWidth: width
        contentHeight: column.implicitHeight + 24
        clip: true
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        ColumnLayout {
            id: column
            x: 12
            y: 12
            width: scroller.width - 32
            spacing: 12

            Flow {
                Layout.fillWidth: true
                spacing: 8
                M3ComboBox {
                    objectName: "chartsPeriod"
                    label: "Period"
                    width: 230
                    model: screen.screenModel.periodOptions
                    currentIndex: screen.screenModel.period
                    onActivated: index => screen.screenModel.period = index
                }
                M3ComboBox {
                    objectName: "chartsLayout"
                    label: "Accounts"
                    width: 190
                    model: screen.screenModel.layoutOptions
                    currentIndex: screen.screenModel.stacked ? 0 : 1
                    onActivated: index => screen.screenModel.stacked = index === 0
                }
                MaterialIcon {
                    height: 56
                    name: "help_outline"
                    color: SolidTheme.mutedText
                    MarkdownTip { text: screen.screenModel.helpTip }
                }
            }

            Label {
                objectName: "totalSummary"
                Layout.fillWidth: true
                text: screen.screenModel.totalSummary
                wrapMode: Text.Wrap
                font.pixelSize: 16
                color: SolidTheme.onSurface
            }

            // The total's plot: value labels on the left, dates below.
            Item {
                id: totalChart
                objectName: "totalChart"
                Layout.fillWidth: true
                implicitHeight: Math.max(200, Math.min(340, scroller.height * 0.45))
                activeFocusOnTab: true
                Accessible.role: Accessible.Chart
                Accessible.name: screen.screenModel.totalName
                Accessible.description: screen.screenModel.focusVisible ? screen.screenModel.focusText
                                                                       : screen.screenModel.totalSummary
                Keys.onLeftPressed: screen.screenModel.moveFocus(-1)
                Keys.onRightPressed: screen.screenModel.moveFocus(1)
                Keys.onPressed: event => {
                    if (event.key === Qt.Key_Home) { screen.screenModel.moveFocus(-1e9); event.accepted = true }
                    else if (event.key === Qt.Key_End) { screen.screenModel.moveFocus(1e9); event.accepted = true }
                }
                onActiveFocusChanged: if (!activeFocus) screen.screenModel.clearFocus()

                readonly property int axisWidth: 64
                readonly property int axisHeight: 22

                Item {
                    id: plot
                    x: totalChart.axisWidth
                    width: totalChart.width - totalChart.axisWidth - 8
                    height: totalChart.height - totalChart.axisHeight
                    onWidthChanged: screen.screenModel.plotSize = Qt.size(width, height)
                    onHeightChanged: screen.screenModel.plotSize = Qt.size(width, height)
                    Component.onCompleted: screen.screenModel.plotSize = Qt.size(width, height)

                    Repeater {
                        model: screen.screenModel.valueTicks
                        delegate: Item {
                            required property var modelData
                            anchors.fill: parent
                            Rectangle {
                                y: modelData.pos
                                width: parent.width
                                height: 1
                                color: SolidTheme.outlineVariant
                            }
                            Label {
                                x: -totalChart.axisWidth
                                y: modelData.pos - height / 2
                                width: totalChart.axisWidth - 6
                                horizontalAlignment: Text.AlignRight
                                text: modelData.label
                                font.pixelSize: 12
                                color: SolidTheme.mutedText
                            }
                        }
                    }

                    Repeater {
                        model: screen.screenModel.accountShapes
                        delegate: Shape {
                            required property var modelData
                            anchors.fill: parent
                            asynchronous: true
                            ShapePath {
                                strokeWidth: modelData.filled ? -1 : 1.5
                                strokeColor: modelData.filled ? "transparent"
                                                              : screen.typeColor(modelData.color, modelData.shade)
                                fillColor: modelData.filled ? screen.typeColor(modelData.color, modelData.shade)
                                                            : "transparent"
                                PathMultiline { paths: modelData.paths }
                            }
                        }
                    }

                    Shape {
                        objectName: "totalLine"
                        anchors.fill: parent
                        asynchronous: true
                        ShapePath {
                            strokeWidth: 2.5
                            strokeColor: SolidTheme.onSurface
                            fillColor: "transparent"
                            PathMultiline { paths: screen.screenModel.totalLines }
                        }
                    }

                    Rectangle {
                        objectName: "totalFocusMarker"
                        visible: screen.screenModel.focusVisible
                        x: screen.screenModel.focusPoint.x - width / 2
                        y: screen.screenModel.focusPoint.y - height / 2
                        width: 12
                        height: 12
                        radius: 6
                        color: SolidTheme.primary
                        border.color: SolidTheme.surface
                        border.width: 2
                    }
                    Rectangle {
                        visible: screen.screenModel.focusVisible
                        x: screen.screenModel.focusPoint.x
                        width: 1
                        height: plot.height
                        color: SolidTheme.outline
                    }

                    HoverHandler {
                        id: hover
                        onHoveredChanged: if (!hovered && !totalChart.activeFocus) screen.screenModel.clearFocus()
                        onPointChanged: if (hovered) screen.screenModel.focusAt(point.position.x)
                    }
                    TapHandler {
                        onTapped: (eventPoint) => {
                            totalChart.forceActiveFocus()
                            screen.screenModel.focusAt(eventPoint.position.x)
                        }
                    }
                    M3ToolTip {
                        objectName: "totalFocusText"
                        visible: screen.screenModel.focusVisible
                        text: screen.screenModel.focusText
                        x: Math.max(0, Math.min(plot.width - width, screen.screenModel.focusPoint.x - width / 2))
                        y: -height - 4
                        maxWidth: Math.min(420, plot.width)
                    }
                }

                Repeater {
                    model: screen.screenModel.timeTicks
                    delegate: Label {
                        required property var modelData
                        required property int index
                        x: plot.x + Math.max(0, Math.min(plot.width - width, modelData.pos - width / 2))
                        y: plot.height + 4
                        text: modelData.label
                        font.pixelSize: 12
                        color: SolidTheme.mutedText
                    }
                }
                M3FocusRing { target: totalChart; shown: totalChart.activeFocus; ringRadius: 8 }
            }

            Flow {
                objectName: "chartsLegend"
                Layout.fillWidth: true
                spacing: 16
                Repeater {
                    model: screen.screenModel.legend
                    delegate: Row {
                        id: entry
                        required property var modelData
                        spacing: 6
                        // A square in the one or two shades the type is drawn in.
                        Row {
                            anchors.verticalCenter: parent.verticalCenter
                            Repeater {
                                model: entry.modelData.shades
                                delegate: Rectangle {
                                    required property int modelData
                                    width: 12 / entry.modelData.shades.length
                                    height: 12
                                    color: screen.typeColor(entry.modelData.color, modelData)
                                }
                            }
                        }
                        Label {
                            text: modelData.name
                            font.pixelSize: 13
                            color: SolidTheme.onSurfaceVariant
                        }
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: SolidTheme.outlineVariant
            }

            Label {
                objectName: "incomeSummary"
                Layout.fillWidth: true
                text: screen.screenModel.incomeSummary
                wrapMode: Text.Wrap
                font.pixelSize: 16
                color: SolidTheme.onSurface
            }

            Item {
                id: incomeChart
                objectName: "incomeChart"
                Layout.fillWidth: true
                implicitHeight: 220
                visible: screen.screenModel.bars.length > 0
                Accessible.role: Accessible.Chart
                Accessible.name: screen.screenModel.incomeName
                Accessible.description: screen.screenModel.incomeSummary

                Item {
                    id: barPlot
                    x: totalChart.axisWidth
                    width: incomeChart.width - totalChart.axisWidth - 8
                    height: incomeChart.height - totalChart.axisHeight
                    onWidthChanged: screen.screenModel.barsSize = Qt.size(width, height)
                    onHeightChanged: screen.screenModel.barsSize = Qt.size(width, height)
                    Component.onCompleted: screen.screenModel.barsSize = Qt.size(width, height)

                    Repeater {
                        model: screen.screenModel.barTicks
                        delegate: Item {
                            required property var modelData
                            anchors.fill: parent
                            Rectangle {
                                y: modelData.pos
                                width: parent.width
                                height: 1
                                color: SolidTheme.outlineVariant
                            }
                            Label {
                                x: -totalChart.axisWidth
                                y: modelData.pos - height / 2
                                width: totalChart.axisWidth - 6
                                horizontalAlignment: Text.AlignRight
                                text: modelData.label
                                font.pixelSize: 12
                                color: SolidTheme.mutedText
                            }
                        }
                    }
                    Repeater {
                        model: screen.screenModel.bars
                        delegate: Rectangle {
                            id: bar
                            required property var modelData
                            required property int index
                            objectName: "incomeBar" + index
                            x: modelData.x
                            y: modelData.y
                            width: modelData.w
                            height: modelData.h
                            radius: Math.min(4, width / 3)
                            color: screen.typeColor(modelData.color, 0)
                            activeFocusOnTab: true
                            Accessible.role: Accessible.ListItem
                            Accessible.name: modelData.text
                            HoverHandler { id: barHover }
                            M3ToolTip {
                                visible: barHover.hovered || bar.activeFocus
                                text: bar.modelData.text
                            }
                            M3FocusRing { target: bar; shown: bar.activeFocus; ringRadius: 4 }
                        }
                    }
                }
                Repeater {
                    model: screen.screenModel.barYears
                    delegate: Label {
                        required property var modelData
                        x: barPlot.x + Math.max(0, Math.min(barPlot.width - width, modelData.pos - width / 2))
                        y: barPlot.height + 4
                        text: modelData.label
                        font.pixelSize: 12
                        color: SolidTheme.mutedText
                    }
                }
            }
        }
    }
}
