/*
 * Produces the same transactions as an OFX and as a CSV bank statement. Both functions walk kLines
 * and write dates counted back from today, so the statements always look recent. A line added to
 * the table appears in both formats.
 */
#include "fixture_statement.h"

#include <QDate>
#include <QString>

namespace tessary::preview {
namespace {

// The amount is signed, negative for money going out. The type is written only to the OFX form.
struct Line {
    int daysAgo;
    const char* type;
    double amount;
    const char* name;
};

// Kept oldest first, because the CSV adds up its balance in this order. Names are written without
// escaping; the one with a comma shows why the CSV quotes its columns.
const Line kLines[] = {
    {30, "DEP", 2500.00, "Salary ACME Pty Ltd"},
    {26, "DEBIT", -84.35, "Woolworths Town Hall"},
    {19, "DEBIT", -1250.00, "Transfer to Home loan offset"},
    {12, "DEBIT", -12.90, "Card purchase, Opal top-up"},
    {1, "SRVCHG", -5.00, "Account keeping fee"},
    {1, "INT", 104.62, "Credit interest"},
};

QString day(int daysAgo, const char* format)
{
    return QDate::currentDate().addDays(-daysAgo).toString(QString::fromLatin1(format));
}

} // namespace

QByteArray fixtureOfxStatement()
{
    QString text = QStringLiteral("OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS>"
                                  "<CURDEF>AUD\n<BANKTRANLIST>\n");
    int id = 0;
    // OFX 1.x is SGML, so the inner elements need no closing tags. The counter gives each
    // transaction its own FITID, from P1 upwards.
    for (const Line& l : kLines)
        text += QStringLiteral("<STMTTRN><TRNTYPE>%1<DTPOSTED>%2<TRNAMT>%3<FITID>P%4<NAME>%5</STMTTRN>\n")
                    .arg(QString::fromLatin1(l.type), day(l.daysAgo, "yyyyMMdd"))
                    .arg(l.amount, 0, 'f', 2)
                    .arg(++id)
                    .arg(QString::fromLatin1(l.name));
    text += QStringLiteral("</BANKTRANLIST>\n<LEDGERBAL><BALAMT>26358.57<DTASOF>%1</LEDGERBAL>\n"
                           "</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n")
                .arg(day(1, "yyyyMMdd"));
    return text.toUtf8();
}

QByteArray fixtureCsvStatement()
{
    QString text;
    double balance = 25000;
    for (const Line& l : kLines) {
        balance += l.amount;
        // The first row shows +2500.00 and the balance +27500.00, the second -84.35 and +27415.65.
        // Passing all four texts in one arg() call keeps a "%1" inside a name from being replaced.
        text += QStringLiteral("%1,\"%2\",\"%3\",\"%4\"\n")
                    .arg(day(l.daysAgo, "dd/MM/yyyy"), QString::asprintf("%+.2f", l.amount),
                        QString::fromLatin1(l.name), QString::asprintf("%+.2f", balance));
    }
    return text.toUtf8();
}

} // namespace tessary::preview
