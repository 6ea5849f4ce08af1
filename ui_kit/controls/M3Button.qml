import QtQuick
import QtQuick.Templates as T
import Tessary.UiKit

// A Material 3 common button: kind "filled", "tonal", "outlined", "text" or "danger" (the error
// colour, for destructive confirms). Fully rounded, flat, label in sentence case as written.
T.Button {
    id: control

    property string kind: "filled"
    property string iconName: ""
    property bool iconAfterText: false

    readonly property bool _solid: kind === "filled" || kind === "tonal" || kind === "danger"
    readonly property color _disabled: Qt.rgba(SolidTheme.onSurface.r, SolidTheme.onSurface.g, SolidTheme.onSurface.b, 0.38)
    property color containerColor: !_solid ? "transparent"
        : !enabled ? Qt.rgba(SolidTheme.onSurface.r, SolidTheme.onSurface.g, SolidTheme.onSurface.b, 0.12)
        : kind === "filled" ? SolidTheme.primary
        : kind === "danger" ? SolidTheme.error
        : SolidTheme.secondaryContainer
    property color contentColor: !enabled ? _disabled
        : kind === "filled" ? SolidTheme.onPrimary
        : kind === "danger" ? SolidTheme.onError
        : kind === "tonal" ? SolidTheme.onSecondaryContainer
        : SolidTheme.primary

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: 48
    topInset: 4
    bottomInset: 4
    readonly property int _outer: kind === "text" ? 12 : 24
    leftPadding: iconName !== "" && !iconAfterText ? (kind === "text" ? 12 : 16) : _outer
    rightPadding: iconName !== "" && iconAfterText ? (kind === "text" ? 12 : 16) : _outer
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true

    font.pixelSize: 14
    font.weight: Font.Medium
    font.letterSpacing: 0.1
    // The style's button font is upper-case; ours keeps the label as written.
    font.capitalization: Font.MixedCase

    Accessible.name: text
    // Switch access and voice control press through this action; Qt's templates ignore it.
    Accessible.onPressAction: if (enabled) { if (checkable) toggle(); clicked() }

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            layoutDirection: control.iconAfterText ? Qt.RightToLeft : Qt.LeftToRight
            MaterialIcon {
                visible: control.iconName !== ""
                anchors.verticalCenter: parent.verticalCenter
                name: control.iconName
                size: 18
                color: control.contentColor
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: control.text
                font: control.font
                color: control.contentColor
                elide: Text.ElideRight
            }
        }
    }

    background: Rectangle {
        implicitWidth: 64
        implicitHeight: 40
        radius: height / 2
        color: control.containerColor
        border.width: control.kind === "outlined" ? 1 : 0
        border.color: control.enabled ? SolidTheme.outline
                                      : Qt.rgba(SolidTheme.onSurface.r, SolidTheme.onSurface.g, SolidTheme.onSurface.b, 0.12)

        // The state layer: a veil of the content colour on hover and press.
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: control.contentColor
            opacity: !control.enabled ? 0 : control.down ? 0.12 : control.hovered ? 0.08 : 0
        }
        M3FocusRing {
            shown: control.visualFocus
        }
    }
}
