/*
 * Holds the settings of a login button and copies them between objects, since a QObject itself
 * cannot be copied.
 */
#include "ui_kit/login_services/button_style.h"

namespace tessary::ui {

SolidLoginButtonStyle::SolidLoginButtonStyle(bool visible, QString label, QString tooltip, QObject* parent)
        : QObject(parent), _visible(visible), _label(std::move(label)), _tooltip(std::move(tooltip))
{
}

void SolidLoginButtonStyle::copyFrom(const SolidLoginButtonStyle& other)
{
    _visible = other._visible;
    _label = other._label;
    _tooltip = other._tooltip;
    _background = other._background;
    _foreground = other._foreground;
    // Sent once, after the last field, so a binding woken by it reads no mixture of old and new.
    // An unset colour is copied too and turns hasBackground or hasForeground false again.
    Q_EMIT changed();
}

ChangeKeyButtonStyle::ChangeKeyButtonStyle(QObject* parent)
        : SolidLoginButtonStyle(true, QStringLiteral("Change Security Key"),
            QStringLiteral("**Change Security Key**\n\nProtect your data under a new security key; the current one "
                           "is asked for first."),
            parent)
{
}

} // namespace tessary::ui
