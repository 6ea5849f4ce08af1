/*
 * Connects an editing page to the window close guard and to the page's own save and cancel
 * actions. On completion it registers a resolver, which the guard awaits when the window is asked
 * to close; a false answer keeps the window open. Window close and cancel() both ask the user only
 * if the page has unsaved changes. The page or this item may vanish during a wait, so both are
 * checked again after the dialog.
 */
#include "ui_kit/guard/unsaved_changes_mixin.h"

#include "ui_kit/elements/dialogs.h"
#include "ui_kit/services/solid_write_failures.h"

#include <QDebug>

#include <exception>

namespace tessary::ui {

UnsavedChangesMixin::UnsavedChangesMixin(QQuickItem* parent) : QQuickItem(parent) { }

UnsavedChangesMixin::~UnsavedChangesMixin()
{
    // The guard's ids start at 1, so zero means that nothing was registered.
    if (_registration)
        _guard->unregisterResolver(_registration);
}

void UnsavedChangesMixin::setPage(QObject* page)
{
    if (_pageObject == page)
        return;
    _pageObject = page;
    // Such a page is still stored, but target() gives null for it, so it counts as having nothing
    // to save.
    if (page && !dynamic_cast<UnsavedChangesPage*>(page))
        qWarning() << "[UnsavedChangesMixin] page has no unsaved-changes answers:" << page;
    Q_EMIT pageChanged();
}

void UnsavedChangesMixin::componentComplete()
{
    QQuickItem::componentComplete();
    QPointer<UnsavedChangesMixin> self(this);
    // The guard works on a copy of its list, so this resolver can be called after the item is
    // gone; the QPointer lets resolveFor() answer true then.
    _registration = _guard->registerResolver([self] { return resolveFor(self); });
}

QCoro::Task<bool> UnsavedChangesMixin::resolveFor(QPointer<UnsavedChangesMixin> mixin)
{
    if (!mixin)
        co_return true;
    co_return co_await mixin->resolveUnsavedOnWindowClose();
}

UnsavedChangesPage* UnsavedChangesMixin::target() const
{
    return dynamic_cast<UnsavedChangesPage*>(_pageObject.data());
}

QCoro::Task<bool> UnsavedChangesMixin::resolveUnsavedOnWindowClose()
{
    QPointer<UnsavedChangesMixin> self(this);
    if (!target() || !target()->hasUnsavedChanges())
        co_return true;
    const auto action = co_await showUnsavedChangesDialog(context());
    // With the page gone, the user's choice can no longer be carried out, so the close is refused.
    if (!self || !self->target())
        co_return false;
    switch (action) {
    case UnsavedChangesAction::discard:
        co_return true;
    case UnsavedChangesAction::keepEditing:
        co_return false;
    case UnsavedChangesAction::save:
        break;
    }
    if (!self->target()->isValid())
        co_return false;
    try {
        // Awaited inside the try, so a failure during the save is reported and keeps the window
        // open.
        co_return co_await self->target()->saveChanges();
    } catch (const std::exception& e) {
        SolidWriteFailures::instance().report(QStringLiteral("Failed saving.\n\n") + QString::fromUtf8(e.what()));
        co_return false;
    }
}

QCoro::Task<void> UnsavedChangesMixin::saveAndClose()
{
    QPointer<UnsavedChangesMixin> self(this);
    if (!target())
        co_return;
    const bool saved = co_await target()->saveChanges();
    // A save that answers false leaves the page open with its edits.
    if (saved && self)
        Q_EMIT self->closeRequested();
}

QCoro::Task<void> UnsavedChangesMixin::cancel()
{
    QPointer<UnsavedChangesMixin> self(this);
    if (!target() || !target()->hasUnsavedChanges()) {
        Q_EMIT closeRequested();
        co_return;
    }
    const auto action = co_await showUnsavedChangesDialog(context());
    if (!self || !self->target())
        co_return;
    switch (action) {
    case UnsavedChangesAction::save:
        if (self->target()->isValid())
            co_await self->saveAndClose();
        break;
    case UnsavedChangesAction::discard:
        Q_EMIT self->closeRequested();
        break;
    case UnsavedChangesAction::keepEditing:
        break;
    }
}

} // namespace tessary::ui
