/*
 * Turns numbers into display text and typed text back into numbers. The format functions send
 * values that are not finite to special() and the rest through roundHalfAway(), which hands back
 * sign, integer digits and fraction digits as separate texts for the caller to join under its own
 * rule for grouping and trailing zeros. Rounding works on decimal digits, not on the double, so no
 * arithmetic error comes in before a tie is decided. parseNum() goes the other way and checks the
 * whole text against a grammar before it converts.
 */
#include "app/models/money_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace tessary::money_format {
namespace {

// The exact binary value carries no more than a few dozen significant decimals near any
// rounding tie, so 40 extra digits decide the rounding of the exact stored value.
constexpr int kGuardDigits = 40;

struct Decimal {
    bool negative = false;
    std::string integer; // no leading zeros except a lone "0"
    std::string fraction; // exactly the requested number of digits
};

Decimal roundHalfAway(double value, int decimals)
{
    Decimal d;
    d.negative = value < 0;
    char buf[400];
    // The largest double has 309 integer digits, so with the point and the guard digits the text
    // fits the buffer for up to 49 decimals. Callers must stay within that and pass no negative
    // count.
    const int n = std::snprintf(buf, sizeof buf, "%.*f", decimals + kGuardDigits, std::fabs(value));
    std::string text(buf, n > 0 ? size_t(n) : 0);
    const size_t point = text.find('.');
    std::string digits = text.substr(0, point) + text.substr(point + 1, size_t(decimals));
    // The first dropped digit decides: 0.125 is stored exactly and shows '5', giving 0.13, while
    // 1.005 is stored as 1.00499… and shows '4', giving 1.00.
    const bool roundUp = text[point + 1 + size_t(decimals)] >= '5';
    if (roundUp) {
        int i = int(digits.size()) - 1;
        // A carry runs left through the nines: 999.999 at two decimals gives "99999", which turns
        // into "00000" and then "100000", split below into "1000" and "00".
        while (i >= 0 && digits[size_t(i)] == '9') {
            digits[size_t(i)] = '0';
            --i;
        }
        if (i < 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[size_t(i)];
    }
    d.integer = digits.substr(0, digits.size() - size_t(decimals));
    d.fraction = digits.substr(digits.size() - size_t(decimals));
    const size_t firstNonZero = d.integer.find_first_not_of('0');
    d.integer = firstNonZero == std::string::npos ? "0" : d.integer.substr(firstNonZero);
    return d;
}

std::string grouped(const std::string& integer)
{
    std::string out;
    out.reserve(integer.size() + integer.size() / 3);
    for (size_t i = 0; i < integer.size(); ++i) {
        // Counts from the right: "1234567" gets a comma before index 1 (six digits left) and index
        // 4 (three left). The test on i keeps one from leading "123".
        if (i > 0 && (integer.size() - i) % 3 == 0)
            out.push_back(',');
        out.push_back(integer[i]);
    }
    return out;
}

QString special(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    return value < 0 ? QStringLiteral("-∞") : QStringLiteral("∞");
}

} // namespace

QString formatMoney(double amount)
{
    // roundHalfAway() looks for a decimal point, which the printed form of an infinity or NaN
    // lacks.
    if (!std::isfinite(amount))
        return special(amount);
    const Decimal d = roundHalfAway(amount, 2);
    std::string out = d.negative ? "-" : "";
    out += grouped(d.integer);
    out += '.';
    out += d.fraction;
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

QString formatUnits(double units)
{
    if (!std::isfinite(units))
        return special(units);
    const Decimal d = roundHalfAway(units, 4);
    std::string fraction = d.fraction;
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    std::string out = d.negative ? "-" : "";
    out += grouped(d.integer);
    if (!fraction.empty()) {
        out += '.';
        out += fraction;
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

QString formatFixed(double value, int decimals)
{
    if (!std::isfinite(value))
        return special(value);
    const Decimal d = roundHalfAway(value, decimals);
    std::string out = d.negative ? "-" : "";
    out += d.integer;
    if (decimals > 0) {
        out += '.';
        out += d.fraction;
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

std::optional<double> parseNum(QStringView text)
{
    QString cleaned = text.toString();
    cleaned.remove(QLatin1Char(','));
    const std::string s = cleaned.trimmed().toStdString();
    // Grammar: [+-] digits [. digits] [(e|E) [+-] digits], with at least one digit in the mantissa.
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    const size_t mantissaStart = i;
    size_t mantissaDigits = 0;
    // The cast matters: bytes of non-ASCII UTF-8 text can be negative as char, which isdigit must
    // not be given.
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        ++i;
        ++mantissaDigits;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            ++i;
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        size_t expDigits = 0;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return std::nullopt;
    }
    // from_chars would stop after the 12 of "12abc" and call it a success, so leftovers are
    // refused here.
    if (i != s.size())
        return std::nullopt;
    double value = 0;
    // from_chars takes no leading '+', so the conversion starts after the sign and the sign is put
    // back at the end.
    const char* begin = s.data() + mantissaStart;
    const auto result = std::from_chars(begin, s.data() + s.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        value = HUGE_VAL;
    else if (result.ec != std::errc())
        return std::nullopt;
    return (mantissaStart > 0 && s[0] == '-') ? -value : value;
}

QString currencySymbol(const QString& code)
{
    struct Entry {
        const char* code;
        const char* symbol;
    };
    static constexpr Entry table[] = {
        {"AUD", "$"},
        {"USD", "US$"},
        {"SGD", "S$"},
        {"NZD", "NZ$"},
        {"HKD", "HK$"},
        {"EUR", "€"},
        {"GBP", "£"},
        {"JPY", "¥"},
        {"CNY", "CN¥"},
    };
    // The match is exact and case-sensitive. A code outside the table stands for itself with a
    // space after it, as in "CHF 12.00".
    for (const Entry& e : table)
        if (code == QLatin1String(e.code))
            return QString::fromUtf8(e.symbol);
    return code + QLatin1Char(' ');
}

QString formatCurrencyAmount(const QString& code, double amount)
{
    return currencySymbol(code) + formatMoney(amount);
}

} // namespace tessary::money_format
