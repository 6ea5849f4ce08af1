/*
 * Pins the text forms with tables of value and expected text, the parser with accepted and refused
 * inputs, and the currency symbols with known, unknown and lower-case codes.
 */
#include "app/models/money_format.h"

#include <gtest/gtest.h>

using namespace tessary::money_format;

TEST(MoneyFormat, MoneyForm)
{
    // 0.125 is a true tie in binary and rounds away from zero on both sides, while 1.005 is stored
    // just below its tie and rounds down.
    const std::pair<double, const char*> cases[] = {
        {0, "0.00"},
        {1234.5, "1,234.50"},
        {-12.5, "-12.50"},
        {0.005, "0.01"},
        {999.999, "1,000.00"},
        {1000000, "1,000,000.00"},
        {999.994, "999.99"},
        {0.125, "0.13"},
        {-0.125, "-0.13"},
        {1.005, "1.00"},
        {123456789.123, "123,456,789.12"},
        {100, "100.00"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(formatMoney(value), QLatin1String(text)) << value;
}

TEST(MoneyFormat, UnitsForm)
{
    // Both sides of the tie at the fourth decimal: 0.00004 shrinks to a bare "0", 0.00005 becomes
    // "0.0001".
    const std::pair<double, const char*> cases[] = {
        {100, "100"},
        {12.5, "12.5"},
        {1234.56789, "1,234.5679"},
        {0.00004, "0"},
        {2.5, "2.5"},
        {0.00005, "0.0001"},
        {1000, "1,000"},
        {-3.25, "-3.25"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(formatUnits(value), QLatin1String(text)) << value;
}

TEST(MoneyFormat, ParseNumReadsWhatTheFormsWrite)
{
    EXPECT_EQ(parseNum(u" 1,000 "), 1000.0);
    EXPECT_EQ(parseNum(u"1,234.50"), 1234.5);
    EXPECT_EQ(parseNum(u"-3.5"), -3.5);
    EXPECT_EQ(parseNum(u"+2"), 2.0);
    EXPECT_EQ(parseNum(u"1e3"), 1000.0);
    EXPECT_EQ(parseNum(u".5"), 0.5);
    for (const char16_t* bad : {u"", u"   ", u"abc", u"1.2.3", u"1e", u"--1", u"12abc", u"."})
        EXPECT_FALSE(parseNum(bad)) << QString::fromUtf16(bad).toStdString();
    // Compares with the value of the formatted text and not with v, since four decimals lose
    // digits: 1e-7 is written as "0".
    for (double v : {0.1, 1234.5, -98765.4321, 1e-7})
        EXPECT_EQ(parseNum(formatUnits(v)), std::stod(formatUnits(v).remove(QLatin1Char(',')).toStdString()));
}

TEST(MoneyFormat, CurrencySymbols)
{
    EXPECT_EQ(currencySymbol(QStringLiteral("AUD")), "$");
    EXPECT_EQ(currencySymbol(QStringLiteral("USD")), "US$");
    EXPECT_EQ(currencySymbol(QStringLiteral("EUR")), "€");
    EXPECT_EQ(currencySymbol(QStringLiteral("CNY")), "CN¥");
    // Codes are matched case-sensitively, so this one takes the form of an unknown code.
    EXPECT_EQ(currencySymbol(QStringLiteral("aud")), "aud ");
    EXPECT_EQ(formatCurrencyAmount(QStringLiteral("CHF"), 12), "CHF 12.00");
    EXPECT_EQ(formatCurrencyAmount(QStringLiteral("AUD"), -5), "$-5.00");
}
