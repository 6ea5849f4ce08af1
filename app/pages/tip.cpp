/*
 * Builds Markdown text with a bold title above the body.
 */
#include "app/pages/tip.h"

namespace tessary {

QString tip(const QString& title, const QString& body)
{
    return QStringLiteral("\n**") + title + QStringLiteral("**\n\n") + body + QStringLiteral("\n\n");
}

} // namespace tessary
