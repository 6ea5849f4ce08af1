/*
 * Pins down the JSON form of portfolios: what decoding accepts, which defaults it fills in, how it
 * words its errors, and the exact bytes that encoding gives. Most tests decode a short literal and
 * then look at the accounts or encode them again. The last ones build accounts and events directly
 * to check copying and generated ids.
 */
#include "app/models/format_error.h"
#include "app/models/json_writer.h"
#include "app/models/portfolio_json.h"

#include <QFile>

#include <gtest/gtest.h>

#include <simdjson.h>

using namespace tessary;

namespace {

// The text is trimmed, so a line break at the end of the data file does not count in a
// byte-for-byte comparison.
std::string readFile(const char* name)
{
    QFile f(QStringLiteral(TESSARY_MODELS_TESTDATA "/") + QLatin1String(name));
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
    // void.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll().trimmed().toStdString();
}

// Wraps members in one account with one event that already has an id and a date. `members` must
// not be empty, since a comma comes before it.
std::string eventJson(const std::string& members)
{
    return R"([{"id":"a","name":"n","events":[{"id":"e","date":"2025-01-02",)" + members + "}]}]";
}

// Returns the message of a FormatError. Any other exception passes through and fails the calling
// test, so a parser error that is not converted does not go unnoticed.
std::string errorOf(const std::string& text)
{
    try {
        decodePortfolio(text);
    } catch (const FormatError& e) {
        return e.what();
    }
    // Matches none of the expected messages, so text that is wrongly accepted shows up as a
    // mismatch.
    return "(no error)";
}

} // namespace

TEST(JsonForm, BackupLayoutRoundTripsByteForByte)
{
    const std::string text = readFile("backup_layout.json");
    const QList<Account> accounts = decodePortfolio(text);
    // Stops the test here if the count is wrong, before the longer comparisons.
    ASSERT_EQ(accounts.size(), 2);
    EXPECT_EQ(encodePortfolio(accounts, PortfolioLayout::backup), text);
    // The compact form is the same document without white space between tokens.
    const std::string compact = encodePortfolio(accounts, PortfolioLayout::compact);
    // In the indented layout a line break is followed by two spaces per level, so this pair must
    // not occur in the compact one.
    EXPECT_EQ(compact.find("\n  "), std::string::npos);
    // Going through the compact text and back to the backup layout shows that the compact form
    // loses nothing.
    EXPECT_EQ(encodePortfolio(decodePortfolio(compact), PortfolioLayout::backup), text);
}

TEST(JsonForm, NumbersAreShortestWithOneDecimalForWholeValues)
{
    struct Case {
        double value;
        const char* text;
    };
    // The cases sit on both sides of each change of notation: 1e20 is still plain and 1e21 is not,
    // 0.000001 is plain and 1.5e-7 is not. 5e-324 is the smallest positive double.
    const Case cases[] = {
        {1500, "1500.0"},
        {0, "0.0"},
        {2.35, "2.35"},
        {0.1, "0.1"},
        {-12.5, "-12.5"},
        {1e21, "1e+21"},
        {1e20, "100000000000000000000.0"},
        {1.5e-7, "1.5e-7"},
        {0.000001, "0.000001"},
        {0.30000000000000004, "0.30000000000000004"},
        {123456789012345680.0, "123456789012345680.0"},
        {5e-324, "5e-324"},
    };
    for (const Case& c : cases) {
        std::string out;
        JsonWriter::appendNumber(out, c.value);
        EXPECT_EQ(out, c.text) << c.value;
        // The text must read back as exactly the same double, so the comparison allows no
        // tolerance.
        EXPECT_EQ(std::strtod(out.c_str(), nullptr), c.value) << out;
    }
}

