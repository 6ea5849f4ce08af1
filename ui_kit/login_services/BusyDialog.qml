import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessary.UiKit

// A login (or logout) in progress: five dots rising in turn, the message, and Cancel.
Popup {
    id: busy
    objectName: "busyDialog"

    property string message
    signal cancelled()

    modal: true
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: parent
    padding: 32
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.6) }
    background: Item {}

    contentItem: ColumnLayout {
        spacing: 24

        Row {
            Layout.alignment: Qt.AlignHCenter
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
            Layout.alignment: Qt.AlignHCenter
            text: busy.message
            color: "white"
            font.pointSize: 20
        }

        Button {
            objectName: "busyCancelButton"
            Layout.alignment: Qt.AlignHCenter
            text: "Cancel"
            Accessible.name: text
            Accessible.onPressAction: clicked()
            focus: true
            onClicked: busy.cancelled()
        }
    }
}
