/*
 * Converts between sRGB and hue, chroma and tone. Reading a colour goes through linear RGB and XYZ
 * to CAM16 for hue and chroma, while the tone comes from luminance alone. Going back needs a
 * search, because tone is L* and not CAM16 lightness: solve() looks for the lightness that gives
 * the wanted luminance, and toRgb() repeats it with less chroma when sRGB can't hold the colour.
 * Both directions share one set of viewing constants, and linear RGB and luminance run from 0 to
 * 100.
 */
#include "ui_kit/theme/hct.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace tessary::ui {
namespace {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

Vec3 mul(const Mat3& m, const Vec3& v)
{
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
        m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// Linear sRGB (0..100) to CIE XYZ under D65, and back.
constexpr Mat3 kRgbToXyz{
    {{0.41233895, 0.35762064, 0.18051042}, {0.2126, 0.7152, 0.0722}, {0.01932141, 0.11916382, 0.95034478}}};
constexpr Mat3 kXyzToRgb{{{3.2413774792388685, -1.5376652402851851, -0.49885366846268053},
    {-0.9691452513005321, 1.8758853451067872, 0.04156585616912061},
    {0.05562093689691305, -0.20395524564742123, 1.0571799111220335}}};
// CAT16 chromatic adaptation (XYZ to cone responses) and its inverse.
constexpr Mat3 kCat16{
    {{0.401288, 0.650173, -0.051461}, {-0.250268, 1.204414, 0.045854}, {-0.002079, 0.048952, 0.953127}}};
constexpr Mat3 kCat16Inverse{{{1.8620678, -1.0112547, 0.14918678}, {0.38752654, 0.62144744, -0.00897398},
    {-0.01584150, -0.03412294, 1.0499644}}};
// XYZ of white with Y at 100. It has to match kRgbToXyz, whose rows sum to 0.95047, 1 and 1.08883,
// so that linear (100, 100, 100) lands here.
constexpr Vec3 kWhiteD65{95.047, 100.0, 108.883};

double linearise(int channel)
{
    const double c = channel / 255.0;
    return 100.0 * (c <= 0.040449936 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
}

int delinearise(double linear)
{
    // Negative input takes the straight branch, so pow never gets a negative base, and the clamp
    // brings overshoot back to 0 or 255.
    const double c = linear / 100.0;
    const double v = c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
    return std::clamp(static_cast<int>(std::lround(v * 255.0)), 0, 255);
}

double yFromLstar(double lstar)
{
    // Up to L* 8 the relation is linear, above it cubic. L* 50 gives ft = 0.569 and a Y of about
    // 18.4, not 50.
    const double ft = (lstar + 16.0) / 116.0;
    const double ft3 = ft * ft * ft;
    constexpr double epsilon = 216.0 / 24389.0, kappa = 24389.0 / 27.0;
    return 100.0 * (ft3 > epsilon ? ft3 : (116.0 * ft - 16.0) / kappa);
}

double lstarFromY(double y)
{
    const double yn = y / 100.0;
    constexpr double epsilon = 216.0 / 24389.0, kappa = 24389.0 / 27.0;
    return yn <= epsilon ? kappa * yn : 116.0 * std::cbrt(yn) - 16.0;
}

double sign(double v)
{
    return v < 0 ? -1.0 : (v > 0 ? 1.0 : 0.0);
}

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

// The fixed viewing conditions and the constants derived from them.
struct Viewing {
    double n, aw, nbb, ncb, c, nc, fl, flRoot, z;
    double chromaScale; // (1.64 - 0.29^n)^0.73, in every chroma conversion
    Vec3 rgbD;

    Viewing()
    {
        const double adaptingLuminance = (200.0 / std::numbers::pi) * yFromLstar(50.0) / 100.0;
        const double backgroundY = yFromLstar(50.0);
        c = 0.69; // average surround
        const double f = 1.0;
        nc = f;
        const Vec3 rgbW = mul(kCat16, kWhiteD65);
        // How far the eye adapts to the white, here about 0.85. At 1 the factors below would scale
        // white to 100 in each cone channel, at 0 they would all be 1.
        const double d = std::clamp(f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0)), 0.0, 1.0);
        for (int i = 0; i < 3; ++i)
            rgbD[i] = d * (100.0 / rgbW[i]) + 1.0 - d;
        const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
        const double k4 = k * k * k * k;
        const double k4f = 1.0 - k4;
        fl = k4 * adaptingLuminance + 0.1 * k4f * k4f * std::cbrt(5.0 * adaptingLuminance);
        flRoot = std::pow(fl, 0.25);
        n = backgroundY / kWhiteD65[1];
        z = 1.48 + std::sqrt(n);
        nbb = 0.725 / std::pow(n, 0.2);
        ncb = nbb;
        Vec3 rgbA;
        for (int i = 0; i < 3; ++i) {
            const double af = std::pow(fl * rgbD[i] * rgbW[i] / 100.0, 0.42);
            rgbA[i] = 400.0 * af / (af + 27.13);
        }
        // The response to white, by the same steps as in camFromXyz, so that white gets lightness
        // 100 there. It needs fl, rgbD and nbb to be set before.
        aw = (2.0 * rgbA[0] + rgbA[1] + 0.05 * rgbA[2]) * nbb;
        chromaScale = std::pow(1.64 - std::pow(0.29, n), 0.73);
    }
};

const Viewing& viewing()
{
    // Built on the first call and shared afterwards; one out-of-gamut toRgb() asks for it about
    // 1500 times (25 solves of 61 conversions).
    static const Viewing v;
    return v;
}

struct Cam {
    double hue, chroma, j;
};

Cam camFromXyz(const Vec3& xyz)
{
    const auto& vc = viewing();
    const Vec3 cone = mul(kCat16, xyz);
    Vec3 adapted;
    for (int i = 0; i < 3; ++i) {
        const double d = vc.rgbD[i] * cone[i];
        // The curve is applied to the size and the sign put back afterwards, since a fractional
        // power of a negative response would be NaN.
        const double af = std::pow(vc.fl * std::abs(d) / 100.0, 0.42);
        adapted[i] = sign(d) * 400.0 * af / (af + 27.13);
    }
    const auto [ra, ga, ba] = adapted;
    const double a = (11.0 * ra - 12.0 * ga + ba) / 11.0;
    const double b = (ra + ga - 2.0 * ba) / 9.0;
    const double u = (20.0 * ra + 20.0 * ga + 21.0 * ba) / 20.0;
    const double p2 = (40.0 * ra + 20.0 * ga + ba) / 20.0;
    double hue = std::atan2(b, a) * 180.0 / std::numbers::pi;
    if (hue < 0)
        hue += 360.0;
    // A tiny negative angle plus 360 can round to 360.0 itself, which must become 0 to keep hue
    // below 360.
    if (hue >= 360.0)
        hue -= 360.0;
    const double ac = p2 * vc.nbb;
    const double j = 100.0 * std::pow(ac / vc.aw, vc.c * vc.z);
    // The cosine repeats after 360 degrees, so this shift doesn't change the result beyond
    // rounding, and xyzFromCam can use the plain hue.
    const double huePrime = hue < 20.14 ? hue + 360.0 : hue;
    const double eHue = 0.25 * (std::cos(radians(huePrime) + 2.0) + 3.8);
    const double p1 = 50000.0 / 13.0 * eHue * vc.nc * vc.ncb;
    // For black all responses are 0; the 0.305 keeps this from being 0 / 0, and chroma comes out
    // as 0.
    const double t = p1 * std::hypot(a, b) / (u + 0.305);
    const double alpha = std::pow(t, 0.9) * vc.chromaScale;
    return {hue, alpha * std::sqrt(j / 100.0), j};
}

// CAM16 lightness, chroma and hue back to XYZ.
Vec3 xyzFromCam(double j, double chroma, double hue)
{
    const auto& vc = viewing();
    // Lightness 0 would divide by zero. With alpha 0, a and b below become 0 too, which is a grey.
    const double alpha = (chroma == 0.0 || j == 0.0) ? 0.0 : chroma / std::sqrt(j / 100.0);
    const double t = std::pow(alpha / vc.chromaScale, 1.0 / 0.9);
    const double h = radians(hue);
    const double eHue = 0.25 * (std::cos(h + 2.0) + 3.8);
    const double ac = vc.aw * std::pow(j / 100.0, 1.0 / vc.c / vc.z);
    const double p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
    const double p2 = ac / vc.nbb;
    const double hSin = std::sin(h), hCos = std::cos(h);
    const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * hCos + 108.0 * t * hSin);
    const double a = gamma * hCos, b = gamma * hSin;
    const Vec3 adapted{(460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0, (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0,
        (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0};
    Vec3 cone;
    for (int i = 0; i < 3; ++i) {
        // Undoes 400 * af / (af + 27.13): a response of 100 gives 27.13 * 100 / 300 = 9.04. Beyond
        // 400 the quotient turns negative, and the lower bound of 0 stops the power from giving
        // NaN.
        const double base = std::max(0.0, 27.13 * std::abs(adapted[i]) / (400.0 - std::abs(adapted[i])));
        cone[i] = sign(adapted[i]) * (100.0 / vc.fl) * std::pow(base, 1.0 / 0.42) / vc.rgbD[i];
    }
    return mul(kCat16Inverse, cone);
}

Vec3 xyzFromRgb(QRgb rgb)
{
    return mul(kRgbToXyz, {linearise(qRed(rgb)), linearise(qGreen(rgb)), linearise(qBlue(rgb))});
}

QRgb grey(double tone)
{
    const int v = delinearise(yFromLstar(tone));
    return qRgb(v, v, v);
}

// The linear sRGB colour of this hue and chroma whose luminance is that of the tone, if sRGB holds it.
// For a fixed hue and chroma luminance rises with CAM16 lightness, so bisection on J finds it.
bool solve(double hue, double chroma, double tone, Vec3& linear)
{
    // The result is written to linear even when this returns false, because toRgb() may fall back
    // on it. Sixty halvings shrink the range of 100 below the precision of a double.
    const double targetY = yFromLstar(tone);
    double low = 0.0, high = 100.0;
    for (int i = 0; i < 60; ++i) {
        const double mid = (low + high) / 2.0;
        if (xyzFromCam(mid, chroma, hue)[1] < targetY)
            low = mid;
        else
            high = mid;
    }
    linear = mul(kXyzToRgb, xyzFromCam((low + high) / 2.0, chroma, hue));
    constexpr double slack = 0.01;
    return std::all_of(linear.begin(), linear.end(), [](double c) { return c >= -slack && c <= 100.0 + slack; });
}

QRgb rgbFromLinear(const Vec3& linear)
{
    return qRgb(delinearise(linear[0]), delinearise(linear[1]), delinearise(linear[2]));
}

} // namespace

Hct Hct::fromRgb(QRgb rgb)
{
    const Cam cam = camFromXyz(xyzFromRgb(rgb));
    return {cam.hue, cam.chroma, lstarFromRgb(rgb)};
}

double lstarFromRgb(QRgb rgb)
{
    return lstarFromY(xyzFromRgb(rgb)[1]);
}

QRgb Hct::toRgb(double hue, double chroma, double tone)
{
    // These tones are black or white at any hue, and a tiny chroma is grey, so no search is
    // needed. Tones outside 0 to 100 are clamped.
    if (tone <= 0.0001 || tone >= 99.9999 || chroma < 0.0001)
        return grey(std::clamp(tone, 0.0, 100.0));
    // fmod keeps the sign, hence the second round: -30 becomes -30 + 360 = 330, and 390 becomes
    // 30.
    hue = std::fmod(std::fmod(hue, 360.0) + 360.0, 360.0);
    Vec3 linear;
    if (solve(hue, chroma, tone, linear))
        return rgbFromLinear(linear);
    // Out of gamut: the largest chroma that sRGB holds at this hue and tone. Next to white and black
    // CAM16's neutral axis itself lies just outside sRGB; there the clipped colour is the closest.
    double low = 0.0, high = chroma;
    // low rises to each chroma that fits and high falls to each that doesn't, starting from the
    // asked one, which has just failed. best holds a colour only once a try has fitted; otherwise
    // the colour of the first solve is clipped.
    Vec3 best;
    bool found = false;
    for (int i = 0; i < 24; ++i) {
        const double mid = (low + high) / 2.0;
        Vec3 candidate;
        if (solve(hue, mid, tone, candidate)) {
            low = mid;
            best = candidate;
            found = true;
        } else {
            high = mid;
        }
    }
    return rgbFromLinear(found ? best : linear);
}

} // namespace tessary::ui
