/*
 * Takes a bank statement from a picked file into one account, through the file, columns, preview
 * and done steps. choose() hands the picked bytes to loadFile(), which sends CSV to the columns
 * step and readColumns(), and other formats straight to setStatement(). Both ways end in replan(),
 * which plans the parsed statement against the account and fills the preview table. A change of
 * kind or of the every-transaction option edits _options and plans again, and runImport() gives
 * the same statement and options to the import action. The two coroutines share _busy, so one does
 * not start while the other waits.
 */
#include "app/pages/statement_import_model.h"

#include "app/elements/pod_feedback.h"
#include "app/models/money_format.h"
#include "app/services/pod_save_error.h"
#include "platform/file_dialogs.h"
#include "platform/platform_services.h"
#include "platform/preferences_store.h"

#include <QLocale>

namespace tessary {
namespace {

// The row limit relayout() gives csvLayout(); setColumn() gives 0, as it needs only the header
// answer.
constexpr int kSampleRows = 4;

// Indexed by CsvColumn, so the order must be the enum's. columnsText() writes these words into
// preferences, so renaming one cuts off layouts remembered under the old word.
const char* const kColumnNames[] = {"date", "amount", "debit", "credit", "description", "balance", "skip"};
// Must stay in the order of separators(), because the page passes an index into either. The order
// also settles ties in likelySeparator().
const QChar kSeparators[] = {QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t'), QLatin1Char('|')};

// The remembered form of a layout: date, skip and amount give "date,skip,amount", which
// restoreColumns() hands to csvColumnsFromText().
QString columnsText(const QList<CsvColumn>& columns)
{
    QStringList names;
    for (CsvColumn c : columns)
        names.append(QString::fromLatin1(kColumnNames[int(c)]));
    return names.join(QLatin1Char(','));
}

// The separator a file's first line uses most, where it uses any; a comma otherwise.
QChar likelySeparator(const QByteArray& bytes)
{
    const QByteArray first = bytes.left(bytes.indexOf('\n'));
    QChar best = QLatin1Char(',');
    qsizetype most = 0;
    for (QChar c : kSeparators) {
        const qsizetype n = first.count(char(c.unicode()));
        // Strictly more, so a tie keeps the earlier separator. "Date;Details;Debit" has two
        // semicolons and no comma, so the semicolon wins.
        if (n > most) {
            most = n;
            best = c;
        }
    }
    return best;
}

QString plural(int n, const char* one, const char* many)
{
    return QString::number(n) + QLatin1Char(' ') + QString::fromLatin1(n == 1 ? one : many);
}

QStringList statementFilters()
{
    // The patterns only narrow the dialog. loadFile() tells the format from the text, so a file
    // picked under the second filter is treated the same.
    return {QStringLiteral("Bank statements (*.ofx *.qfx *.qif *.csv *.OFX *.QFX *.QIF *.CSV)"),
        QStringLiteral("All files (*)")};
}

} // namespace

void StatementPreviewRows::setRows(const QList<StatementRow>& rows, const QString& currency)
{
    // Only the number of rows is compared. loadFile() empties the table first, so a new file with
    // transactions arrives as a reset, while replanning the same statement keeps the count and
    // sends dataChanged.
    const bool sameShape = rows.size() == _rows.size();
    if (!sameShape)
        beginResetModel();
    _rows = rows;
    _currency = currency;
    if (!sameShape)
        endResetModel();
    else if (!rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(rows.size()) - 1));
}

int StatementPreviewRows::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(_rows.size());
}

QString StatementPreviewRows::statusText(StatementRow::Status status)
{
    switch (status) {
    case StatementRow::Status::added:
        return QStringLiteral("New");
    case StatementRow::Status::alreadyThere:
        return QStringLiteral("Already there");
    // There is no default case, so a compiler that checks enum switches can point out a status
    // added later.
    case StatementRow::Status::notImported:
        break;
    }
    return QStringLiteral("Not imported");
}

QVariant StatementPreviewRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const StatementRow& row = _rows[index.row()];
    const StatementTransaction& t = row.transaction;
    switch (role) {
    case dateRole:
        // The locale is fixed, so month names stay English whatever the system's language: "2 Jun
        // 2025".
        return QLocale(QLocale::English).toString(t.date, QStringLiteral("d MMM yyyy"));
    case descriptionRole:
        return t.description;
    case amountRole:
        // The currency is the one replan() passed in, which is the account's.
        return money_format::formatCurrencyAmount(_currency, t.amount);
    case kindIndexRole:
        return int(t.kind);
    case statusRole:
        return statusText(row.status);
    case isNewRole:
        return row.status == StatementRow::Status::added;
    default:
        return {};
    }
}

