/*
 * Contrast maths on 8-bit sRGB colours: luminance is taken from linearised channels, while blend()
 * mixes the encoded values directly.
 */
#include "ui_kit/theme/contrast.h"

#include <algorithm>
#include <cmath>

namespace tessary::ui {

namespace {

double linear(int channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

double relativeLuminance(QRgb colour)
{
    return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) + 0.0722 * linear(qBlue(colour));
}

double contrastRatio(QRgb a, QRgb b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // The 0.05 keeps the divisor above zero: white on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QRgb blend(QRgb top, double opacity, QRgb bottom)
{
    // Black at 0.5 over white: 127.5 rounds to 128.
    const auto mix = [opacity](int t, int b) { return int(std::lround(t * opacity + b * (1 - opacity))); };
    return qRgb(mix(qRed(top), qRed(bottom)), mix(qGreen(top), qGreen(bottom)), mix(qBlue(top), qBlue(bottom)));
}

} // namespace tessary::ui
