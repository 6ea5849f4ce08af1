#include "ui_kit/guard/solid_window_close_guard.h"

#include <QCloseEvent>
#include <QDebug>

#include <algorithm>

namespace tessary::ui {

SolidWindowCloseGuard::SolidWindowCloseGuard(SolidPendingWrites& writes, std::chrono::milliseconds settleLimit)
        : _writes(writes), _settleLimit(settleLimit)
{
}

SolidWindowCloseGuard& SolidWindowCloseGuard::instance()
{
    static SolidWindowCloseGuard guard;
    return guard;
}

void SolidWindowCloseGuard::enable(QQuickWindow* window)
{
    if (_window)
        _window->removeEventFilter(this);
    _window = window;
    if (window)
        window->installEventFilter(this);
}

SolidWindowCloseGuard::ResolverId SolidWindowCloseGuard::registerResolver(Resolver resolver)
{
    const ResolverId id = _nextId++;
    _resolvers.push_back({id, std::move(resolver)});
    return id;
}

void SolidWindowCloseGuard::unregisterResolver(ResolverId id)
{
    std::erase_if(_resolvers, [id](const Entry& e) { return e.id == id; });
}

QCoro::Task<bool> SolidWindowCloseGuard::resolveAll()
{
    // A copy, newest first: pages that close during the pass do not disturb it.
    std::vector<Entry> pass(_resolvers.rbegin(), _resolvers.rend());
    for (auto& entry : pass) {
        if (!co_await entry.resolver())
            co_return false;
    }
    co_return true;
}

QCoro::Task<void> SolidWindowCloseGuard::onWindowClose()
{
    // A second click on the close button while the pages are being asked starts no second pass.
    if (_passRunning)
        co_return;
    _passRunning = true;
    const bool allowed = co_await resolveAll();
    if (!allowed) {
        _passRunning = false;
        Q_EMIT closeRefused();
        co_return;
    }
    if (!co_await _writes.settle(_settleLimit))
        qWarning() << "[SolidWindowCloseGuard] closing with pod writes still pending";
    _passRunning = false;
    if (_window) {
        _letClose = true;
        _window->close();
        _letClose = false;
    }
}

bool SolidWindowCloseGuard::eventFilter(QObject* watched, QEvent* event)
{
    // The event type first: events reach the filter while the window is being destroyed, and reading
    // the QPointer<QQuickWindow> then casts an object that is no longer a QQuickWindow.
    if (event->type() == QEvent::Close && watched == _window && !_letClose) {
        event->ignore();
        // Out of the close event: the window cannot be closed again from inside its own close.
        QMetaObject::invokeMethod(
            this, [this] { onWindowClose(); }, Qt::QueuedConnection);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tessary::ui
