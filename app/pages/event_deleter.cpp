/*
 * Confirms and runs the model's delete, then emits deleted() so the page can close.
 */
#include "app/pages/event_deleter.h"

#include "ui_kit/elements/dialogs.h"

namespace tessary {

QCoro::Task<void> EventDeleter::run()
{
    // Taken before the first wait, because this object may be destroyed during it.
    QPointer<EventDeleter> self(this);
    if (!_model)
        co_return;
    const bool confirmed = co_await ui::showConfirmDialog(
        _context, QStringLiteral("Delete entry?"), _model->deleteQuestion(), QStringLiteral("Delete"), true);
    if (!confirmed || !self || !self->_model)
        co_return;
    co_await self->_model->remove();
    if (self)
        Q_EMIT self->deleted();
}

} // namespace tessary