// An amount given as the integer 5 must be accepted, and it gains its decimal when written, so the
// text changes although the value does not.
TEST(JsonForm, IntegerAmountReadsAsRealAndWritesWithDecimal)
{
    const auto accounts = decodePortfolio(eventJson(R"("type":"deposit","amount":5)"));
    ASSERT_EQ(accounts[0].events()[0].amount(), 5.0);
    EXPECT_NE(encodePortfolio(accounts, PortfolioLayout::compact).find(R"("amount":5.0)"), std::string::npos);
}

// Only the id, name and type are given. The encoded text also shows that defaults are written out,
// that absent optional fields are left out, and in which order the members come.
TEST(JsonForm, MinimalAccountTakesDefaults)
{
    const auto a = decodePortfolio(R"([{"id":"x","name":"Only","type":"savings"}])").at(0);
    EXPECT_EQ(a.currency(), "AUD");
    EXPECT_EQ(a.currentBalance(), 0.0);
    EXPECT_EQ(a.currentRate(), 0.0);
    EXPECT_FALSE(a.isClosed());
    EXPECT_TRUE(a.events().isEmpty());
    EXPECT_EQ(encodeAccount(a, PortfolioLayout::compact),
        R"({"id":"x","name":"Only","type":"savings","currency":"AUD","currentBalance":0.0,"currentRate":0.0,"events":[]})");
}

// An unknown account type becomes other instead of an error. For events, income is read as
// deposit, while an unknown or missing type becomes balanceUpdate.
TEST(JsonForm, TypeNamesFallBack)
{
    const auto accounts = decodePortfolio(R"([{"id":"x","name":"L","type":"loan","events":[
        {"id":"1","date":"2025-01-01","type":"income"},
        {"id":"2","date":"2025-01-01","type":"transfer"},
        {"id":"3","date":"2025-01-01"}]}])");
    const Account& a = accounts.at(0);
    EXPECT_EQ(a.type(), AccountType::other);
    EXPECT_EQ(a.events()[0].type(), AccountEventType::deposit);
    EXPECT_EQ(a.events()[1].type(), AccountEventType::balanceUpdate);
    EXPECT_EQ(a.events()[2].type(), AccountEventType::balanceUpdate);
}

// An explicit null must give the same result as a missing member, for accounts as well as for
// events.
TEST(JsonForm, NullOptionalsReadAsAbsent)
{
    const auto a = decodePortfolio(R"([{"id":"x","name":"N","institution":null,"currentPrice":null,
        "events":[{"id":"e","date":"2025-01-01","amount":null,"note":null}]}])")
                       .at(0);
    EXPECT_FALSE(a.institution());
    EXPECT_FALSE(a.currentPrice());
    EXPECT_FALSE(a.events()[0].amount());
    EXPECT_FALSE(a.events()[0].note());
}

// Each case breaks one rule. The messages give the index of the account and, inside events, of the
// entry, so a bad record can be found in a long text.
TEST(JsonForm, ReadingFailuresNameTheProblem)
{
    struct Case {
        // Owns its text, because some cases are built by eventJson, which returns a temporary
        // string.
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"{}", "the portfolio is not a JSON array"},
        {"[1]", "account at index 0: the account is not an object"},
        {"[{\"name\":\"n\"}]", "account at index 0: missing \"id\""},
        {"[{\"id\":7,\"name\":\"n\"}]", "account at index 0: \"id\" must be a string"},
        {"[{\"id\":\"a\"}]", "account at index 0: missing \"name\""},
        {"[{\"id\":\"a\",\"name\":\"n\",\"currentBalance\":\"12\"}]",
            "account at index 0: \"currentBalance\" must be a number"},
        {"[{\"id\":\"a\",\"name\":\"n\",\"isClosed\":\"yes\"}]",
            "account at index 0: \"isClosed\" must be true or false"},
        {"[{\"id\":\"a\",\"name\":\"n\",\"events\":{}}]", "account at index 0: \"events\" must be an array"},
        {"[{\"id\":\"a\",\"name\":\"n\",\"events\":[3]}]",
            "account at index 0, entry at index 0: the entry is not an object"},
        {eventJson(R"("amount":"5")"), "account at index 0, entry at index 0: \"amount\" must be a number"},
        {R"([{"id":"a","name":"n","events":[{"id":"e"}]}])", "account at index 0, entry at index 0: missing \"date\""},
        {R"([{"id":"a","name":"n","events":[{"id":"e","date":"yesterday"}]}])",
            "account at index 0, entry at index 0: \"date\" does not parse: \"yesterday\""},
        {R"([{"id":"a","name":"n","events":[{"id":"e","date":"2025-02-30"}]}])",
            "account at index 0, entry at index 0: \"date\" does not parse: \"2025-02-30\""},
        {"[", "not JSON: "},
        {"", "not JSON: the text is empty"},
        {"[\"\xff\"]", "the text is not UTF-8"},
    };
    // Only the start of the message is compared, so the case for "not JSON: " does not depend on
    // the words that follow it.
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(c.text).substr(0, c.error.size()), c.error) << c.text;
}

