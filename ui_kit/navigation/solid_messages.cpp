/*
 * Turns each message request into a signal for whoever is listening; nothing is queued, so a
 * request made before a listener connects is not shown later.
 */
#include "ui_kit/navigation/solid_messages.h"

namespace tessary::ui {

SolidMessages& SolidMessages::instance()
{
    static auto* messages = new SolidMessages;
    return *messages;
}

SolidMessages* SolidMessages::create(QQmlEngine*, QJSEngine*)
{
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    QJSEngine::setObjectOwnership(instance().config(), QJSEngine::CppOwnership);
    return &instance();
}

void SolidMessages::show(const QString& text, int durationMs, Tone tone, const QString& actionLabel)
{
    _lastText = text;
    // Zero counts as a given duration and goes through unchanged.
    Q_EMIT shown(text, durationMs < 0 ? _config.durationMs() : durationMs, tone, actionLabel);
}

void SolidMessages::hideCurrent()
{
    Q_EMIT hidden();
}

} // namespace tessary::ui
