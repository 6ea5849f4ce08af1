#pragma once

#include "app/statements/statement.h"

namespace tessary {

// OFX 1.x (SGML: values need no closing tag) and 2.x (XML), which QFX files are too. Raises
// naming the line and element that is wrong.
Statement readOfx(const QString& text);

} // namespace tessary
