import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessary.UiKit
import Tessary.App

// Every entry of every account, newest first, searchable.
Item {
    id: screen
    objectName: "historyScreen"

    required property HistoryScreenModel screenModel

    StartupOverlay {
        anchors.fill: parent
        visible: screen.screenModel.busy
        phase: screen.screenModel.phase
    }

    ColumnLayout {
        anchors.fill: parent
        visible: !screen.screenModel.busy
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 12
            spacing: 8
            M3SearchBar {
                objectName: "historySearchField"
                clearObjectName: "historyClearButton"
                Layout.fillWidth: true
                placeholderText: "Search history…"
                text: screen.screenModel.query
                onTextEdited: screen.screenModel.query = text
                onCleared: screen.screenModel.query = ""
            }
            MaterialIcon {
                name: "help_outline"
                color: SolidTheme.mutedText
                MarkdownTip { text: screen.screenModel.helpTip }
            }
        }

        ListView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: count > 0
            clip: true
            model: screen.screenModel.tiles
            delegate: EventTile {
                required property var modelData
                tileModel: modelData
                onClicked: {
                    const pageModel = screen.screenModel.editModelFor(modelData.accountId, modelData.eventId, screen)
                    if (!pageModel)
                        return
                    const page = eventPage.createObject(Overlay.overlay, { model: pageModel })
                    const owner = screen.screenModel
                    // The page goes first, so that none of its bindings outlives its model.
                    page.closed.connect(() => { page.destroy(); if (owner) owner.release(pageModel) })
                    page.open()
                }
            }
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        }

        Label {
            objectName: "historyEmptyMessage"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: screen.screenModel.emptyMessage !== ""
            text: screen.screenModel.emptyMessage
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            color: SolidTheme.mutedText
        }
    }

    Component {
        id: eventPage
        EventEdit {}
    }
}
