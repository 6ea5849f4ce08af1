// Large texts converted in pieces must come out exactly as Qt converts them whole, including
// texts Qt has to repair.
#include "platform/large_text.h"

#include <gtest/gtest.h>

using namespace tessary::platform;

namespace {

// `unit` repeated to a little over `bytes`, with `at` put in between two units at a few places
// (so that whatever is wrong with the text is `at` alone).
QByteArray repeated(QByteArrayView unit, qsizetype bytes, QByteArrayView at = {})
{
    QByteArray out;
    while (out.size() < bytes)
        out.append(unit);
    if (!at.isEmpty())
        for (const double share : {0.999, 0.5, 0.33}) // from the end: no insertion moves a later place
            out.insert(qsizetype(double(out.size()) * share) / unit.size() * unit.size(), at);
    return out;
}

} // namespace

TEST(LargeText, Utf8PiecesDecodeAsTheWhole)
{
    constexpr qsizetype kSize = 3 * 1024 * 1024 + 5;
    const QByteArrayView mixed("a\xC3\xA9\xE2\x98\x83\xF0\x9F\x98\x80 "); // a é ☃ 😀
    struct Case {
        const char* name;
        QByteArray utf8;
    };
    const Case cases[] = {
        {"ascii", repeated("plain text, ", kSize)},
        {"one to four bytes, cut anywhere", repeated(mixed, kSize)},
        {"a byte order mark first", QByteArray("\xEF\xBB\xBF") + repeated(mixed, kSize)},
        {"a replacement character of its own", repeated(mixed, kSize, "\xEF\xBF\xBD")},
        {"a stray continuation byte", repeated(mixed, kSize, "\x80")},
        {"a sequence cut short", repeated(mixed, kSize, "\xE2\x98z")},
        {"an overlong form", repeated(mixed, kSize, "\xC0\xAF")},
        {"an encoded surrogate", repeated(mixed, kSize, "\xED\xA0\x80")},
        {"the edges of each width",
            repeated(
                "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
                kSize)},
        {"past the last code point", repeated(mixed, kSize, "\xF4\x90\x80\x80")},
        {"overlong at three bytes", repeated(mixed, kSize, "\xE0\x9F\xBF")},
        {"overlong at four bytes", repeated(mixed, kSize, "\xF0\x8F\xBF\xBF")},
        {"a lead byte that never leads", repeated(mixed, kSize, "\xF5\x80\x80\x80")},
        {"cut short at the very end", repeated(mixed, kSize) + "\xF0\x9F\x98"},
        {"small", QByteArray("h\xC3\xA9")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(textFromUtf8(c.utf8), QString::fromUtf8(c.utf8));
    }
}

TEST(LargeText, TextPiecesEncodeAsTheWhole)
{
    const QString mixed = QString::fromUtf8("a\xC3\xA9\xE2\x98\x83\xF0\x9F\x98\x80 ");
    QString base;
    while (base.size() < 2 * 1024 * 1024 + 3)
        base += mixed;
    const auto with = [&](QChar c) {
        QString text = base;
        for (const qsizetype where : {text.size() / 2, text.size() / 3 + 1, qsizetype(0)})
            text[where] = c;
        return text;
    };
    struct Case {
        const char* name;
        QString text;
    };
    const Case cases[] = {
        {"pairs cut anywhere", base},
        {"a lone high surrogate", with(QChar(0xD83D))},
        {"a lone low surrogate", with(QChar(0xDE00))},
        {"a replacement character", with(QChar::ReplacementCharacter)},
        {"ascii", QString(3 * 1024 * 1024, QLatin1Char('x'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf8FromText(c.text), c.text.toUtf8());
    }
}
