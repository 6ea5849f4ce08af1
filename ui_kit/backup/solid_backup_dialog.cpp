/*
 * Runs the backup and restore flows behind the backup dialog as two coroutines, which reach the
 * user through a set of hooks and leave the actual work to SolidBackupService. Outcomes come back
 * as an export message, an import message, a busy flag and a progress fraction, whose setters emit
 * changed() so that a bound view can refresh. Both flows share the busy flag, so one cannot start
 * while the other runs. The dialog object may be destroyed while a flow is suspended, so the
 * coroutines hold a QPointer to it and test that before touching members again. A restore that
 * completes ends by closing the application, while a failed or cancelled one leaves it open.
 */
#include "ui_kit/backup/solid_backup_dialog.h"

#include "auth/session/auth_session.h"
#include "platform/platform_services.h"
#include "pod/core/pod_exceptions.h"
#include "pod/resources/app_resources.h"
#include "ui_kit/elements/dialogs.h"
#include "ui_kit/services/solid_pending_writes.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJSEngine>

#include <memory>

namespace tessary::ui {
namespace {

const QString kExportLoginNeeded = QStringLiteral("You must be logged in to create a backup.");
const QString kImportLoginNeeded = QStringLiteral("You must be logged in to restore a backup.");
const QString kImportCancelled = QStringLiteral("Import cancelled.");

// Used both when the header check finds another application's backup and when the restore itself
// throws BackupAppMismatchException, so the two read the same.
QString differentApp(const QString& id)
{
    return QStringLiteral("This backup was created by a different application (\"") + id
        + QStringLiteral("\") and cannot be restored here.");
}

// A check that throws is logged and counts as not signed in, so both flows need only one refusal
// path and no handler of their own around this call.
QCoro::Task<bool> loggedIn()
{
    try {
        co_return co_await auth::isUserLoggedIn();
    } catch (const std::exception& error) {
        qWarning().noquote() << "[SolidBackupDialog] login check failed: " + QString::fromUtf8(error.what());
        co_return false;
    }
}

// The lambdas that are coroutines read their captures from the closure object, not from the
// coroutine frame. Whoever calls a hook must therefore keep the Hooks value alive until the
// returned task has finished.
SolidBackupDialog::Hooks defaultHooks(QPointer<QQuickItem> context)
{
    SolidBackupDialog::Hooks hooks;
    hooks.askKeys = [context](BackupKeyForm* form) -> QCoro::Task<std::optional<SolidBackupDialog::Values>> {
        QVariantMap properties;
        properties.insert(QStringLiteral("form"), QVariant::fromValue<QObject*>(form));
        const QVariant answer = co_await showDialog(context, QStringLiteral("BackupKeyDialog"), properties);
        // Any answer that is not a map counts as cancelling, which callers see as nullopt rather
        // than as empty keys.
        if (answer.typeId() != QMetaType::QVariantMap)
            co_return std::nullopt;
        SolidBackupDialog::Values values;
        const QVariantMap map = answer.toMap();
        // The map is keyed by the form's field keys, such as "securityKey". The flows look their
        // values up under the same strings, so a key renamed in a form must be renamed there too.
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            values.insert(it.key(), it.value().toString());
        co_return values;
    };
    hooks.confirmRestart = [context]() -> QCoro::Task<bool> {
        QVariantMap properties;
        properties.insert(QStringLiteral("title"), QStringLiteral("Restart Required"));
        properties.insert(QStringLiteral("text"),
            QStringLiteral("Restoring a backup replaces the contents of this app's data folder on your "
                           "Pod.\n\nThe app will close and you will need to open it again yourself "
                           "once the restore is done.\n\nDo you want to continue?"));
        properties.insert(QStringLiteral("confirmLabel"), QStringLiteral("Continue"));
        properties.insert(QStringLiteral("iconName"), QStringLiteral("warning"));
        const QVariant answer = co_await showDialog(context, QStringLiteral("ConfirmDialog"), properties);
        // An empty QVariant converts to false, so an answer without a value counts as a refusal.
        co_return answer.toBool();
    };
    // Throws when no file dialogs are registered, which exportTask reports as a failed backup. A
    // nullopt result is reported as a cancellation instead.
    hooks.saveFile = [](QByteArray bytes, QString fileName) -> QCoro::Task<std::optional<QString>> {
        const auto dialogs = platform::PlatformServices::get<platform::FileDialogs>();
        if (!dialogs)
            throw std::runtime_error("no file dialogs on this machine");
        co_return co_await dialogs->saveFile(std::move(bytes), fileName, QStringLiteral("application/gzip"));
    };
    hooks.openFile = []() -> QCoro::Task<std::optional<platform::PickedFile>> {
        const auto dialogs = platform::PlatformServices::get<platform::FileDialogs>();
        if (!dialogs)
            throw std::runtime_error("no file dialogs on this machine");
        const QStringList filters{QStringLiteral("Backup (*.solidbak)")};
        co_return co_await dialogs->openFile(QStringLiteral("Select a backup file"), filters);
    };
    hooks.showCloseApp = [context](QString text) -> QCoro::Task<void> {
        MessageDialogContent content;
        content.title = QStringLiteral("Close and Reopen");
        content.text = text;
        content.dismissible = false;
        content.buttonLabel = QStringLiteral("Close App");
        co_await showMessageDialog(context, content);
    };
    // exit() only asks the event loop to return, so code after the call still runs.
    hooks.quit = [] { QCoreApplication::exit(0); };
    return hooks;
}

// Made outside the coroutines: g++ 12 cannot lower their braced lists there.
std::unique_ptr<BackupKeyForm> exportKeyForm()
{
    auto form = std::make_unique<BackupKeyForm>(QStringLiteral("Export Backup"),
        QStringLiteral("Please verify your current security key. The backup will be encrypted with this key, and you "
                       "will need it again when restoring."),
        QList<BackupKeyForm::Field>{{QStringLiteral("securityKey"), QStringLiteral("Security Key")}});
    // The unique_ptr owns the form. Without this mark the QML engine could take ownership of a
    // parentless object and delete it a second time.
    QJSEngine::setObjectOwnership(form.get(), QJSEngine::CppOwnership);
    return form;
}

std::unique_ptr<BackupKeyForm> importKeyForm(int fileCount)
{
    auto form = std::make_unique<BackupKeyForm>(QStringLiteral("Import Backup"),
        QStringLiteral("This backup holds %1 %2. Enter the original security key it was created with, and the current "
                       "security key for this Pod. Restoring overwrites the contents of this app's data folder, after "
                       "which the app closes and you open it again.")
            .arg(fileCount)
            .arg(filesWord(fileCount)),
        QList<BackupKeyForm::Field>{{QStringLiteral("originalKey"), QStringLiteral("Original Security Key")},
            {QStringLiteral("currentKey"), QStringLiteral("Current Security Key")}});
    QJSEngine::setObjectOwnership(form.get(), QJSEngine::CppOwnership);
    return form;
}

} // namespace

BackupKeyForm::BackupKeyForm(QString title, QString message, QList<Field> fields, QObject* parent)
        : QObject(parent), _title(std::move(title)), _message(std::move(message)), _fields(std::move(fields))
{
}

// keys() and labels() both follow the order of _fields, so index i means the same field in each of
// them and in check().
QStringList BackupKeyForm::keys() const
{
    QStringList keys;
    for (const Field& field : _fields)
        keys.append(field.key);
    return keys;
}

QStringList BackupKeyForm::labels() const
{
    QStringList labels;
    for (const Field& field : _fields)
        labels.append(field.label);
    return labels;
}

// Returns one entry per field, in field order, with an empty string for a field that passes.
// Missing texts count as empty and surplus ones are ignored. With the import form and the texts
// {"abc"}, index 0 passes and index 1 lies past the end, giving {"", "Please enter Current
// Security Key."}.
QStringList BackupKeyForm::check(const QStringList& texts) const
{
    QStringList errors;
    for (qsizetype i = 0; i < _fields.size(); ++i)
        errors.append(i < texts.size() && !texts[i].isEmpty()
                ? QString()
                : QStringLiteral("Please enter ") + _fields[i].label + QLatin1Char('.'));
    return errors;
}

SolidBackupDialog::SolidBackupDialog(QPointer<QQuickItem> context, QObject* parent)
        : SolidBackupDialog(defaultHooks(context), parent)
{
}

SolidBackupDialog::SolidBackupDialog(Hooks hooks, QObject* parent) : QObject(parent), _hooks(std::move(hooks)) { }

QString SolidBackupDialog::intro() const
{
    return QStringLiteral("Save a complete, encrypted backup of this app's data folder, or restore one previously "
                          "created on this or another Pod.");
}

QString SolidBackupDialog::exportTip() const
{
    return QStringLiteral("**Export Backup**\n\nSave all files in this app's data folder to a single, compressed and "
                          "encrypted backup file on this device.");
}

QString SolidBackupDialog::importTip() const
{
    return QStringLiteral("**Import Backup**\n\nRestore a backup created by this application. The backup is decrypted "
                          "with its original security key and re-encrypted with this Pod's current security key, "
                          "overwriting the data folder's contents.\n\nThe app closes once the restore has finished, "
                          "and you then open it again manually.");
}

// Ending a run also resets progress to -1, the value for no known fraction, so an old fraction
// does not carry over into the next run.
void SolidBackupDialog::setBusy(bool busy)
{
    _busy = busy;
    if (!busy)
        _progress = -1;
    Q_EMIT changed();
}

void SolidBackupDialog::setProgress(int done, int total)
{
    // 3 of 12 gives 0.25; the cast keeps this from being integer division. A total of zero or less
    // gives -1 and avoids dividing by zero.
    _progress = total > 0 ? double(done) / total : -1;
    Q_EMIT changed();
}

void SolidBackupDialog::setExportMessage(const QString& text, bool isError)
{
    _exportMessage = text;
    _exportIsError = isError;
    Q_EMIT changed();
}

void SolidBackupDialog::setImportMessage(const QString& text, bool isError)
{
    _importMessage = text;
    _importIsError = isError;
    Q_EMIT changed();
}

BackupProgress SolidBackupDialog::progressReporter()
{
    // The callback is handed to the service and may be called after the dialog is gone, when it
    // does nothing.
    QPointer<SolidBackupDialog> self(this);
    return [self](int done, int total) {
        if (self)
            self->setProgress(done, total);
    };
}

QCoro::Task<void> SolidBackupDialog::exportTask()
{
    // The flag is set before the first co_await, so a second call made while this one is suspended
    // returns here.
    if (_busy)
        co_return;
    QPointer<SolidBackupDialog> self(this);
    setBusy(true);
    const bool signedIn = co_await loggedIn();
    if (!self)
        co_return;
    if (!signedIn) {
        setExportMessage(kExportLoginNeeded, true);
        setBusy(false);
        co_return;
    }
    // The hook gets a raw pointer, so the form stays in this frame until the key dialog has
    // answered.
    const std::unique_ptr<BackupKeyForm> form = exportKeyForm();
    // A copy, because _hooks goes away with the dialog while a hook's coroutine may still be
    // reading its captures.
    const Hooks hooks = _hooks;
    const std::optional<Values> keys = co_await hooks.askKeys(form.get());
    if (!self)
        co_return;
    if (!keys) {
        setExportMessage(QStringLiteral("Backup cancelled."), false);
        setBusy(false);
        co_return;
    }
    try {
        const BackupProgress progress = progressReporter();
        const SolidBackupExport made = co_await SolidBackupService::instance().exportBackup(
            keys->value(QStringLiteral("securityKey")), progress);
        // Needs no check of self first: the hooks and the finished bytes live in this frame, so
        // the backup is still offered for saving when the dialog object has gone.
        const std::optional<QString> path = co_await hooks.saveFile(made.bytes, made.fileName);
        if (!self)
            co_return;
        if (!path)
            setExportMessage(QStringLiteral("Backup cancelled."), false);
        else
            setExportMessage(
                QStringLiteral("Backed up %1 %2 to \"%3\".").arg(made.fileCount).arg(filesWord(made.fileCount), *path),
                false);
    } catch (const pod::SecurityKeyVerificationException&) {
        // This handler stands before the general one so that a wrong key gets its own text without
        // the "Backup failed: " prefix.
        if (self)
            setExportMessage(QStringLiteral("Incorrect security key."), true);
    } catch (const std::exception& error) {
        if (self)
            setExportMessage(QStringLiteral("Backup failed: ") + QString::fromUtf8(error.what()), true);
    }
    // Reached after success and failure alike; the earlier returns clear the flag themselves.
    if (self)
        setBusy(false);
}

// The steps run from cheap to destructive: login, confirmation, file choice, header checks, keys,
// and only then the restore. Nothing is written to the Pod by this flow before importBackup is
// called.
QCoro::Task<void> SolidBackupDialog::importTask()
{
    if (_busy)
        co_return;
    QPointer<SolidBackupDialog> self(this);
    const Hooks hooks = _hooks;
    setBusy(true);
    const bool signedIn = co_await loggedIn();
    if (!self)
        co_return;
    if (!signedIn) {
        setImportMessage(kImportLoginNeeded, true);
        setBusy(false);
        co_return;
    }
    const bool confirmed = co_await hooks.confirmRestart();
    if (!self)
        co_return;
    // Stays empty both when the restart is declined and when the picker is closed, so the two
    // share the cancellation branch below.
    std::optional<platform::PickedFile> picked;
    if (confirmed) {
        try {
            picked = co_await hooks.openFile();
        } catch (const std::exception& error) {
            if (self)
                setImportMessage(QStringLiteral("Restore failed: ") + QString::fromUtf8(error.what()), true);
            if (self)
                setBusy(false);
            co_return;
        }
    }
    if (!self)
        co_return;
    if (!picked) {
        setImportMessage(kImportCancelled, false);
        setBusy(false);
        co_return;
    }
    SolidBackupService& service = SolidBackupService::instance();
    // Set only once importBackup has returned and its result is reported. After the try block it
    // decides whether the application closes.
    std::optional<QString> finalText;
    try {
        const SolidBackupHeader header = service.inspect(picked->read());
        // Tested before the key form appears, so nobody types keys for a backup that cannot be
        // restored here.
        if (!service.isSameApplication(header)) {
            setImportMessage(differentApp(header.appId), true);
            setBusy(false);
            co_return;
        }
        const std::unique_ptr<BackupKeyForm> form = importKeyForm(header.fileCount);
        const std::optional<Values> keys = co_await hooks.askKeys(form.get());
        if (!self)
            co_return;
        if (!keys) {
            setImportMessage(kImportCancelled, false);
            setBusy(false);
            co_return;
        }
        const BackupProgress progress = progressReporter();
        // The current key comes first and the original key last. Both have the same type, so
        // swapping them would still compile.
        const SolidBackupImport result = co_await service.importBackup(
            keys->value(QStringLiteral("currentKey")), header, keys->value(QStringLiteral("originalKey")), progress);
        if (!self)
            co_return;
        // Skipped files do not stop the restore from counting as finished. With 9 restored and 2
        // failures the text is "Restored 9 files (2 skipped).", shown as an error, and the
        // application still goes on to close.
        const int failed = int(result.failures.size());
        QString text = QStringLiteral("Restored %1 %2").arg(result.restored).arg(filesWord(result.restored));
        if (failed > 0)
            text += QStringLiteral(" (%1 skipped)").arg(failed);
        text += QLatin1Char('.');
        setImportMessage(text, failed > 0);
        finalText = text;
    } catch (const BackupAppMismatchException& error) {
        // The two backup exceptions derive from std::runtime_error, so their handlers must precede
        // the std::exception one or their own texts would be lost.
        if (self)
            setImportMessage(differentApp(error.backupAppId), true);
    } catch (const InvalidBackupFileException& error) {
        if (self)
            setImportMessage(error.text(), true);
    } catch (const pod::PodException& error) {
        // Key errors (and the pod's other typed errors) in their own words.
        if (self)
            setImportMessage(error.message(), true);
    } catch (const std::exception& error) {
        if (self)
            setImportMessage(QStringLiteral("Restore failed: ") + QString::fromUtf8(error.what()), true);
    }
    if (!self)
        co_return;
    setBusy(false);
    // Without a final text the restore failed; its message is already set and the application
    // stays open.
    if (!finalText)
        co_return;
    // From here on only locals of this frame are used, so the quit still happens if the dialog
    // object is destroyed while the closing message is up.
    co_await hooks.showCloseApp(*finalText
        + QStringLiteral("\n\nThe app will close now. Please open it again "
                         "manually to load the restored data."));
    // Saves the app started meanwhile land before the process ends.
    co_await SolidPendingWrites::instance().settle();
    hooks.quit();
}

// The model has no parent, so this coroutine owns it until the dialog closes. The QPointer covers
// the case that something else deleted it first.
QCoro::Task<void> showBackupDialog(QPointer<QQuickItem> context)
{
    QPointer<SolidBackupDialog> model(new SolidBackupDialog(context));
    QJSEngine::setObjectOwnership(model.data(), QJSEngine::CppOwnership);
    QVariantMap properties;
    properties.insert(QStringLiteral("model"), QVariant::fromValue<QObject*>(model.data()));
    co_await showDialog(context, QStringLiteral("SolidBackupDialog"), properties);
    // Deferred deletion lets calls still on the stack in the model return first. A flow that is
    // still suspended then finds its QPointer null.
    if (model)
        model->deleteLater();
}

} // namespace tessary::ui
