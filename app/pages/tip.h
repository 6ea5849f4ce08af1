#pragma once

#include <QString>

namespace tessary {

// A help tip in Markdown: the title in bold, then the body, framed by blank lines.
QString tip(const QString& title, const QString& body);

} // namespace tessary
