/*
 * Backs the export and import screen: writes a JSON backup, merges one back in, and offers the
 * accounts a bank statement can go into. Both transfers are coroutines that refuse to start while
 * _busy is set and then set it, so one model runs one of them at a time. The model may be
 * destroyed while they wait on dialogs and saves, so each holds a QPointer to itself and tests it
 * before touching members again. Outcomes reach the screen through _message and the changed()
 * signal.
 */
#include "app/screens/import_screen_model.h"

#include "app/elements/pod_feedback.h"
#include "app/models/portfolio_json.h"
#include "app/screens/account_actions.h"
#include "app/services/pod_save_error.h"
#include "platform/file_dialogs.h"
#include "platform/platform_services.h"

#include <QDebug>
#include <QUrl>

#include <exception>
#include <stdexcept>

namespace tessary {

using platform::FileDialogs;
using platform::PlatformServices;

ImportScreenModel::ImportScreenModel(AppProvider& state, QObject* parent)
        : QObject(parent), _state(&state), _pages(&state, this)
{
    // The export button and its tip follow the number of accounts.
    connect(&state, &AppProvider::changed, this, &ImportScreenModel::changed);
}

QString ImportScreenModel::timestamp(const QDateTime& local)
{
    return local.toString(QStringLiteral("yyyyMMdd_HHmm"));
}

// 09:05 on 1 July 2025 gives tessary_backup_20250701_0905.json. The name stops at the minute, so
// two exports within one minute propose the same file name.
QString ImportScreenModel::backupFileName(const QDateTime& local)
{
    return QStringLiteral("tessary_backup_") + timestamp(local) + QStringLiteral(".json");
}

QString ImportScreenModel::exportTip() const
{
    const auto count = _state ? _state->allAccounts().size() : 0;
    return QStringLiteral("**Export JSON**\n\nSave all ") + QString::number(count) + QStringLiteral(" account")
        + (count == 1 ? QString() : QStringLiteral("s"))
        + QStringLiteral(" with their full histories to a Tessary JSON backup file on this device. Keep it "
                         "somewhere safe so you can restore everything later.");
}

QString ImportScreenModel::importTip() const
{
    return QStringLiteral("**Import JSON**\n\nRestore accounts from a Tessary JSON backup file. Accounts already "
                          "present (matched by id) are skipped, so re-importing a backup is safe.");
}

QString ImportScreenModel::description() const
{
    return QStringLiteral("Save a complete JSON backup of all your accounts and their histories, or restore from a "
                          "previously saved backup file. Importing merges with your current accounts — accounts "
                          "already present are skipped.");
}

// Both statementAccounts() and statementImportModelFor() read this list, so a position among the
// names means the same account in the lookup. With open accounts A, B (shares) and C, the names
// are A and C, and index 1 is C.
QList<Account> ImportScreenModel::statementTargets() const
{
    QList<Account> targets;
    if (_state)
        for (const Account& a : _state->openAccounts())
            if (a.type() != AccountType::shares)
                targets.append(a);
    return targets;
}

QStringList ImportScreenModel::statementAccounts() const
{
    QStringList names;
    for (const Account& a : statementTargets())
        names.append(a.name());
    return names;
}

QString ImportScreenModel::statementDescription() const
{
    return QStringLiteral("Bring a statement file from your bank (OFX, QFX, QIF or CSV) into an account: its "
                          "interest and fees become entries and its closing balance is checked. Importing the "
                          "same statement again adds nothing.");
}

StatementImportModel* ImportScreenModel::statementImportModelFor(int index)
{
    // The list is built again at each call, so the index is checked against the accounts as they
    // stand now; -1 or a position past the end gives null.
    const QList<Account> targets = statementTargets();
    if (index < 0 || index >= targets.size())
        return nullptr;
    return _pages.importStatement(targets[index].id());
}

// Takes only models parented to this object; null or a foreign object is ignored. deleteLater()
// puts the deletion off until control is back in the event loop, so a page can call this while the
// model is still in use further up the stack.
void ImportScreenModel::release(QObject* pageModel)
{
    if (pageModel && pageModel->parent() == this)
        pageModel->deleteLater();
}

void ImportScreenModel::setMessage(const QString& text, bool error)
{
    _message = text;
    _messageIsError = error;
    Q_EMIT changed();
}

void ImportScreenModel::setBusy(bool busy)
{
    _busy = busy;
    Q_EMIT changed();
}

QCoro::Task<void> ImportScreenModel::exportBackup()
{
    if (_busy || !_state)
        co_return;
    // Reads null if the model is destroyed while the dialog is open, where a plain this would
    // dangle.
    QPointer<ImportScreenModel> self(this);
    setBusy(true);
    setMessage(QString());
    try {
        const QDateTime now = _clock ? _clock() : QDateTime::currentDateTime();
        const std::string content = encodePortfolio(_state->allAccounts(), PortfolioLayout::backup);
        auto dialogs = PlatformServices::get<FileDialogs>();
        const auto location = co_await dialogs->saveFile(
            QByteArray::fromStdString(content), backupFileName(now), QStringLiteral("application/json"));
        // Without a location the message stays empty, as cleared above, and only the busy flag is
        // reset.
        if (self && location) {
            const QUrl url(*location);
            setMessage(QStringLiteral("Saved to ") + (url.isLocalFile() ? url.toLocalFile() : *location));
        }
    } catch (const std::exception& e) {
        const QString error = QString::fromUtf8(e.what());
        qDebug().noquote() << QStringLiteral("[Export JSON] error: ") + error;
        if (self)
            setMessage(QStringLiteral("Export failed: ") + error, true);
    }
    if (self)
        setBusy(false);
}

QCoro::Task<void> ImportScreenModel::importBackup(QPointer<QQuickItem> context)
{
    if (_busy || !_state)
        co_return;
    QPointer<ImportScreenModel> self(this);
    // The state can go away during the dialog while the model lives on, so it is watched
    // separately.
    QPointer<AppProvider> state = _state;
    setBusy(true);
    setMessage(QString());
    try {
        auto dialogs = PlatformServices::get<FileDialogs>();
        const auto picked = co_await dialogs->openFile(QStringLiteral("Select Tessary JSON backup"), {});
        if (!picked || !self || !state) {
            // Returning here skips the reset at the end, so the flag is cleared first; otherwise
            // both buttons would stay disabled.
            if (self)
                setBusy(false);
            co_return;
        }
        const QByteArray bytes = picked->read();
        const QList<Account> accounts = decodePortfolio(std::string_view(bytes.constData(), size_t(bytes.size())));
        if (accounts.isEmpty()) {
            setMessage(QStringLiteral("No accounts found in \"") + picked->name + QStringLiteral("\"."), true);
            setBusy(false);
            co_return;
        }
        AccountActions actions(state);
        int added = 0;
        // C++ forbids co_await inside a catch handler, so the failure is carried out of it and the
        // dialog is awaited below.
        std::optional<SaveFailure> failure;
        try {
            added = co_await actions.importAccounts(accounts);
        } catch (const PodSaveError& e) {
            failure = e.failure();
        }
        if (self && context) {
            if (!failure) {
                // A file of 5 accounts with 3 added reads "Imported 3 new accounts (2 skipped as
                // duplicates)."
                const auto skipped = accounts.size() - added;
                setMessage(QStringLiteral("Imported ") + QString::number(added) + QStringLiteral(" new account")
                    + (added == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" (") + QString::number(skipped)
                    + QStringLiteral(" skipped as duplicates)."));
            } else {
                co_await showSaveFailure(context, *failure);
                if (self)
                    setMessage(QStringLiteral("Imported accounts were not saved."), true);
            }
        }
    } catch (const std::exception& e) {
        const QString error = QString::fromUtf8(e.what());
        qDebug().noquote() << QStringLiteral("[Import] error: ") + error;
        if (self)
            setMessage(QStringLiteral("Import failed: ") + error, true);
    }
    if (self)
        setBusy(false);
}

} // namespace tessary
