/*
 * Checks that a list of accounts can be written as JSON into a triple-quoted literal of a Turtle
 * document and read back. buildTtl makes the document, extractJson finds the literal's text and
 * accountsFromDocument turns it into accounts. The cases keep two outcomes apart: an empty list,
 * which is a valid answer, and a document that cannot be read, which throws FormatError.
 */
#include "app/models/format_error.h"
#include "app/models/portfolio_json.h"
#include "app/services/pod_service.h"

#include <gtest/gtest.h>

using namespace tessary;

namespace {

Account withNote(const QString& note)
{
    return Account(AccountFields{.id = QStringLiteral("a1"), .name = QStringLiteral("Spar ☂"), .note = note})
        .applyEvent(AccountEvent({.id = QStringLiteral("e1"),
            .date = DateTime::fromLocal(QDate(2025, 7, 1), QTime(9, 5)),
            .type = AccountEventType::created,
            .amount = 5}));
}

} // namespace

TEST(AccountsDocument, ExactTextOfAnEmptyPortfolio)
{
    EXPECT_EQ(PodService::buildTtl({}),
        "@prefix tessary: <https://tessary.app/ont/> .\n"
        "@prefix xsd:      <http://www.w3.org/2001/XMLSchema#> .\n"
        "\n"
        "tessary:accounts_ttl a tessary:AccountList ;\n"
        "  tessary:accounts \"\"\"[]\"\"\" .\n");
    EXPECT_TRUE(PodService::accountsFromDocument(PodService::buildTtl({})).isEmpty());
}

TEST(AccountsDocument, TripleQuotesInANoteSurviveTheRoundTrip)
{
    // The note holds the literal's own delimiter, a line break and a backslash: written unescaped,
    // its quotes would end the literal early.
    const QList<Account> accounts{withNote(QStringLiteral("he said \"\"\"hi\"\"\"\nand left \\ "))};
    const std::string doc = PodService::buildTtl(accounts);
    EXPECT_EQ(PodService::accountsFromDocument(doc), accounts);
}

TEST(AccountsDocument, ExtractionCases)
{
    const std::string json = encodePortfolio({withNote({})}, PortfolioLayout::backup); // spread over lines
    // White space around the JSON is cut off, and tessary:accountsList does not count as
    // tessary:accounts: the third document gives [2], not [1].
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"tessary:accounts \"\"\"\n  " + json + "\n\"\"\" .", json},
        {"tessary:accounts\n\t\"\"\"[]\"\"\"", "[]"},
        {"tessary:accountsList \"\"\"[1]\"\"\" . tessary:accounts \"\"\"[2]\"\"\"", "[2]"},
        {"tessary:accounts \"\"\"   \"\"\"", ""}, // an empty literal is still a literal
        {"tessary:accounts\"\"\"[1]\"\"\"", std::nullopt}, // no white space before the quotes
        {"tessary:accounts \"\"\"[1]", std::nullopt},
        {"@prefix tessary: <https://tessary.app/ont/> .", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [document, expected] : cases) {
        const std::optional<std::string_view> found = PodService::extractJson(document);
        EXPECT_EQ(found ? std::optional<std::string>(std::string(*found)) : std::nullopt, expected) << document;
    }
    // Cases are picked by position here, so a reordered table changes what these lines test.
    EXPECT_EQ(PodService::accountsFromDocument(cases[0].first).size(), 1);
    EXPECT_TRUE(PodService::accountsFromDocument(cases[3].first).isEmpty());
}

// The substr cut ends before the accounts literal opens. The last two documents have a complete
// literal, but one holds an object instead of an array and the other an id that is a number.
TEST(AccountsDocument, DamagedDocumentsAreErrors)
{
    // A torn write, an empty file, another document: never read as "no accounts".
    for (const std::string& document : {std::string(), std::string("@prefix tessary: <https://tessary.app/ont/> .\n"),
             PodService::buildTtl({withNote({})}).substr(0, 150),
             std::string("tessary:accounts \"\"\"{\"a\":1}\"\"\" ."),
             std::string("tessary:accounts \"\"\"[{\"id\":1}]\"\"\" .")})
        EXPECT_THROW(PodService::accountsFromDocument(document), FormatError) << document;
}

TEST(AccountsDocument, LargeDocumentReads)
{
    QList<Account> accounts;
    const Account base = withNote(QString(2000, QLatin1Char('x')));
    while (accounts.size() < 10000)
        accounts.append(base);
    const std::string doc = PodService::buildTtl(accounts);
    // 10000 notes of 2000 characters make 20 million characters by themselves, so the floor holds
    // whatever the other fields add.
    ASSERT_GT(doc.size(), 20u * 1000 * 1000);
    EXPECT_EQ(PodService::accountsFromDocument(doc).size(), 10000);
}
