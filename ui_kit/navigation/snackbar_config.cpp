/*
 * Copies message settings between objects and sends one signal after the last field, so listeners
 * see the complete set.
 */
#include "ui_kit/navigation/snackbar_config.h"

namespace tessary::ui {

void SnackbarConfig::copyFrom(const SnackbarConfig& other)
{
    _textColor = other._textColor;
    _backgroundColor = other._backgroundColor;
    _durationMs = other._durationMs;
    _showCloseIcon = other._showCloseIcon;
    Q_EMIT changed();
}

} // namespace tessary::ui
