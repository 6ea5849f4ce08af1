// Serves both stand-ins until killed and prints, one line each:
//   rates http://127.0.0.1:PORT
//   quotes http://127.0.0.1:PORT
#include "testing/fake_services/fake_quotes_server.h"
#include "testing/fake_services/fake_rates_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

using namespace tessary::testing;

// Both servers are fully configured before either starts to listen, and the addresses are printed
// only once both do, so whoever reads the output can send requests at once. The exit code is 2 for
// a malformed --quote and 1 when listening fails.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local stand-ins for the exchange-rate and quote services"));
    parser.addHelpOption();
    const QCommandLineOption ratesStatus(QStringLiteral("rates-status"),
        QStringLiteral("Answer every rates request with this status."), QStringLiteral("code"));
    const QCommandLineOption noDate(
        QStringLiteral("rates-without-date"), QStringLiteral("Leave the \"date\" member out of the rates."));
    const QCommandLineOption quote(QStringLiteral("quote"), QStringLiteral("A known symbol and its price."),
        QStringLiteral("SYMBOL=PRICE[:CURRENCY]"));
    parser.addOptions({ratesStatus, noDate, quote});
    parser.process(app);

    FakeRatesServer rates;
    FakeQuotesServer quotes;
    if (parser.isSet(noDate))
        rates.setRates(FakeRatesServer::sampleRates(), std::nullopt);
    if (parser.isSet(ratesStatus))
        rates.setReply(parser.value(ratesStatus).toInt(), R"({"message":"upstream failure"})");
    for (const QString& given : parser.values(quote)) {
        const qsizetype eq = given.indexOf(QLatin1Char('='));
        // Catches a missing "=" (-1) and an empty symbol (0) alike, so both "ABC" and "=5" are
        // refused.
        if (eq <= 0) {
            std::fprintf(stderr, "bad --quote %s\n", qPrintable(given));
            return 2;
        }
        const QStringList priceAndCurrency = given.mid(eq + 1).split(QLatin1Char(':'));
        bool ok = false;
        const double price = priceAndCurrency.first().toDouble(&ok);
        if (!ok) {
            std::fprintf(stderr, "bad price in --quote %s\n", qPrintable(given));
            return 2;
        }
        quotes.setQuote(given.left(eq), price,
            priceAndCurrency.size() > 1 ? std::optional<QString>(priceAndCurrency[1]) : std::nullopt);
    }
    if (!rates.listen() || !quotes.listen()) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
        return 1;
    }
    std::printf("rates %s\nquotes %s\n", qPrintable(rates.baseUrl()), qPrintable(quotes.baseUrl()));
    // Piped output is normally held in a buffer, and exec() blocks from here on, so without the
    // flush a parent process would wait for addresses that never arrive.
    std::fflush(stdout);
    return app.exec();
}
