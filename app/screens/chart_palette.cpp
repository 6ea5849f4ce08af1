#include "app/screens/chart_palette.h"

#include "ui_kit/theme/hct.h"

#include <array>

namespace tessary {

namespace {

// By account type in declaration order: savings green, term deposit teal, transaction blue,
// offset orange, shares violet, super red, other olive.
constexpr std::array<double, 7> kHues = {145, 195, 260, 60, 310, 20, 100};
constexpr double kChroma = 48;
// L* of the two shades. The page is tone 99 (light) or 10 (dark); a relative luminance ratio of
// 3:1 leaves room for just two tones between them and the page.
constexpr std::array<double, 2> kLightTones = {57, 22};
constexpr std::array<double, 2> kDarkTones = {47, 85};

} // namespace

QRgb ChartPalette::colour(int typeIndex, int shade, bool dark)
{
    const double hue = kHues[size_t(typeIndex) % kHues.size()];
    const double tone = (dark ? kDarkTones : kLightTones)[size_t(shade) % 2];
    return ui::Hct::toRgb(hue, kChroma, tone);
}

} // namespace tessary
