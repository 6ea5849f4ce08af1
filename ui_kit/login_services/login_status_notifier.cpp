/*
 * Holds the current WebID and announces it when it changes. refreshStatus() asks the auth layer
 * and hands the outcome to set(), which alone writes the value and emits changed();
 * markLoggedOut() goes through it too. A flag about the key prompt is kept beside it, with its own
 * signal.
 */
#include "ui_kit/login_services/login_status_notifier.h"

#include "auth/session/auth_session.h"

#include <QDebug>

namespace tessary::ui {

void SolidLoginStatusNotifier::set(std::optional<QString> webId)
{
    // An empty WebID counts as none, so passing "" while logged out is no change and emits
    // nothing.
    if (webId && webId->isEmpty())
        webId.reset();
    if (webId == _webId)
        return;
    _webId = std::move(webId);
    Q_EMIT changed();
}

QCoro::Task<std::optional<QString>> SolidLoginStatusNotifier::refreshStatus()
{
    // Copies: co_return of a member would move it out.
    if (_refreshing)
        co_return std::optional<QString>(_webId);
    _refreshing = true;
    std::optional<QString> webId;
    try {
        webId = co_await auth::getWebId();
        const bool loggedIn = co_await auth::isUserLoggedIn();
        // A WebID alone is not enough: without a valid login the result is nothing.
        if (!loggedIn)
            webId.reset();
    } catch (const std::exception& e) {
        qWarning().noquote() << "SolidLoginStatusNotifier: refreshStatus failed: " + QString::fromUtf8(e.what());
        webId.reset();
    }
    _refreshing = false;
    set(webId);
    co_return std::optional<QString>(_webId);
}

void SolidLoginStatusNotifier::refresh()
{
    // The returned task is dropped; a QCoro task runs on without it, and the result arrives
    // through changed().
    refreshStatus();
}

void SolidLoginStatusNotifier::markLoggedOut()
{
    set(std::nullopt);
}

void SolidLoginStatusNotifier::setKeyPromptDeclined(bool declined)
{
    if (declined == _keyPromptDeclined)
        return;
    _keyPromptDeclined = declined;
    Q_EMIT keyPromptDeclinedChanged();
}

bool SolidLoginStatusNotifier::takeKeyPromptDeclined()
{
    const bool declined = _keyPromptDeclined;
    setKeyPromptDeclined(false);
    return declined;
}

} // namespace tessary::ui
