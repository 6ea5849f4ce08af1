#pragma once

#include <QRgb>

namespace tessary::ui {

// The WCAG 2 relative luminance of an sRGB colour (0 black … 1 white).
double relativeLuminance(QRgb colour);
// The WCAG 2 contrast ratio of two colours, 1 … 21, the same either way round.
double contrastRatio(QRgb a, QRgb b);
// `top` drawn with `opacity` over `bottom`, as the screen shows it.
QRgb blend(QRgb top, double opacity, QRgb bottom);

} // namespace tessary::ui
