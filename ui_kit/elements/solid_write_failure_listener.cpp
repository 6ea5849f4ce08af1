/*
 * Shows waiting write failures one dialog at a time, once the item has been visible for a drawn
 * frame. Both a new failure and that first frame call start, which opens a run only when no other
 * is under way.
 */
#include "ui_kit/elements/solid_write_failure_listener.h"

#include "ui_kit/elements/dialogs.h"

#include <QPointer>
#include <QQuickWindow>

namespace tessary::ui {

SolidWriteFailureListener::SolidWriteFailureListener(QQuickItem* parent) : QQuickItem(parent)
{
    connect(&_failures, &SolidWriteFailures::latestChanged, this, &SolidWriteFailureListener::start);
}

void SolidWriteFailureListener::itemChange(ItemChange change, const ItemChangeData& data)
{
    QQuickItem::itemChange(change, data);
    if (change != ItemSceneChange || _firstFrameDrawn)
        return;
    // A new window replaces the old one's connection, so only the current window's frames count.
    disconnect(_frameConnection);
    if (data.window) {
        // A frame drawn while this is still hidden (made ahead of being shown) does not count.
        _frameConnection = connect(
            data.window, &QQuickWindow::frameSwapped, this,
            [this] {
                // Frames may be swapped on the render thread; the queued connection runs this in
                // the item's own thread.
                if (!isVisible())
                    return;
                disconnect(_frameConnection);
                _firstFrameDrawn = true;
                start();
            },
            Qt::QueuedConnection);
    }
}

void SolidWriteFailureListener::start()
{
    if (_firstFrameDrawn && !_showing && _failures.hasWaiting())
        showAll();
}

QCoro::Task<void> SolidWriteFailureListener::showAll()
{
    QPointer<SolidWriteFailureListener> self(this);
    _showing = true;
    Q_EMIT showingChanged();
    // `self` is tested before any member, as the item may be destroyed during the wait. Failures
    // reported meanwhile join this same run.
    while (self && _failures.hasWaiting()) {
        const SolidWriteFailures::Report report = _failures.takeReport();
        MessageDialogContent content{QStringLiteral("Save failed"), report.text, {}, {}, 630};
        content.details = report.details;
        co_await showMessageDialog(self.data(), content);
    }
    if (!self)
        co_return;
    _showing = false;
    Q_EMIT showingChanged();
}

} // namespace tessary::ui
