#pragma once

#include "ui_kit/services/solid_pending_writes.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>

#include <chrono>
#include <functional>
#include <vector>

namespace tessary::ui {

// Holds back the window's close requests until every open editing page allowed the close
// (newest page first) and the pod writes in flight have settled.
class SolidWindowCloseGuard : public QObject {
    Q_OBJECT

public:
    // Answers true to allow the window to close.
    using Resolver = std::function<QCoro::Task<bool>()>;
    using ResolverId = quint64;

    explicit SolidWindowCloseGuard(SolidPendingWrites& writes = SolidPendingWrites::instance(),
        std::chrono::milliseconds settleLimit = SolidPendingWrites::settleLimit);
    static SolidWindowCloseGuard& instance();

    // Takes over the window's close requests for the life of the window.
    void enable(QQuickWindow* window);

    ResolverId registerResolver(Resolver resolver);
    void unregisterResolver(ResolverId id);
    int resolverCount() const { return static_cast<int>(_resolvers.size()); }

    QCoro::Task<bool> resolveAll();
    QCoro::Task<void> onWindowClose();

Q_SIGNALS:
    // A close request was refused by a page; the window stays open.
    void closeRefused();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        ResolverId id;
        Resolver resolver;
    };

    SolidPendingWrites& _writes;
    std::chrono::milliseconds _settleLimit;
    std::vector<Entry> _resolvers;
    ResolverId _nextId = 1;
    QPointer<QQuickWindow> _window;
    bool _passRunning = false;
    bool _letClose = false;
};

} // namespace tessary::ui
