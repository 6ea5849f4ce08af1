#pragma once

#include "app/screens/page_models.h"
#include "app/services/app_provider.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace tessary {

// The export and import screen: a JSON backup of every account to a file on this machine, and a
// merging restore from one. The file dialogs are the platform's.
class ImportScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the shell with the application state")

    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool hasMessage READ hasMessage NOTIFY changed)
    Q_PROPERTY(bool messageIsError READ messageIsError NOTIFY changed)
    Q_PROPERTY(bool exportEnabled READ exportEnabled NOTIFY changed)
    Q_PROPERTY(bool importEnabled READ importEnabled NOTIFY changed)
    Q_PROPERTY(QString exportTip READ exportTip NOTIFY changed)
    Q_PROPERTY(QString importTip READ importTip CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    Q_PROPERTY(QStringList statementAccounts READ statementAccounts NOTIFY changed)
    Q_PROPERTY(QString statementDescription READ statementDescription CONSTANT)

public:
    explicit ImportScreenModel(AppProvider& state, QObject* parent = nullptr);

    // An empty clock restores the system's local time.
    void setClock(std::function<QDateTime()> clock) { _clock = std::move(clock); }

    // 20250701_0905 for 09:05 on 1 July 2025.
    static QString timestamp(const QDateTime& local);
    static QString backupFileName(const QDateTime& local);

    bool busy() const { return _busy; }
    QString message() const { return _message; }
    bool hasMessage() const { return !_message.isEmpty(); }
    bool messageIsError() const { return _messageIsError; }
    bool exportEnabled() const { return !_busy && !_state->allAccounts().isEmpty(); }
    bool importEnabled() const { return !_busy; }
    QString exportTip() const;
    QString importTip() const;
    QString title() const { return QStringLiteral("Export & Import"); }
    QString description() const;
    // The open accounts a bank statement can go into, by name, in the state's order.
    QStringList statementAccounts() const;
    QString statementDescription() const;
    // The statement import page for the account at `index` of statementAccounts; it hands the
    // model back with release() when it closes.
    Q_INVOKABLE tessary::StatementImportModel* statementImportModelFor(int index);
    Q_INVOKABLE void release(QObject* pageModel);

    // `context` is the screen: dialogs open over it, and nothing is reported once it has gone.
    Q_INVOKABLE void exportJson() { exportBackup(); }
    Q_INVOKABLE void importJson(QQuickItem* context) { importBackup(context); }
    QCoro::Task<void> exportBackup();
    QCoro::Task<void> importBackup(QPointer<QQuickItem> context);

    void setMessage(const QString& text, bool error = false);

Q_SIGNALS:
    void changed();

private:
    void setBusy(bool busy);

    QList<Account> statementTargets() const;

    QPointer<AppProvider> _state;
    PageModels _pages;
    std::function<QDateTime()> _clock;
    bool _busy = false;
    QString _message;
    bool _messageIsError = false;
};

} // namespace tessary
