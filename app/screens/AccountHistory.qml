import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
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
        page.closed.connect(() => { if (owner) owner.release(pageModel); page.destroy() })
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
            objectName: "historyRecordButton"
            Layout.topMargin: 18
            iconName: "post_add"
            color: SolidTheme.primary
            Accessible.name: recordTip.title
            onClicked: popup._open(recordPage, popup.model.recordModelFor(popup.model.accountId))
            MarkdownTip { id: recordTip; text: popup.model.recordTip }
        }
        IconButton {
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
        implicitWidth: Math.min(680, popup.parent ? popup.parent.width - 72 : 680)
        implicitHeight: Math.min(440, popup.parent ? popup.parent.height - 200 : 440)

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
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: SolidTheme.outlineVariant
        }
        ListView {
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
            visible: popup.model.tiles.length === 0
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
