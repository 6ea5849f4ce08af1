#pragma once

#include "app/pages/account_edit_model.h"
#include "app/pages/event_edit_model.h"
#include "app/pages/record_event_model.h"
#include "app/pages/statement_import_model.h"
#include "app/screens/account_actions.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>

namespace tessary {

// Makes the pages' models, each saving through one command of AccountActions. Models belong to
// `owner` (C++ ownership; the page hands them back when it closes). Null when the account or
// entry is not in the state.
class PageModels {
public:
    PageModels(AppProvider* state, QObject* owner);

    AccountActions& actions() { return _actions; }

    RecordEventModel* recordEntry(const QString& accountId);
    // A failed save of a delete shows the "Save failed" dialog over `view`.
    EventEditModel* editEntry(const QString& accountId, const QString& entryId, QQuickItem* view);
    AccountEditModel* addAccount();
    AccountEditModel* editAccount(const QString& accountId);
    StatementImportModel* importStatement(const QString& accountId);

private:
    std::optional<Account> find(const QString& accountId) const;

    AccountActions _actions;
    QObject* _owner;
};

} // namespace tessary
