#pragma once

#include <QRgb>

namespace tessary::ui {

// Hue, chroma and tone of a colour: CAM16 hue and chroma under the standard viewing conditions
// (D65, adapting luminance of a mid-grey background, average surround) and CIE L* as tone.
struct Hct {
    double hue = 0; // degrees, [0, 360)
    double chroma = 0; // CAM16 chroma
    double tone = 0; // L*, [0, 100]

    static Hct fromRgb(QRgb rgb);
    // The sRGB colour with this hue and tone and the chroma closest to the asked one that sRGB holds.
    static QRgb toRgb(double hue, double chroma, double tone);
};

double lstarFromRgb(QRgb rgb);

// A tonal palette: one hue and chroma, any tone.
struct TonalPalette {
    double hue;
    double chroma;
    QRgb tone(double t) const { return Hct::toRgb(hue, chroma, t); }
};

} // namespace tessary::ui
