#include "app/models/format_error.h"
#include "app/models/portfolio_json.h"
#include "app/models/portfolio_reader.h"

#include <gtest/gtest.h>

#include <QFile>

#include <thread>

using namespace tessary;

namespace {

std::string testdata(const char* name)
{
    QFile f(QStringLiteral(TESSARY_MODELS_TESTDATA "/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll().toStdString();
}

std::string account(const std::string& members, const std::string& entries = "")
{
    return R"([{"id":"a","name":"n",)" + members + R"("events":[)" + entries + "]}]";
}

std::string entry(const std::string& members)
{
    return R"({"id":"e","date":"2025-01-02T10:00:00.000",)" + members + "}";
}

} // namespace

// The direct reader either reads exactly what the DOM reader reads, or leaves the text to it.
TEST(PortfolioReader, DirectReadAgreesWithTheDomReaderOrGivesUp)
{
    struct Case {
        std::string text;
        bool direct; // read without the DOM reader
    };
    const Case cases[] = {
        {testdata("backup_layout.json"), true},
        {" [ ] ", true},
        {account(
             R"("institution":"Bänk ☕ 年度 😀","type":"shares","symbol":"X.AX","currency":"USD",)"
             R"("currentPrice":1.5,"manualPrice":null,"currentBalance":-3,"currentRate":0.045,"isClosed":true,"note":"q\"\\\/\b\f\n\r\t\u00e9\u0001\u0000",)",
             entry(R"("type":"buy","amount":5,"price":12.25,"note":"¼ of it")") + ","
                 + entry(R"("type":"income","amount":1e2,"bonus":1.5E-3,"rate":123456789012345678)") + ","
                 + entry(R"("type":"unheard-of","previous":0.1,"balance":0,"note":null)") + ","
                 + entry(R"("type":null,"amount":null)")),
            true},
        // Nulls take the defaults; unknown members of any shape are read past.
        {account(R"("institution":null,"type":null,"currency":null,"currentBalance":null,"isClosed":null,)"
                 R"("extra":{"a":[1,{"b":[true,false,null,"s\u0041"]}],"c":{}},"more":[],)"),
            true},
        {R"([{"id":"a","name":"n","events":null,"x":-0.5e-3}])", true},
        // The later of two equal members counts.
        {R"([{"id":"first","id":"second","name":"n","isClosed":true,"isClosed":false}])", true},
        // Left to the DOM reader.
        {R"([{"id":"\ud83d\ude00","name":"n"}])", false},
        {R"([{"i\u0064":"a","name":"n"}])", false},
        {R"([{"id":"a","name":"n","currentBalance":-0}])", false},
        {R"([{"id":"a","name":"n","currentBalance":12345678901234567890}])", false},
        {R"([{"id":"a","name":"n","events":[],"events":null}])", false},
        {"\xEF\xBB\xBF[]", false},
        // Errors, all named by the DOM reader.
        {"", false},
        {"[", false},
        {"[] x", false},
        {"{}", false},
        {"[1]", false},
        {R"([{"id":"a","name":"n","currentBalance":1e400}])", false},
        {R"([{"id":"a","name":"n","currentBalance":01}])", false},
        {R"([{"id":"a","name":"n","currentBalance":1.}])", false},
        {R"([{"id":"a","name":"n","note":"tab	inside"}])", false},
        {"[{\"id\":\"a\",\"name\":\"\xC3\x28\"}]", false},
        {"[{\"id\":\"a\",\"name\":\"\xED\xA0\x80\"}]", false},
        {R"([{"id":"a","name":"n","note":"\x"}])", false},
        {R"([{"id":null,"name":"n"}])", false},
        {R"([{"id":"a"}])", false},
        {R"([{"id":"a","name":"n","isClosed":"yes"}])", false},
        {account("", entry(R"("amount":"5")")), false},
        {account("", R"({"id":"e","date":"2025-02-30"})"), false},
        {account("", R"({"id":"e"})"), false},
        {R"([{"id":"a","name":"n","x":)" + std::string(100, '[') + std::string(100, ']') + "}]", false},
    };
    for (const Case& c : cases) {
        const std::optional<QList<Account>> direct = PortfolioReader::direct(c.text);
        std::optional<QList<Account>> dom;
        try {
            dom = PortfolioReader::dom(c.text);
        } catch (const FormatError&) {
        }
        EXPECT_EQ(direct.has_value(), c.direct) << c.text;
        if (direct) {
            ASSERT_TRUE(dom) << c.text;
            EXPECT_EQ(*direct, *dom) << c.text;
        }
    }
}

namespace {

// Large enough to be read in slices and written in pieces; every account's note holds the text a
// cut between accounts is looked for by, in both layouts, so some cuts land inside strings.
QList<Account> largePortfolio()
{
    QList<Account> accounts;
    // Held in UTC: a local time in the hour repeated when clocks go back does not read back the same.
    const DateTime start = DateTime::fromUsecsSinceEpoch(1427533200LL * 1000000, true);
    for (int a = 0; a < 40; ++a) {
        QList<AccountEvent> events;
        for (int e = 0; e < 700; ++e)
            events.append(AccountEvent({.date = start.addSecs(qint64(e) * 7919 + a * 61),
                .type = e % 3 ? AccountEventType::deposit : AccountEventType::balanceUpdate,
                .amount = e * 1.25 - a,
                .balance = e % 5 ? std::optional<double>(e * 0.1) : std::nullopt,
                .note = e % 7 ? std::nullopt : std::optional<QString>(QStringLiteral("x]},{\"id\": ü"))}));
        accounts.append(Account({.name = QStringLiteral("Account %1").arg(a),
            .note = QStringLiteral("ends ]\n  },\n  {\n    \"id\" here"),
            .events = events}));
    }
    return accounts;
}

} // namespace

// A large portfolio is read in slices and written in pieces at once: the same accounts and bytes
// as one pass, whichever layout, and wherever a cut would fall.
TEST(PortfolioReader, LargePortfolioReadsAndWritesAsInOnePass)
{
    const QList<Account> accounts = largePortfolio();
    std::string oneByOne = "[";
    for (const Account& a : accounts) {
        if (oneByOne.size() > 1)
            oneByOne += ',';
        oneByOne += encodeAccount(a, PortfolioLayout::compact);
    }
    oneByOne += "]";
    const std::string compact = encodePortfolio(accounts, PortfolioLayout::compact);
    ASSERT_GT(compact.size(), size_t(1 << 20));
    EXPECT_EQ(compact, oneByOne);

    const std::vector<std::string> pieces = encodePortfolioPieces(accounts, PortfolioLayout::backup, "head ");
    std::string joined;
    for (const std::string& piece : pieces)
        joined += piece;
    const std::string backup = encodePortfolio(accounts, PortfolioLayout::backup);
    EXPECT_EQ(joined, "head " + backup);
    if (std::thread::hardware_concurrency() > 1) {
        EXPECT_GT(pieces.size(), size_t(1));
    }

    for (const std::string& text : {compact, backup, "\n " + backup + " \n"}) {
        EXPECT_TRUE(PortfolioReader::dom(text) == accounts);
        const std::optional<QList<Account>> direct = PortfolioReader::direct(text);
        ASSERT_TRUE(direct);
        EXPECT_TRUE(*direct == accounts);
    }
    // Damage past the first slice is still found and named by the DOM reader.
    std::string damaged = compact;
    damaged[damaged.size() - damaged.size() / 5] = '\x01';
    EXPECT_FALSE(PortfolioReader::direct(damaged));
    EXPECT_THROW(decodePortfolio(damaged), FormatError);
}