QHash<int, QByteArray> StatementPreviewRows::roleNames() const
{
    return {{dateRole, "date"}, {descriptionRole, "description"}, {amountRole, "amount"}, {kindIndexRole, "kindIndex"},
        {statusRole, "status"}, {isNewRole, "isNew"}};
}

// The rows are a child of this object and go with it. _state is a QPointer, so a destroyed
// provider reads as an account that is not found.
StatementImportModel::StatementImportModel(AppProvider* state, QString accountId, ImportAction import, QObject* parent)
        : QObject(parent), _state(state), _accountId(std::move(accountId)), _import(std::move(import)),
          _rows(new StatementPreviewRows(this))
{
}

QString StatementImportModel::step() const
{
    // In the order of Step, whose value is the index.
    static const char* const names[] = {"file", "columns", "preview", "done"};
    return QString::fromLatin1(names[int(_step)]);
}

// Looked up by id at each call and returned as a copy, because the account may change or go
// between two steps. Callers must handle an empty result.
std::optional<Account> StatementImportModel::account() const
{
    if (_state)
        for (const Account& a : _state->accounts())
            if (a.id() == _accountId)
                return a;
    return std::nullopt;
}

QString StatementImportModel::fileLine() const
{
    const std::optional<Account> a = account();
    const QString into = QStringLiteral("Into ") + (a ? a->name() : QStringLiteral("an account no longer there"));
    if (!_format)
        return into;
    // The format named is the detected one, not the extension: june.qfx shows as "(OFX)".
    return into + QStringLiteral(" from ") + _fileName + QStringLiteral(" (") + formatName(*_format).toUpper()
        + QStringLiteral(")");
}

QString StatementImportModel::preferenceKey(const QString& accountId, const QString& name)
{
    // For an account id "a1" and the name "header" this gives "statementCsv/a1/header".
    return QStringLiteral("statementCsv/") + accountId + QLatin1Char('/') + name;
}

QStringList StatementImportModel::columnChoices()
{
    // In the order of CsvColumn: setColumn() casts the chosen index straight to the enum.
    return {"Date", "Amount", "Debit", "Credit", "Description", "Balance", "Skip"};
}

QList<int> StatementImportModel::columnIndexes() const
{
    QList<int> indexes;
    for (CsvColumn c : _columns)
        indexes.append(int(c));
    return indexes;
}

QVariantList StatementImportModel::sampleRows() const
{
    QVariantList rows;
    for (const QStringList& fields : _sample) {
        // Rows may have fewer fields than there are columns. With five columns, a row of three
        // fields gets two empty ones, so each row fills the table's width.
        QStringList padded = fields;
        while (padded.size() < _columns.size())
            padded.append(QString());
        rows.append(padded);
    }
    return rows;
}

QStringList StatementImportModel::dateFormats()
{
    // In the order of DateOrder.
    return {"Told by the dates", "dd/mm/yyyy", "mm/dd/yyyy"};
}

QStringList StatementImportModel::separators()
{
    return {"Comma", "Semicolon", "Tab", "Vertical bar"};
}

int StatementImportModel::separatorIndex() const
{
    for (int i = 0; i < int(std::size(kSeparators)); ++i)
        if (kSeparators[i] == _csv.separator)
            return i;
    return 0;
}

QStringList StatementImportModel::kindLabels()
{
    return {"Interest", "Fee", "Other"}; // in the order of TransactionKind
}

QString StatementImportModel::kindTip() const
{
    // The text ends with the first bullet's dash and each newline inside the rules starts another.
    // Trimming keeps a trailing newline from making an empty bullet.
    return QStringLiteral("**Kind**\n\nInterest and fees become entries of their own kind. Where the file does "
                          "not say, the description decides, by the first rule that matches:\n\n- ")
        + kindRulesText().trimmed().replace(QLatin1Char('\n'), QStringLiteral("\n- "));
}

QString StatementImportModel::everyTip() const
{
    return QStringLiteral("**Every transaction**\n\nOff: only interest and fees become entries, and the "
                          "statement's closing balance is recorded as one balance update when the account's "
                          "balance differs from it. On: every transaction becomes an entry.");
}

// Leaves the step alone, so a caller that must change it does so first, before changed() goes out.
void StatementImportModel::fail(const QString& message)
{
    _error = message;
    Q_EMIT changed();
}

