#pragma once

#include "platform/file_dialogs.h"
#include "ui_kit/backup/solid_backup_service.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace tessary::ui {

// Opens the "Backup" dialog over the window of `context` (the profile menu's "Backup Pod");
// completes when it closes.
QCoro::Task<void> showBackupDialog(QPointer<QQuickItem> context);

// The key form of the export and import prompts: hidden fields, each required.
class BackupKeyForm : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the backup dialog")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QStringList keys READ keys CONSTANT)
    Q_PROPERTY(QStringList labels READ labels CONSTANT)

public:
    struct Field {
        QString key;
        QString label;
    };
    BackupKeyForm(QString title, QString message, QList<Field> fields, QObject* parent = nullptr);

    QString title() const { return _title; }
    QString message() const { return _message; }
    QStringList keys() const;
    QStringList labels() const;
    // One error text per field ("" when it passes): "Please enter " + label + "." for an empty one.
    Q_INVOKABLE QStringList check(const QStringList& texts) const;

private:
    QString _title;
    QString _message;
    QList<Field> _fields;
};

class SolidBackupDialog : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by showBackupDialog")
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString exportMessage READ exportMessage NOTIFY changed)
    Q_PROPERTY(bool exportIsError READ exportIsError NOTIFY changed)
    Q_PROPERTY(QString importMessage READ importMessage NOTIFY changed)
    Q_PROPERTY(bool importIsError READ importIsError NOTIFY changed)
    Q_PROPERTY(QString intro READ intro CONSTANT)
    Q_PROPERTY(QString exportTip READ exportTip CONSTANT)
    Q_PROPERTY(QString importTip READ importTip CONSTANT)

public:
    using Values = QMap<QString, QString>;
    // What the flows ask of the user and the machine; the defaults open this module's dialogs and
    // the platform's file dialogs, tests give their own.
    struct Hooks {
        std::function<QCoro::Task<std::optional<Values>>(BackupKeyForm* form)> askKeys;
        std::function<QCoro::Task<bool>()> confirmRestart;
        std::function<QCoro::Task<std::optional<QString>>(QByteArray bytes, QString fileName)> saveFile;
        std::function<QCoro::Task<std::optional<platform::PickedFile>>()> openFile;
        // The last, undismissable dialog; completes when "Close App" is pressed.
        std::function<QCoro::Task<void>(QString text)> showCloseApp;
        std::function<void()> quit;
    };

    explicit SolidBackupDialog(QPointer<QQuickItem> context, QObject* parent = nullptr);
    SolidBackupDialog(Hooks hooks, QObject* parent);

    bool busy() const { return _busy; }
    double progress() const { return _progress; }
    QString exportMessage() const { return _exportMessage; }
    bool exportIsError() const { return _exportIsError; }
    QString importMessage() const { return _importMessage; }
    bool importIsError() const { return _importIsError; }
    QString intro() const;
    QString exportTip() const;
    QString importTip() const;

    Q_INVOKABLE void startExport() { exportTask(); }
    Q_INVOKABLE void startImport() { importTask(); }
    Q_INVOKABLE void close() { Q_EMIT closeRequested(); }

    QCoro::Task<void> exportTask();
    QCoro::Task<void> importTask();

Q_SIGNALS:
    void changed();
    void closeRequested();

private:
    void setBusy(bool busy);
    void setProgress(int done, int total);
    void setExportMessage(const QString& text, bool isError);
    void setImportMessage(const QString& text, bool isError);
    BackupProgress progressReporter();

    Hooks _hooks;
    bool _busy = false;
    double _progress = -1;
    QString _exportMessage;
    bool _exportIsError = false;
    QString _importMessage;
    bool _importIsError = false;
};

} // namespace tessary::ui
