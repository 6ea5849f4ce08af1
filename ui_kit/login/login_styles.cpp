/*
 * Gives the login page its default look: four button styles with their captions and tooltips, and
 * the colours of its light and dark modes. A theme builds one palette for each mode from the same
 * seed colour, and an app may replace either of them.
 */
#include "ui_kit/login/login_styles.h"

#include "ui_kit/login/solid_login_model.h"
#include "ui_kit/theme/solid_theme.h"

namespace tessary::ui {

LoginButtonStyle::LoginButtonStyle(QObject* parent)
        : SolidLoginButtonStyle(true, QStringLiteral("Login"), SolidLoginModel::loginTooltip(), parent)
{
}

RegisterButtonStyle::RegisterButtonStyle(QObject* parent)
        : SolidLoginButtonStyle(true, QStringLiteral("Register"), SolidLoginModel::registerTooltip(), parent)
{
}

InfoButtonStyle::InfoButtonStyle(QObject* parent)
        : SolidLoginButtonStyle(false, QStringLiteral("Info"),
            QStringLiteral("**Info**\n\nOpen the app's home page in your browser to read what it does and how."),
            parent)
{
}

ContinueButtonStyle::ContinueButtonStyle(QObject* parent)
        : SolidLoginButtonStyle(false, QStringLiteral("Continue"),
            QStringLiteral("**Continue**\n\nUse the app without logging in; your data is kept on this device."), parent)
{
}

SolidLoginPalette::SolidLoginPalette(bool dark, QObject* parent) : QObject(parent)
{
    // The seed is the same in both modes; the dark flag alone decides which scheme the five
    // colours come from.
    const ColorScheme scheme = ColorScheme::fromSeed(SolidTheme::seedColor, dark);
    _background = QColor::fromRgb(scheme.background);
    _card = QColor::fromRgb(scheme.surface);
    _cardBorder = QColor::fromRgb(scheme.outlineVariant);
    _title = QColor::fromRgb(scheme.onSurface);
    _text = QColor::fromRgb(scheme.onSurfaceVariant);
}

// Both default palettes are children of the theme, so they last as long as it does, even after
// being replaced.
SolidLoginTheme::SolidLoginTheme(QObject* parent)
        : QObject(parent), _light(new SolidLoginPalette(false, this)), _dark(new SolidLoginPalette(true, this))
{
}

void SolidLoginTheme::setLight(SolidLoginPalette* palette)
{
    // Null is ignored, so paletteFor has a palette to return. The setter does not take ownership:
    // the caller keeps the new palette alive while the theme uses it.
    if (!palette || palette == _light)
        return;
    _light = palette;
    Q_EMIT changed();
}

void SolidLoginTheme::setDark(SolidLoginPalette* palette)
{
    if (!palette || palette == _dark)
        return;
    _dark = palette;
    Q_EMIT changed();
}

} // namespace tessary::ui
