#pragma once

namespace tessary::host {

// Opens, on the calling thread, the font faces the first screen draws with (the Material style's
// Roboto and the Material icon font) and shapes a line in each. A thread opens each face once;
// done while the QML types are read, this keeps it out of the making of the first screen.
void warmFonts();

} // namespace tessary::host
