/*
 * Builds help tips as Markdown, a bold title ahead of a body, and reads a plain title back out of
 * such text.
 */
#include "ui_kit/elements/tips.h"

#include <QRegularExpression>

namespace tessary::ui {

QString tipText(const QString& title, const QString& body)
{
    return QStringLiteral("**") + title + QStringLiteral("**\n\n") + body;
}

QString tip(const QString& title, const QString& body)
{
    return QLatin1Char('\n') + tipText(title, body) + QStringLiteral("\n\n");
}

QString Tips::title(const QString& markdown)
{
    // The lazy .+? stops at the nearest closing pair, so "**A** and **B**" gives "A".
    static const QRegularExpression bold(QStringLiteral(R"(\*\*(.+?)\*\*)"));
    if (const auto match = bold.match(markdown); match.hasMatch())
        return match.captured(1).trimmed();
    static const QRegularExpression marks(QStringLiteral(R"([*_#`])"));
    for (const QString& line : markdown.split(u'\n')) {
        // Marks go before the emptiness test, so a line of only "##" is skipped.
        const QString plain = QString(line).remove(marks).trimmed();
        if (!plain.isEmpty())
            return plain;
    }
    return {};
}

} // namespace tessary::ui
