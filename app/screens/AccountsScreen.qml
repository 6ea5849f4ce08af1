import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessary.UiKit
import Tessary.App

// The main screen: search, the account tiles (open, then closed), and the totals.
Item {
    id: screen
    objectName: "accountsScreen"

    required property AccountsScreenModel screenModel

    function _open(component, model) {
        if (!model)
            return
        const page = component.createObject(Overlay.overlay, { model: model })
        const owner = screen.screenModel
        // The page goes first, so that none of its bindings outlives its model.
        page.closed.connect(() => { page.destroy(); if (owner) owner.release(model) })
        page.open()
    }

    StartupOverlay {
        anchors.fill: parent
        visible: screen.screenModel.busy
        phase: screen.screenModel.phase
    }

    // The tiles' fonts, for the widths of the columns they share.
    Label { id: titleFont; visible: false; font.pixelSize: 16; font.weight: Font.Medium }
    Label { id: detailFont; visible: false; font.pixelSize: 12 }
    Label { id: statFont; visible: false; font.pixelSize: 14; font.weight: Font.Medium }
    Binding { target: screen.screenModel.tiles.columns; property: "titleFont"; value: titleFont.font }
    Binding { target: screen.screenModel.tiles.columns; property: "detailFont"; value: detailFont.font }
    Binding { target: screen.screenModel.tiles.columns; property: "statFont"; value: statFont.font }

    ColumnLayout {
        anchors.fill: parent
        visible: !screen.screenModel.busy
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 12
            spacing: 8
            M3SearchBar {
                id: search
                objectName: "searchField"
                clearObjectName: "clearSearchButton"
                Layout.fillWidth: true
                placeholderText: "Search accounts…"
                text: screen.screenModel.query
                onTextEdited: screen.screenModel.query = text
                onCleared: screen.screenModel.query = ""
            }
            MaterialIcon {
                name: "help_outline"
                color: SolidTheme.mutedText
                MarkdownTip { text: screen.screenModel.searchTip }
            }
            IconButton {
                objectName: "addAccountButton"
                iconName: "add_circle_outline"
                size: 26
                color: SolidTheme.primary
                Accessible.name: addTip.title
                onClicked: screen._open(accountEditPage, screen.screenModel.addAccountModel())
                MarkdownTip { id: addTip; text: screen.screenModel.addTip }
            }
        }

        // Only the tiles in view are made: a long list of accounts costs no time until scrolled to.
        ListView {
            id: tiles
            objectName: "accountTiles"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: screen.screenModel.emptyMessage === ""
            clip: true
            spacing: 8
            model: screen.screenModel.tiles
            // Always shown while the tiles run past the bottom: the only sign that there are more.
            ScrollBar.vertical: ScrollBar {
                policy: tiles.contentHeight > tiles.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
            }
            delegate: ColumnLayout {
                id: row
                required property var modelData
                required property int index
                width: ListView.view.width
                spacing: 8
                // Above the first closed account.
                Loader {
                    Layout.leftMargin: 16
                    Layout.topMargin: 12
                    active: row.index === screen.screenModel.openCount
                    visible: active
                    sourceComponent: Label {
                        objectName: "closedHeading"
                        text: "Closed"
                        font.pixelSize: 14
                        font.weight: Font.Medium
                        color: SolidTheme.onSurfaceVariant
                    }
                }
                AccountTile {
                    Layout.fillWidth: true
                    columns: screen.screenModel.tiles.columns
                    Layout.leftMargin: 12
                    Layout.rightMargin: 12
                    tileModel: row.modelData
                    onRecordRequested: screen._open(recordPage, screen.screenModel.recordModelFor(row.modelData.accountId))
                    onHistoryRequested: screen._open(historyPopup, screen.screenModel.historyModelFor(row.modelData.accountId))
                    onDeleteRequested: screen.screenModel.confirmDelete(row.modelData.accountId, screen)
                    onStatementRequested: screen._open(statementPage, screen.screenModel.statementImportModelFor(row.modelData.accountId))
                }
            }
            footer: Item { implicitHeight: 8 }
        }

        Label {
            objectName: "emptyMessage"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: screen.screenModel.emptyMessage !== ""
            text: screen.screenModel.emptyMessage
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            color: SolidTheme.mutedText
        }

        AccountTotalBar {
            Layout.fillWidth: true
            screenModel: screen.screenModel
        }
    }

    Component {
        id: recordPage
        RecordEvent {}
    }
    Component {
        id: accountEditPage
        AccountEdit {}
    }
    Component {
        id: statementPage
        StatementImport {}
    }
    Component {
        id: historyPopup
        AccountHistory {}
    }
}
