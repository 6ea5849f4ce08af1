#pragma once

#include "app/services/accounts_store.h"

#include <QString>

namespace tessary::preview {

// The pod's accounts document as a double: saves succeed, fail with a given text, or never finish.
class PreviewStore : public AccountsStore {
public:
    enum class Mode { succeed, fail, hang };

    PreviewStore(Mode mode, QString failure, QList<Account> accounts);

    QCoro::Task<AccountsLoad> loadAccounts() override;
    QCoro::Task<SaveResult> saveAccounts(QList<Account> accounts) override;

private:
    Mode _mode;
    QString _failure;
    QList<Account> _accounts;
};

} // namespace tessary::preview
