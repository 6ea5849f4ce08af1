#pragma once

#include <QIcon>

namespace tessary::host {

// The window's icon from the pictures of tessary.svg rendered ahead at the sizes the X window
// property carries (16, 32, 64 and 128 px): drawing the SVG at start held the first frame, and
// loaded the SVG plugins only for it.
QIcon windowIcon();

} // namespace tessary::host
