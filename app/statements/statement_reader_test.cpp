/*
 * Checks the reading of statement files in three formats, from whole sample files down to single
 * amounts, dates and descriptions. A table of files with their expected contents drives the main
 * test; smaller tests pass bytes straight to readStatement or call the parsing helpers. They also
 * fix the source ids made for transactions that carry none, and the wording of the errors for
 * damaged files.
 */
#include "app/statements/statement_reader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

namespace tessary {
namespace {

QString dataPath(const QString& name)
{
    return QStringLiteral(TESSARY_STATEMENTS_TESTDATA "/") + name;
}

struct Expected {
    QDate date;
    double amount;
    QString description;
    TransactionKind kind;
    QString sourceId; // empty: a hashed id
};

// One sample file, the options to read it with and the whole Statement expected. The currency,
// closing balance and closing date are empty where the reader must report none, as for the QIF
// file.
struct FileCase {
    QString file;
    StatementReadOptions options;
    StatementFormat format;
    std::optional<QString> currency;
    std::optional<double> closingBalance;
    std::optional<QDate> closingDate;
    QList<Expected> transactions;
};

constexpr auto interest = TransactionKind::interest;
constexpr auto fee = TransactionKind::fee;
constexpr auto other = TransactionKind::other;

// Debits and credits have columns of their own in this layout, yet the reader must return one
// signed amount, so the fee of 10.00 is expected as -10.00. The column text has to parse, since
// the result is dereferenced unchecked.
StatementReadOptions semicolonColumns()
{
    StatementReadOptions options;
    options.csv.separator = QLatin1Char(';');
    options.csv.columns = *csvColumnsFromText(u"date,description,debit,credit,balance");
    return options;
}

const QList<FileCase>& fileCases()
{
    // Built once, on the first call, and shared after that. In the newest-first file the closing
    // balance must come from the latest day, 31 January, which is the first row: 1250.00 - 25.00 -
    // 25.00 + 0.85 = 1200.85. That file also has two identical transfers on 15 January, which the
    // id check needs.
    static const QList<FileCase> cases{
        {"savings_sgml.ofx", {}, StatementFormat::ofx, "AUD", 1451.15, QDate(2025, 6, 30),
            {{QDate(2025, 6, 2), 500.00, "Salary ACME & Co", other, "202506020001"},
                {QDate(2025, 6, 15), -2.50, "Account keeping", fee, "202506150002"},
                {QDate(2025, 6, 20), -45.10, "Card purchase / Fee-free ATM nearby", other, "202506200003"},
                {QDate(2025, 6, 30), -5.00, "Monthly fee", fee, "202506300004"},
                {QDate(2025, 6, 30), 3.75, "Credit interest", interest, "202506300005"}}},
        {"card_xml.qfx", {}, StatementFormat::ofx, "USD", -1252.76, QDate(2025, 7, 31),
            {{QDate(2025, 7, 3), -1234.56, "Airline <Sydney>", other, "CC-0703-A"},
                {QDate(2025, 7, 31), -18.20, "Purchase interest", interest, "CC-0731-B"}}},
        {"month_first.qif", {}, StatementFormat::qif, std::nullopt, std::nullopt, std::nullopt,
            {{QDate(2024, 12, 31), 1000.00, "Deposit from savings", other, {}},
                {QDate(2025, 1, 13), -4.00, "Bank fee / Overseas transaction fee", fee, {}},
                {QDate(2025, 1, 31), 0.85, "INTEREST CREDIT", interest, {}}}},
        {"newest_first_no_header.csv", {}, StatementFormat::csv, std::nullopt, 1200.85, QDate(2025, 1, 31),
            {{QDate(2025, 1, 31), 0.85, "Credit Interest", interest, {}},
                {QDate(2025, 1, 15), -25.00, "TRANSFER TO SAVINGS, NETBANK", other, {}},
                {QDate(2025, 1, 15), -25.00, "TRANSFER TO SAVINGS, NETBANK", other, {}},
                {QDate(2025, 1, 2), 1250.00, "Salary", other, {}}}},
        {"debit_credit.csv", semicolonColumns(), StatementFormat::csv, std::nullopt, 985.50, QDate(2025, 3, 31),
            {{QDate(2025, 3, 1), 1000.00, "Opening transfer", other, {}},
                {QDate(2025, 3, 5), -4.50, "Coffee; \"flat white\"", other, {}},
                {QDate(2025, 3, 31), -10.00, "Account Keeping Fee", fee, {}}}},
    };
    return cases;
}

TEST(StatementReader, EachFormatGivesItsTransactionsInFileOrder)
{
    for (const FileCase& c : fileCases()) {
        SCOPED_TRACE(c.file.toStdString());
        const Statement s = readStatementFile(dataPath(c.file), c.options);
        EXPECT_EQ(s.format, c.format);
        EXPECT_EQ(s.currency, c.currency);
        EXPECT_EQ(s.closingBalance, c.closingBalance);
        EXPECT_EQ(s.closingDate, c.closingDate);
        // Fatal, because the loop below indexes both lists with the same i.
        ASSERT_EQ(s.transactions.size(), c.transactions.size());
        QSet<QString> ids;
        for (qsizetype i = 0; i < c.transactions.size(); ++i) {
            const StatementTransaction& t = s.transactions[i];
            const Expected& e = c.transactions[i];
            SCOPED_TRACE(i);
            EXPECT_EQ(t.date, e.date);
            EXPECT_DOUBLE_EQ(t.amount, e.amount);
            EXPECT_EQ(t.description, e.description);
            EXPECT_EQ(t.kind, e.kind);
            if (!e.sourceId.isEmpty()) {
                EXPECT_EQ(t.sourceId, e.sourceId);
            }
            ids.insert(t.sourceId);
        }
        // A set drops duplicates, so it is smaller than the list if two transactions share an id.
        // The two equal transfers of 15 January would be the first to collide.
        EXPECT_EQ(ids.size(), c.transactions.size()) << "source ids repeat";
    }
}

// A hashed id is a common part followed by a count among equal transactions of a day. chopped(2)
// cuts off the "-1" or "-2", so both coffees of 3 February share the rest, while the coffee of 4
// February differs through its date alone.
TEST(StatementReader, HashedIdsAreStableAndNumberIdenticalTransactionsOfADay)
{
    const QByteArray twoCoffees = "03/02/2025,-4.50,Coffee\n03/02/2025,-4.50,Coffee\n04/02/2025,-4.50,Coffee\n";
    const Statement first = readStatement(twoCoffees, {});
    ASSERT_EQ(first.transactions.size(), 3);
    const QString a = first.transactions[0].sourceId;
    const QString b = first.transactions[1].sourceId;
    EXPECT_TRUE(a.endsWith(u"-1")) << a.toStdString();
    EXPECT_EQ(b.chopped(2), a.chopped(2));
    EXPECT_TRUE(b.endsWith(u"-2")) << b.toStdString();
    EXPECT_NE(first.transactions[2].sourceId.chopped(2), a.chopped(2));
    // The same transactions in another file, among other rows, keep their ids.
    const Statement later = readStatement("02/02/2025,+10.00,Refund\n" + twoCoffees, {});
    EXPECT_EQ(later.transactions[1].sourceId, a);
    EXPECT_EQ(later.transactions[2].sourceId, b);
}

TEST(StatementReader, DateOrderFollowsTheFileOrWhatIsStated)
{
    struct Case {
        QByteArray csv;
        DateOrder stated;
        QDate first;
    };
    // One row can settle the order for the whole file: 13 cannot be a month, so "01/13/2025" makes
    // the earlier "05/02/2025" the 2nd of May. A stated order decides when the rows leave it open,
    // but does not touch dates that start with the year. A year of two digits, 25, is read as
    // 2025.
    const QList<Case> cases{
        {"05/02/2025,1,x\n", DateOrder::either, QDate(2025, 2, 5)}, // nothing tells: day first
        {"05/02/2025,1,x\n01/13/2025,1,y\n", DateOrder::either, QDate(2025, 5, 2)},
        {"05/02/2025,1,x\n", DateOrder::monthFirst, QDate(2025, 5, 2)},
        {"2025-02-05,1,x\n", DateOrder::monthFirst, QDate(2025, 2, 5)}, // year first is always y-m-d
        {"20250205,1,x\n", DateOrder::either, QDate(2025, 2, 5)},
        {"5/2/25,1,x\n", DateOrder::either, QDate(2025, 2, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.csv.toStdString());
        StatementReadOptions options;
        options.csv.dateOrder = c.stated;
        EXPECT_EQ(readStatement(c.csv, options).transactions.first().date, c.first);
    }
    EXPECT_EQ(dateOrderFromFormat(u"mm/dd/yyyy"), DateOrder::monthFirst);
    EXPECT_EQ(dateOrderFromFormat(u"dd-mm-yy"), DateOrder::dayFirst);
    // A format without a day and a month says nothing about their order, so the result is empty
    // and not a default.
    EXPECT_EQ(dateOrderFromFormat(u"yyyy"), std::nullopt);
}

TEST(StatementReader, AmountsWithSignsGroupsAndBrackets)
{
    // A comma is accepted only where it splits off groups of three digits, so "1,234.56" is read
    // while "12,50" and "1,2345.00" are refused instead of being taken as 1250 or 12345. Brackets
    // mean a negative amount. A sign may stand before the dollar symbol, but a space may not
    // follow it.
    const QList<std::pair<QString, std::optional<double>>> cases{
        {"+12.50", 12.5},
        {"-25.00", -25.0},
        {"1,234.56", 1234.56},
        {"-$1,000", -1000.0},
        {"(7.25)", -7.25},
        {"$ 3", std::nullopt},
        {"12,50", std::nullopt},
        {"1,2345.00", std::nullopt},
        {"", std::nullopt},
        {"--1", std::nullopt},
        {"1.2.3", std::nullopt},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(parseStatementAmount(text), value) << text.toStdString();
}

TEST(StatementReader, KindRulesMatchWholeWords)
{
    // A hyphen joins words while a spaced dash parts them: "Fee-free ATM" holds no word "fee", but
    // "ATM fee - overseas" does. Matching parts of words would make "Feedback" a fee and
    // "Interested" interest.
    const QList<std::pair<QString, TransactionKind>> cases{
        {"Credit Interest", interest},
        {"INT PAID", interest},
        {"Monthly Account Keeping", fee},
        {"Overseas txn fee", fee},
        {"Coffee", other},
        {"Feedback Pty Ltd", other},
        {"Interested Parties", other},
        {"Fee-free ATM", other},
        {"ATM fee - overseas", fee},
    };
    for (const auto& [description, kind] : cases)
        EXPECT_EQ(kindFromDescription(description), kind) << description.toStdString();
    EXPECT_TRUE(kindRulesText().contains(u"\"service charge\" in the description: fee"));
}

TEST(StatementReader, HeaderIsFoundOrStated)
{
    // The amounts are quoted because they contain the separator; unquoted, "+2,000.00" would fall
    // into two fields.
    const QByteArray withHeader
        = "Transaction Date,Narrative,Amount,Balance\n01/03/2025,Wage,\"+2,000.00\",\"2,000.00\"\n";
    const Statement found = readStatement(withHeader, {});
    ASSERT_EQ(found.transactions.size(), 1);
    EXPECT_EQ(found.transactions[0].description, u"Wage");
    EXPECT_EQ(found.closingBalance, 2000.0);

    // With the header stated as absent, the first line is read as a transaction, even though it
    // could be recognised as a header.
    StatementReadOptions noHeader;
    noHeader.csv.header = false;
    noHeader.csv.columns = *csvColumnsFromText(u"skip,description,amount,skip");
    EXPECT_THROW(readStatement(withHeader, noHeader), StatementError); // its header's amount is no number
}

TEST(StatementReader, DamagedFilesAreRefusedNamingWhatIsWrong)
{
    struct Case {
        QString file;
        std::string says;
    };
    // Each text is searched for within the message, since the file's path comes before it. The
    // mixed dates must name both lines, because either could be the wrong one.
    const QList<Case> cases{
        {"bad_amount.ofx", "line 27: <TRNAMT> \"5,00.0\" is not an amount"},
        {"wrong_close.ofx", "line 29: </BANKLIST> closes an element that is not open"},
        {"cut_short.qfx", "<STMTTRN> is never closed"},
        {"bad_amount.qif", "line 8: \"four dollars\" is not an amount"},
        {"mixed_dates.qif", "line 5: the date \"01/31/2025\" has the month first, but line 2 has the day first"},
        {"bad_amount.csv", "line 3: the amount \"12,50\" (column 2) is not an amount"},
        {"open_quote.csv", "line 2: a quoted field is never closed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        try {
            readStatementFile(dataPath(QStringLiteral("errors/") + c.file), {});
            // Reached only if the damaged file was read without an error; without it such a case
            // would pass unnoticed.
            ADD_FAILURE() << "read";
        } catch (const StatementError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

TEST(StatementReader, TooLargeAFileIsRefusedUnread)
{
    // One byte over the limit is the smallest size refused. The message counts whole megabytes,
    // rounded down, so only the part about the limit is compared.
    const QByteArray huge(kMaxStatementBytes + 1, ' ');
    try {
        readStatement(huge, {});
        ADD_FAILURE() << "read";
    } catch (const StatementError& e) {
        EXPECT_NE(std::string(e.what()).find("no statement is larger than 50 MB"), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace tessary
