import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Tessary.UiKit

// An outlined drop-down: the same height, label and baseline as M3TextField, flat, with a plain
// menu below it.
T.ComboBox {
    id: control

    property string label

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding, 160)
    implicitHeight: 56
    leftPadding: 16
    rightPadding: 48
    topPadding: 16
    bottomPadding: 16
    font.pixelSize: 16
    hoverEnabled: true

    Accessible.name: label !== "" ? label : displayText
    Accessible.onPressAction: if (enabled) popup.open()

    delegate: T.ItemDelegate {
        id: item
        required property int index
        required property var model
        width: ListView.view ? ListView.view.width : control.width
        implicitHeight: 48
        leftPadding: 16
        rightPadding: 16
        hoverEnabled: true
        highlighted: control.highlightedIndex === index
        text: control.textRole ? (Array.isArray(control.model) ? model.modelData[control.textRole]
                                                                : model[control.textRole])
                               : model.modelData
        font: control.font
        Accessible.name: text
        Accessible.onPressAction: {
            control.currentIndex = index
            control.activated(index)
            control.popup.close()
        }
        contentItem: Text {
            text: item.text
            font: item.font
            color: control.currentIndex === item.index ? SolidTheme.onSecondaryContainer : SolidTheme.onSurface
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        background: Rectangle {
            color: control.currentIndex === item.index ? SolidTheme.secondaryContainer : "transparent"
            Rectangle {
                anchors.fill: parent
                color: SolidTheme.onSurface
                opacity: item.down ? 0.12 : item.highlighted || item.hovered ? 0.08 : 0
            }
        }
    }

    indicator: MaterialIcon {
        x: control.width - width - 12
        y: (control.height - height) / 2
        name: control.popup.visible ? "arrow_drop_up" : "arrow_drop_down"
        size: 24
        color: control.enabled ? SolidTheme.onSurfaceVariant : SolidTheme.outline
    }

    contentItem: Text {
        text: control.displayText
        font: control.font
        color: control.enabled ? SolidTheme.onSurface : SolidTheme.onSurfaceVariant
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: M3Outline {
        implicitWidth: 160
        implicitHeight: 56
        label: control.label
        floated: true
        font: control.font
        lineWidth: control.activeFocus ? 2 : 1
        color: control.activeFocus || control.popup.visible ? SolidTheme.primary
             : control.hovered ? SolidTheme.onSurface : SolidTheme.outline
        labelColor: control.activeFocus ? SolidTheme.primary : SolidTheme.onSurfaceVariant
    }

    popup: T.Popup {
        y: control.height + 2
        width: control.width
        implicitHeight: Math.min(contentItem.implicitHeight + topPadding + bottomPadding, 360)
        topPadding: 8
        bottomPadding: 8
        margins: 8

        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: control.delegateModel
            currentIndex: control.highlightedIndex
            highlightMoveDuration: 0
            ScrollIndicator.vertical: ScrollIndicator {}
        }
        background: Rectangle {
            radius: 4
            color: SolidTheme.surfaceContainerHigh
            border.width: 1
            border.color: SolidTheme.outlineVariant
        }
    }
}
