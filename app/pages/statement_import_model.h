#pragma once

#include "app/services/app_provider.h"
#include "app/statements/statement_command.h"
#include "app/statements/statement_reader.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace tessary {

// The preview table: one row per transaction of the statement, in file order.
class StatementPreviewRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the statement import page")

public:
    enum Role { dateRole = Qt::UserRole + 1, descriptionRole, amountRole, kindIndexRole, statusRole, isNewRole };

    using QAbstractListModel::QAbstractListModel;

    // Rows of the same statement change in place, so a row's kind box keeps the focus.
    void setRows(const QList<StatementRow>& rows, const QString& currency);
    const QList<StatementRow>& rows() const { return _rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    static QString statusText(StatementRow::Status status);

private:
    QList<StatementRow> _rows;
    QString _currency;
};

// The statement import page of one account: a file picked, its format found from its text, for
// CSV the columns named (remembered per account), the preview with a kind per row, then Import.
class StatementImportModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen that opens the page")

    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString step READ step NOTIFY changed)
    Q_PROPERTY(QString fileLine READ fileLine NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool isCsv READ isCsv NOTIFY changed)
    Q_PROPERTY(QStringList columnChoices READ columnChoices CONSTANT)
    Q_PROPERTY(QList<int> columnIndexes READ columnIndexes NOTIFY changed)
    Q_PROPERTY(QVariantList sampleRows READ sampleRows NOTIFY changed)
    Q_PROPERTY(bool header READ header WRITE setHeader NOTIFY changed)
    Q_PROPERTY(QStringList dateFormats READ dateFormats CONSTANT)
    Q_PROPERTY(int dateFormatIndex READ dateFormatIndex WRITE setDateFormatIndex NOTIFY changed)
    Q_PROPERTY(QStringList separators READ separators CONSTANT)
    Q_PROPERTY(int separatorIndex READ separatorIndex WRITE setSeparatorIndex NOTIFY changed)
    Q_PROPERTY(tessary::StatementPreviewRows* rows READ rows CONSTANT)
    Q_PROPERTY(QStringList kindLabels READ kindLabels CONSTANT)
    Q_PROPERTY(QString kindTip READ kindTip CONSTANT)
    Q_PROPERTY(bool everyTransaction READ everyTransaction WRITE setEveryTransaction NOTIFY changed)
    Q_PROPERTY(QString everyTip READ everyTip CONSTANT)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(QString reconciliation READ reconciliation NOTIFY changed)
    Q_PROPERTY(bool canImport READ canImport NOTIFY changed)
    Q_PROPERTY(QString importBlockedReason READ importBlockedReason NOTIFY changed)
    Q_PROPERTY(QString resultText READ resultText NOTIFY changed)

public:
    // Brings the statement into the account through the one command and saves; raises on failure.
    using ImportAction = std::function<QCoro::Task<StatementImportOutcome>(Statement, StatementImportOptions)>;

    StatementImportModel(AppProvider* state, QString accountId, ImportAction import, QObject* parent = nullptr);

    // The steps: "file" (none read yet), "columns" (a CSV file's columns to name), "preview", "done".
    QString step() const;
    QString title() const { return QStringLiteral("Import statement"); }
    QString fileLine() const;
    QString error() const { return _error; }
    bool busy() const { return _busy; }
    bool isCsv() const { return _format == StatementFormat::csv; }

    static QStringList columnChoices();
    QList<int> columnIndexes() const;
    QVariantList sampleRows() const;
    // As stated by the user (or remembered), else as the file's first row shows.
    bool header() const { return _csv.header.value_or(_foundHeader); }
    void setHeader(bool header);
    static QStringList dateFormats();
    int dateFormatIndex() const { return int(_csv.dateOrder); }
    void setDateFormatIndex(int index);
    static QStringList separators();
    int separatorIndex() const;
    void setSeparatorIndex(int index);

    StatementPreviewRows* rows() const { return _rows; }
    static QStringList kindLabels();
    QString kindTip() const;
    bool everyTransaction() const { return _options.everyTransaction; }
    void setEveryTransaction(bool every);
    QString everyTip() const;
    QString summary() const;
    QString reconciliation() const;
    bool canImport() const;
    QString importBlockedReason() const;
    QString resultText() const { return _result; }

    // Opens the platform's file dialog; a first choice cancelled asks the page to close.
    Q_INVOKABLE void chooseFile() { choose(); }
    // The page opened: the file dialog, unless a file was given already.
    Q_INVOKABLE void start()
    {
        if (_fileName.isEmpty())
            choose();
    }
    QCoro::Task<void> choose();
    // A picked file: its format found from its text; CSV goes to the columns step.
    void loadFile(const QString& name, const QByteArray& bytes);
    Q_INVOKABLE void setColumn(int column, int choiceIndex);
    // Reads the CSV file with the columns as named; they are remembered for the account.
    Q_INVOKABLE void readColumns();
    Q_INVOKABLE void editColumns();
    Q_INVOKABLE void setKind(int row, int kindIndex);
    Q_INVOKABLE void importStatement() { runImport(); }
    QCoro::Task<void> runImport();

    // Where a CSV layout is remembered for an account.
    static QString preferenceKey(const QString& accountId, const QString& name);

Q_SIGNALS:
    void changed();
    void closeRequested();

private:
    enum class Step { file, columns, preview, done };

    std::optional<Account> account() const;
    void setStatement(Statement statement);
    void replan();
    void relayout(bool guessColumns);
    void rememberColumns() const;
    void restoreColumns();
    void fail(const QString& message);

    QPointer<AppProvider> _state;
    QString _accountId;
    ImportAction _import;
    Step _step = Step::file;
    bool _busy = false;
    QString _error;
    QString _fileName;
    QByteArray _bytes;
    std::optional<StatementFormat> _format;
    CsvOptions _csv;
    QList<CsvColumn> _columns; // one per field of the widest sample row
    bool _foundHeader = false;
    QList<QStringList> _sample;
    std::optional<Statement> _statement;
    StatementImportOptions _options;
    std::optional<StatementImport> _plan;
    QString _result;
    StatementPreviewRows* _rows;
};

} // namespace tessary
