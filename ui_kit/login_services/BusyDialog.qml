import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessary.UiKit

// A login (or logout) in progress: five dots rising in turn, the message and Cancel on a dialog
// surface; once the login has waited a while, the address of its page with "Copy the link".
Popup {
    id: busy
    objectName: "busyDialog"

    property string message
    property string link
    property bool linkCopied: false
    signal cancelled()
    signal copyLinkRequested()

    modal: true
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: parent
    width: Math.min(440, parent ? parent.width - 32 : 440)
    padding: 24
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.32) }
    background: Rectangle {
        objectName: "busySurface"
        radius: 28
        color: SolidTheme.surfaceContainerHigh
    }

    contentItem: ColumnLayout {
        spacing: 16

        Row {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 18
            spacing: 10
            Repeater {
                model: ["#66BB6A", "#26A69A", "#42A5F5", "#FFCA28", "#EF5350"]
                delegate: Rectangle {
                    required property string modelData
                    required property int index
                    width: 16
                    height: 16
                    radius: 8
                    color: modelData
                    SequentialAnimation on y {
                        loops: Animation.Infinite
                        running: busy.visible
                        PauseAnimation { duration: index * 120 }
                        NumberAnimation { from: 0; to: -18; duration: 300; easing.type: Easing.OutQuad }
                        NumberAnimation { from: -18; to: 0; duration: 300; easing.type: Easing.InQuad }
                        PauseAnimation { duration: (4 - index) * 120 }
                    }
                }
            }
        }

        Label {
            objectName: "busyMessage"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: busy.message
            color: SolidTheme.onSurface
            font.pixelSize: 24
        }

        Label {
            objectName: "busyLinkHint"
            Layout.fillWidth: true
            visible: busy.link !== ""
            wrapMode: Text.Wrap
            text: "No login page in your browser? Open this address there:"
            color: SolidTheme.onSurfaceVariant
        }
        Label {
            objectName: "busyLink"
            Layout.fillWidth: true
            visible: busy.link !== ""
            text: busy.link
            wrapMode: Text.WrapAnywhere
            maximumLineCount: 3
            elide: Text.ElideRight
            font.pixelSize: 12
            color: SolidTheme.onSurfaceVariant
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            M3Button {
                objectName: "busyCopyLinkButton"
                visible: busy.link !== ""
                kind: "text"
                text: busy.linkCopied ? "Link copied" : "Copy the link"
                Accessible.name: text
                onClicked: busy.copyLinkRequested()
            }
            M3Button {
                objectName: "busyCancelButton"
                kind: "text"
                text: "Cancel"
                Accessible.name: text
                focus: true
                onClicked: busy.cancelled()
            }
        }
    }
}
