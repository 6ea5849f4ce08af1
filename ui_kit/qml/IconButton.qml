import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tessary.UiKit

// A flat round button showing one Material icon (the style's capitals would break the icon's name).
ToolButton {
    id: button

    property string iconName: ""
    property int size: 22
    property color color: SolidTheme.onSurfaceVariant

    contentItem: MaterialIcon {
        name: button.iconName
        size: button.size
        color: button.enabled ? button.color : SolidTheme.outline
    }
}