// A missing isClosed stands for false, so an open account must not mention it at all.
TEST(JsonForm, ClosedFlagWrittenOnlyWhenTrue)
{
    Account open(AccountFields{.id = QStringLiteral("o"), .name = QStringLiteral("Open")});
    EXPECT_EQ(encodeAccount(open, PortfolioLayout::compact).find("isClosed"), std::string::npos);
    EXPECT_NE(encodeAccount(open.copyWith({.isClosed = true}), PortfolioLayout::compact).find(R"("isClosed":true)"),
        std::string::npos);
}

// An optional field in copyWith has three states: left out keeps the old value, a value replaces
// it, and cleared() empties it. Plain absence could not tell keeping from emptying.
TEST(JsonForm, CopyWithKeepsOrClearsOptionalFields)
{
    const Account a(
        AccountFields{.name = QStringLiteral("A"), .institution = QStringLiteral("Bank"), .manualPrice = 2.5});
    const Account kept = a.copyWith({.name = QStringLiteral("B")});
    // Qualified because the variable being declared has the same name and would hide the function.
    const Account cleared = a.copyWith({.institution = tessary::cleared<QString>()});
    EXPECT_EQ(kept.institution(), QStringLiteral("Bank"));
    EXPECT_NE(encodeAccount(kept, PortfolioLayout::compact).find("institution"), std::string::npos);
    EXPECT_EQ(encodeAccount(cleared, PortfolioLayout::compact).find("institution"), std::string::npos);
    // Fields that the copy does not name must survive in both copies, the id included, so a copy
    // still stands for the same account.
    for (const Account& copy : {kept, cleared}) {
        EXPECT_EQ(copy.id(), a.id());
        EXPECT_EQ(copy.manualPrice(), 2.5);
    }
    const AccountEvent e({.date = DateTime::now(), .type = AccountEventType::interest, .amount = 1, .bonus = 2});
    // Clears one field and sets another in a single call; the amount, named in neither, must stay.
    const AccountEvent e2 = e.copyWith({.bonus = tessary::cleared<double>(), .note = QStringLiteral("x")});
    EXPECT_EQ(e2.id(), e.id());
    EXPECT_EQ(e2.amount(), 1.0);
    EXPECT_FALSE(e2.bonus());
    EXPECT_EQ(e2.note(), QStringLiteral("x"));
}

// No id is given, so each account must make its own.
TEST(JsonForm, GeneratedIdsAreVersion4Uuids)
{
    const Account a(AccountFields{.name = QStringLiteral("A")});
    const Account b(AccountFields{.name = QStringLiteral("B")});
    EXPECT_EQ(a.id().size(), 36);
    // A UUID in text form is 32 hex digits and 4 dashes, and the character at index 14 is its
    // version.
    EXPECT_EQ(a.id()[14], QLatin1Char('4'));
    EXPECT_NE(a.id(), b.id());
}
