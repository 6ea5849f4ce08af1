import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessary.UiKit

// The crop dialog: the picture in a 300 px viewer under a dimmed round mask; scroll or pinch to
// zoom, drag (or the arrow keys, + and -) to move it.
SolidDialog {
    id: dialog
    objectName: "profileCropDialog"

    property SolidProfileCropDialog crop: null

    title: "Crop Profile Picture"
    maxWidth: 300
    dismissible: false

    Connections {
        target: dialog.crop
        function onCloseRequested() { dialog.answer(true) }
    }

    contentItem: ColumnLayout {
        spacing: 12

        Item {
            id: viewer
            objectName: "cropViewer"
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: dialog.crop ? dialog.crop.viewport : 300
            implicitHeight: implicitWidth
            clip: true
            focus: true
            activeFocusOnTab: true
            Accessible.role: Accessible.Graphic
            Accessible.name: "Profile picture to crop"
            Accessible.description: hint.text

            Keys.onPressed: event => {
                const step = 10
                if (event.key === Qt.Key_Plus || event.key === Qt.Key_Equal) dialog.crop.zoomBy(1.1)
                else if (event.key === Qt.Key_Minus) dialog.crop.zoomBy(1 / 1.1)
                else if (event.key === Qt.Key_Left) dialog.crop.moveBy(step, 0)
                else if (event.key === Qt.Key_Right) dialog.crop.moveBy(-step, 0)
                else if (event.key === Qt.Key_Up) dialog.crop.moveBy(0, step)
                else if (event.key === Qt.Key_Down) dialog.crop.moveBy(0, -step)
                else return
                event.accepted = true
            }

            Rectangle {
                anchors.fill: parent
                color: SolidTheme.surfaceVariant
            }
            SolidProfileImage {
                objectName: "cropImage"
                round: false
                source: dialog.crop ? dialog.crop.source : ""
                x: dialog.crop ? dialog.crop.imageX : 0
                y: dialog.crop ? dialog.crop.imageY : 0
                width: dialog.crop ? dialog.crop.imageWidth : 0
                height: dialog.crop ? dialog.crop.imageHeight : 0
            }
            // The dim outside the circle.
            Canvas {
                id: mask
                anchors.fill: parent
                onPaint: {
                    const ctx = getContext("2d")
                    ctx.reset()
                    ctx.fillStyle = Qt.rgba(0, 0, 0, 0.55)
                    ctx.beginPath()
                    ctx.rect(0, 0, width, height)
                    ctx.arc(width / 2, height / 2, width / 2, 0, 2 * Math.PI, true)
                    ctx.closePath()
                    ctx.fill()
                    ctx.strokeStyle = Qt.rgba(1, 1, 1, 0.8)
                    ctx.lineWidth = 2
                    ctx.beginPath()
                    ctx.arc(width / 2, height / 2, width / 2 - 1, 0, 2 * Math.PI)
                    ctx.stroke()
                }
            }
            DragHandler {
                id: drag
                target: null
                property point last: Qt.point(0, 0)
                onActiveChanged: last = Qt.point(0, 0)
                onTranslationChanged: {
                    dialog.crop.moveBy(translation.x - last.x, translation.y - last.y)
                    last = Qt.point(translation.x, translation.y)
                }
            }
            PinchHandler {
                target: null
                property real last: 1
                onActiveChanged: last = 1
                onActiveScaleChanged: {
                    dialog.crop.zoomBy(activeScale / last, centroid.position.x, centroid.position.y)
                    last = activeScale
                }
            }
            WheelHandler {
                onWheel: event => dialog.crop.zoomBy(event.angleDelta.y > 0 ? 1.1 : 1 / 1.1, point.position.x,
                                                     point.position.y)
            }
            M3FocusRing {
                shown: viewer.activeFocus
                ringRadius: 0
            }
        }

        Label {
            id: hint
            Layout.fillWidth: true
            text: "Pinch or scroll to zoom, drag to reposition"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: SolidTheme.onSurfaceVariant
        }
        Label {
            objectName: "cropMessage"
            Layout.fillWidth: true
            visible: text !== ""
            text: dialog.crop ? dialog.crop.message : ""
            horizontalAlignment: Text.AlignHCenter
            color: SolidTheme.error
        }
    }

    buttons: [
        M3BusyIndicator {
            visible: dialog.crop && dialog.crop.working
            running: visible
            Layout.preferredWidth: 32
            Layout.preferredHeight: 32
        },
        M3Button {
            objectName: "cropCancelButton"
            kind: "text"
            text: "Cancel"
            onClicked: dialog.crop.cancel()
        },
        M3Button {
            objectName: "cropConfirmButton"
            kind: "filled"
            text: "Confirm"
            enabled: dialog.crop && !dialog.crop.working
            onClicked: dialog.crop.confirm()
        }
    ]
}