QCoro::Task<void> StatementImportModel::choose()
{
    if (_busy)
        co_return;
    // The page can be destroyed while the dialog is open. After the co_await no member may be
    // touched until self has been checked.
    QPointer<StatementImportModel> self(this);
    _busy = true;
    Q_EMIT changed();
    std::optional<platform::PickedFile> picked;
    QByteArray bytes;
    QString error;
    try {
        auto dialogs = platform::PlatformServices::get<platform::FileDialogs>();
        picked = co_await dialogs->openFile(QStringLiteral("Select bank statement"), statementFilters());
        if (picked)
            bytes = picked->read();
    } catch (const std::exception& e) {
        // Kept in a local, since this handler runs before the check that the page still exists.
        error = QStringLiteral("The file could not be read: ") + QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    _busy = false;
    // A cancelled dialog gives neither an error nor a file. On the file step that asks the page to
    // close; on a later step the shown file stays and changed() only tells that _busy has ended.
    if (!error.isEmpty())
        fail(error);
    else if (picked)
        loadFile(picked->name, bytes);
    else if (_step == Step::file)
        Q_EMIT closeRequested();
    else
        Q_EMIT changed();
}

void StatementImportModel::loadFile(const QString& name, const QByteArray& bytes)
{
    // What came from an earlier file is dropped before the new one is judged, so a refused file
    // cannot leave an old preview to import. The bytes are kept because relayout() and
    // readColumns() parse them again. The chosen kinds go, being keyed by the old statement's
    // source ids, while everyTransaction stays.
    _fileName = name;
    _bytes = bytes;
    _error.clear();
    _result.clear();
    _statement.reset();
    _plan.reset();
    _options.kinds.clear();
    _rows->setRows({}, {});
    // Checked before any decoding. A file of exactly the limit passes. Without a format,
    // fileLine() leaves the file out.
    if (bytes.size() > kMaxStatementBytes) {
        _format.reset();
        _step = Step::file;
        fail(name + QStringLiteral(": no statement is larger than %1 MB").arg(kMaxStatementBytes / (1024 * 1024)));
        return;
    }
    // The first 400 bytes decide the format. The minimum is needed because first() may not be
    // asked for more bytes than the view holds.
    _format = detectStatementFormat(
        decodedStatementText(QByteArrayView(bytes).first(std::min<qsizetype>(bytes.size(), 400))));
    // A CSV file that does not split still lands on the columns step, with the error set by
    // relayout(), so another separator can be tried there.
    if (*_format == StatementFormat::csv) {
        _step = Step::columns;
        restoreColumns();
        Q_EMIT changed();
        return;
    }
    try {
        StatementReadOptions read{.format = _format, .csv = {}};
        setStatement(readStatement(bytes, read));
    } catch (const StatementError& e) {
        _step = Step::file;
        fail(name + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
}

void StatementImportModel::restoreColumns()
{
    auto prefs = platform::preferences();
    // Starts from defaults and the separator guessed from this file, then lets each remembered
    // value replace its own part. A missing or unreadable date order or column list falls back
    // alone, without losing the others.
    _csv = CsvOptions{};
    _csv.separator = likelySeparator(_bytes);
    if (const auto separator = prefs->getString(preferenceKey(_accountId, "separator"));
        separator && separator->size() == 1)
        _csv.separator = separator->at(0);
    if (const auto order = prefs->getString(preferenceKey(_accountId, "dateFormat")))
        _csv.dateOrder = dateOrderFromFormat(*order).value_or(DateOrder::either);
    // Left unset when nothing is remembered, and then header() follows what relayout() finds.
    _csv.header = prefs->getBool(preferenceKey(_accountId, "header"));
    if (const auto text = prefs->getString(preferenceKey(_accountId, "columns")))
        _csv.columns = csvColumnsFromText(*text).value_or(QList<CsvColumn>{});
    // An empty list means no layout is known, so the columns are guessed from the file.
    relayout(_csv.columns.isEmpty());
}

void StatementImportModel::rememberColumns() const
{
    auto prefs = platform::preferences();
    prefs->setString(preferenceKey(_accountId, "columns"), columnsText(_csv.columns));
    // Stores the answer in effect, found or stated, so the account's next file takes it as stated.
    prefs->setBool(preferenceKey(_accountId, "header"), header());
    // The first entry of dateFormats() is a label for the user and not a format, so that order is
    // stored as a word of its own.
    prefs->setString(preferenceKey(_accountId, "dateFormat"),
        _csv.dateOrder == DateOrder::either ? QStringLiteral("either") : dateFormats().at(int(_csv.dateOrder)));
    prefs->setString(preferenceKey(_accountId, "separator"), QString(_csv.separator));
}

// The sample and the columns for the current separator; the header found when not stated.
void StatementImportModel::relayout(bool guessColumns)
{
    // A copy, so guessing does not wipe the columns held in _csv. The signal is left to the
    // callers.
    CsvOptions options = _csv;
    if (guessColumns)
        options.columns.clear();
    try {
        const CsvLayout layout = csvLayout(decodedStatementText(_bytes), options, kSampleRows);
        _sample = layout.sample;
        _columns = layout.columns;
        _foundHeader = layout.header;
        _error.clear();
    } catch (const StatementError& e) {
        _sample.clear();
        _columns.clear();
        _error = _fileName + QStringLiteral(": ") + QString::fromUtf8(e.what());
    }
}

void StatementImportModel::setHeader(bool header)
{
    // From here the stated answer wins over _foundHeader, and setColumn() stops looking for a
    // header.
    _csv.header = header;
    Q_EMIT changed();
}

void StatementImportModel::setDateFormatIndex(int index)
{
    if (index < 0 || index >= dateFormats().size())
        return;
    _csv.dateOrder = DateOrder(index);
    Q_EMIT changed();
}

void StatementImportModel::setSeparatorIndex(int index)
{
    // Choosing the current separator again must do nothing, since relayout(true) would replace
    // columns named by hand.
    if (index < 0 || index >= int(std::size(kSeparators)) || kSeparators[index] == _csv.separator)
        return;
    _csv.separator = kSeparators[index];
    relayout(true);
    Q_EMIT changed();
}

void StatementImportModel::setColumn(int column, int choiceIndex)
{
    if (column < 0 || column >= _columns.size() || choiceIndex < 0 || choiceIndex > int(CsvColumn::skip))
        return;
    _columns[column] = CsvColumn(choiceIndex);
    // Whether the first row is a header follows the date column, until the user says.
    if (!_csv.header) {
        // With a first row of "Credit Interest",06/30/2025,+0.85 and the date in column 0, the row
        // reads as a header. Naming column 1 as the date turns that to false.
        CsvOptions options = _csv;
        options.columns = _columns;
        try {
            _foundHeader = csvLayout(decodedStatementText(_bytes), options, 0).header;
        } catch (const StatementError&) {
            // A file that does not split has no columns to name; relayout said so.
        }
    }
    Q_EMIT changed();
}

void StatementImportModel::readColumns()
{
    if (_step != Step::columns)
        return;
    // Trimmed in a copy, so the page keeps its column boxes: date, amount, skip, skip is read as
    // date, amount. A skip in the middle stays, as it holds the place of the columns after it.
    QList<CsvColumn> columns = _columns;
    // Columns left out at the end need not stand in every row.
    while (!columns.isEmpty() && columns.last() == CsvColumn::skip)
        columns.removeLast();
    try {
        CsvOptions options = _csv;
        options.columns = columns;
        // Parsed before anything is stored. If it throws, the layout is not remembered and the
        // page stays on the columns step.
        Statement statement
            = readStatement(_bytes, StatementReadOptions{.format = StatementFormat::csv, .csv = options});
        // Must be set before rememberColumns(), which writes _csv.columns.
        _csv.columns = columns;
        rememberColumns();
        _error.clear();
        setStatement(std::move(statement));
    } catch (const StatementError& e) {
        fail(QString::fromUtf8(e.what()));
    }
}

void StatementImportModel::editColumns()
{
    // Only from the preview; after an import the columns stay closed. The old statement is kept
    // until readColumns() replaces it, and canImport() is false meanwhile because of the step.
    if (_step != Step::preview || !isCsv())
        return;
    _step = Step::columns;
    _error.clear();
    Q_EMIT changed();
}

void StatementImportModel::setStatement(Statement statement)
{
    _statement = std::move(statement);
    _options.kinds.clear();
    // Set before replan(), which sends the signal.
    _step = Step::preview;
    replan();
}

// Needs _statement to be set, which each caller ensures. On success it leaves _error alone, and
// runImport() relies on that to keep its failure message on the page.
void StatementImportModel::replan()
{
    // Dropped first, so a plan that fails leaves nothing for canImport() to accept.
    _plan.reset();
    const std::optional<Account> a = account();
    if (!a) {
        _rows->setRows({}, {});
        fail(QStringLiteral("The account is no longer there."));
        return;
    }
    try {
        _plan = planStatementImport(*a, *_statement, _options);
        _rows->setRows(_plan->rows, a->currency());
    } catch (const StatementError& e) {
        _rows->setRows({}, {});
        _error = QString::fromUtf8(e.what());
        _error[0] = _error[0].toUpper();
    }
    Q_EMIT changed();
}

void StatementImportModel::setKind(int row, int kindIndex)
{
    if (!_statement || row < 0 || row >= _statement->transactions.size() || kindIndex < 0
        || kindIndex > int(TransactionKind::other))
        return;
    const StatementTransaction& t = _statement->transactions[row];
    // Only differences from the file's own kind are kept, so choosing that kind again removes the
    // override.
    if (TransactionKind(kindIndex) == t.kind)
        _options.kinds.remove(t.sourceId);
    else
        _options.kinds.insert(t.sourceId, TransactionKind(kindIndex));
    replan();
}

void StatementImportModel::setEveryTransaction(bool every)
{
    if (every == _options.everyTransaction)
        return;
    _options.everyTransaction = every;
    // Before a statement is read the option is only stored, and the first plan then uses it.
    if (_statement)
        replan();
    else
        Q_EMIT changed();
}

QString StatementImportModel::summary() const
{
    if (!_plan)
        return {};
    // By row: the closing balance's update is the reconciliation line's to tell.
    int counts[3] = {0, 0, 0};
    for (const StatementRow& row : _plan->rows)
        ++counts[int(row.status)];
    QString text = plural(int(_plan->rows.size()), "transaction", "transactions") + QStringLiteral(": ")
        + QString::number(counts[int(StatementRow::Status::added)]) + QStringLiteral(" new, ")
        + QString::number(counts[int(StatementRow::Status::alreadyThere)]) + QStringLiteral(" already there");
    if (const int notImported = counts[int(StatementRow::Status::notImported)])
        text += QStringLiteral(", ") + QString::number(notImported) + QStringLiteral(" not imported");
    return text + QLatin1Char('.');
}

QString StatementImportModel::reconciliation() const
{
    const std::optional<Account> a = account();
    if (!_plan || !a)
        return {};
    return reconciliationText(_plan->reconciliation, a->currency());
}

bool StatementImportModel::canImport() const
{
    // Looks at planned entries, not rows: the balance update is an entry without a row of its own.
    return _step == Step::preview && !_busy && _plan && !_plan->added.isEmpty();
}

QString StatementImportModel::importBlockedReason() const
{
    if (_step != Step::preview || _busy || !_plan || !_plan->added.isEmpty())
        return {};
    return _plan->alreadyThere > 0 ? QStringLiteral("Nothing new: every entry of this statement is already there.")
                                   : QStringLiteral("Nothing to import: the statement has no interest or fees.");
}

QCoro::Task<void> StatementImportModel::runImport()
{
    if (!canImport())
        co_return;
    QPointer<StatementImportModel> self(this);
    _busy = true;
    _error.clear();
    Q_EMIT changed();
    std::optional<StatementImportOutcome> outcome;
    QString failure;
    try {
        // The action takes both arguments by value, so it works on its own copies even if the page
        // goes while it runs.
        outcome = co_await _import(*_statement, _options);
    } catch (const PodSaveError& e) {
        // Reported before the check on self, and without touching a member, so a failed save is
        // told even when the page has been closed.
        reportSaveFailure(QStringLiteral("Could not import the statement into your Pod."), e);
        failure = saveFailureText(e.failure());
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    _busy = false;
    // Read again after the wait, since the account may have gone meanwhile.
    const std::optional<Account> a = account();
    if (outcome && !outcome->accountFound) {
        _error = QStringLiteral("The account is no longer there.");
    } else if (outcome) {
        _result
            = QStringLiteral("Imported %1 entries (%2 already there).").arg(outcome->added).arg(outcome->alreadyThere)
            + QLatin1Char('\n')
            + reconciliationText(outcome->reconciliation, a ? a->currency() : QStringLiteral("AUD"));
        // Only success moves on. After a failure the step stays on the preview, with the statement
        // and choices kept.
        _step = Step::done;
    } else {
        _error = failure;
    }
    // Plans against the account as it now stands, so entries just added show as already there. It
    // also sends changed() for the fields set above.
    replan();
}

} // namespace tessary
