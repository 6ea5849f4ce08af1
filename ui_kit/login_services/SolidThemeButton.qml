import QtQuick
import Tessary.UiKit

// The theme button: shows and goes to the next mode (light or dark → system → the other one).
IconButton {
    objectName: "themeButton"
    iconName: SolidThemeNotifier.toggleIcon
    tip: SolidThemeNotifier.toggleTooltip
    Accessible.name: "Theme"
    onClicked: SolidThemeNotifier.toggleTheme()
}
