/*
 * Checks the colour conversion and the theme built on it, from single colours up to a running
 * change of scheme. The conversion is tested by going to RGB and back, the scheme against a table
 * of known roles, and the theme by the tones and blends it shows. Animated changes are tested
 * without waiting: the tests set the time of the theme's transition themselves, so the colours at
 * a given moment don't depend on the clock.
 */
#include "ui_kit/theme/hct.h"
#include "ui_kit/theme/solid_theme.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace tessary::ui;

namespace {

// Colours within one step per channel (rounding of the solver's float result).
::testing::AssertionResult near(QRgb actual, QRgb expected)
{
    // Only red, green and blue are compared; alpha is ignored. 0xFF6750A4 and 0xFF6851A3 are near,
    // while 0xFF6950A4 is two steps off in red and fails.
    const int dr = std::abs(qRed(actual) - qRed(expected));
    const int dg = std::abs(qGreen(actual) - qGreen(expected));
    const int db = std::abs(qBlue(actual) - qBlue(expected));
    if (dr <= 1 && dg <= 1 && db <= 1)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << QColor::fromRgb(actual).name().toStdString() << " vs "
                                         << QColor::fromRgb(expected).name().toStdString();
}

double hueDistance(double a, double b)
{
    // Hue is a circle, so the shorter way round counts: 359 and 1 differ by 358, which gives
    // min(358, 2) = 2.
    const double d = std::fmod(std::abs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

} // namespace

// The Material 3 baseline scheme is generated from #6750A4 (its published error and surface tokens
// were adjusted by hand afterwards, so those rows hold the generated values).
TEST(ColorScheme, BaselineSeedGivesThePublishedRoles)
{
    struct Role {
        const char* name;
        // A pointer to member lets one row check the same role in both schemes.
        QRgb ColorScheme::*role;
        QRgb light, dark;
    };
    const Role roles[] = {
        {"primary", &ColorScheme::primary, 0xFF6750A4, 0xFFD0BCFF},
        {"onPrimary", &ColorScheme::onPrimary, 0xFFFFFFFF, 0xFF381E72},
        {"primaryContainer", &ColorScheme::primaryContainer, 0xFFEADDFF, 0xFF4F378B},
        {"onPrimaryContainer", &ColorScheme::onPrimaryContainer, 0xFF21005D, 0xFFEADDFF},
        {"secondary", &ColorScheme::secondary, 0xFF625B71, 0xFFCCC2DC},
        {"secondaryContainer", &ColorScheme::secondaryContainer, 0xFFE8DEF8, 0xFF4A4458},
        {"tertiary", &ColorScheme::tertiary, 0xFF7D5260, 0xFFEFB8C8},
        {"error", &ColorScheme::error, 0xFFBA1A1A, 0xFFFFB4AB},
        {"errorContainer", &ColorScheme::errorContainer, 0xFFFFDAD6, 0xFF93000A},
        {"onErrorContainer", &ColorScheme::onErrorContainer, 0xFF410002, 0xFFFFDAD6},
        {"surface", &ColorScheme::surface, 0xFFFFFBFF, 0xFF1C1B1F},
        {"onSurface", &ColorScheme::onSurface, 0xFF1C1B1F, 0xFFE6E1E5},
        {"surfaceVariant", &ColorScheme::surfaceVariant, 0xFFE7E0EC, 0xFF49454F},
        {"onSurfaceVariant", &ColorScheme::onSurfaceVariant, 0xFF49454F, 0xFFCAC4D0},
        {"outline", &ColorScheme::outline, 0xFF79747E, 0xFF938F99},
    };
    const auto light = ColorScheme::fromSeed(0xFF6750A4, false);
    const auto dark = ColorScheme::fromSeed(0xFF6750A4, true);
    for (const auto& r : roles) {
        EXPECT_TRUE(near(light.*r.role, r.light)) << "light " << r.name;
        EXPECT_TRUE(near(dark.*r.role, r.dark)) << "dark " << r.name;
    }
}

TEST(Hct, SolvedColoursHaveTheAskedHueAndTone)
{
    struct Case {
        double hue, chroma, tone;
    };
    // In gamut, near the gamut edge, and far beyond it (chroma is then reduced, hue and tone kept).
    const Case cases[] = {{142.0, 30.0, 40.0}, {25.0, 84.0, 40.0}, {282.0, 48.0, 60.0}, {200.0, 120.0, 50.0},
        {60.0, 150.0, 80.0}, {320.0, 200.0, 20.0}};
    for (const auto& c : cases) {
        const QRgb rgb = Hct::toRgb(c.hue, c.chroma, c.tone);
        const Hct back = Hct::fromRgb(rgb);
        // Channels are whole numbers, so the colour read back can't match exactly; the tolerances
        // leave room for that rounding.
        EXPECT_NEAR(back.tone, c.tone, 0.5) << c.hue << "/" << c.chroma << "/" << c.tone;
        EXPECT_LT(hueDistance(back.hue, c.hue), 2.0) << c.hue << "/" << c.chroma << "/" << c.tone;
        // Only an upper bound for every case, since chroma may be cut to fit sRGB. The cases
        // asking for 30 and 48 must also keep theirs.
        EXPECT_LT(back.chroma, c.chroma + 1.0);
        if (c.chroma <= 48.0) {
            EXPECT_NEAR(back.chroma, c.chroma, 1.0) << "in gamut keeps its chroma";
        }
    }
    // At the ends of the tone range hue and chroma have no effect: the result is plain black or
    // white.
    EXPECT_EQ(Hct::toRgb(142.0, 40.0, 0.0), qRgb(0, 0, 0));
    EXPECT_EQ(Hct::toRgb(142.0, 40.0, 100.0), qRgb(255, 255, 255));
}

TEST(SolidTheme, SwitchesSchemesOfTheAppSeed)
{
    SolidTheme theme;
    const Hct seed = Hct::fromRgb(SolidTheme::seedColor);
    const Hct lightPrimary = Hct::fromRgb(theme.primary().rgb());
    EXPECT_NEAR(lightPrimary.tone, 40.0, 0.5);
    EXPECT_LT(hueDistance(lightPrimary.hue, seed.hue), 2.0);

    theme.setDark(true);
    // Jumps to the end of the change, which drops the blend and leaves the dark scheme itself.
    theme.transition().setCurrentTime(SolidTheme::changeDurationMs);
    EXPECT_TRUE(theme.dark());
    EXPECT_NEAR(Hct::fromRgb(theme.primary().rgb()).tone, 80.0, 0.5);
    EXPECT_NEAR(lstarFromRgb(theme.surface().rgb()), 10.0, 0.5);
    EXPECT_EQ(theme.success(), QColor::fromRgb(0xFF66BB6A));
    EXPECT_EQ(theme.property("mutedText").value<QColor>(), theme.onSurfaceVariant());
    QSignalSpy changed(&theme, &SolidTheme::changed);
    theme.setDark(true);
    EXPECT_EQ(changed.count(), 0) << "no change, no signal";
}

// A change of theme runs 200 ms, linearly: halfway every role is halfway between the two schemes,
// and a change back while one runs starts from the colours on view.
TEST(SolidTheme, ChangesRunThroughTheBlendOfBothSchemes)
{
    const ColorScheme light = ColorScheme::fromSeed(SolidTheme::seedColor, false);
    const ColorScheme dark = ColorScheme::fromSeed(SolidTheme::seedColor, true);
    const ColorScheme half = ColorScheme::blend(light, dark, 0.5);
    // The + 1 rounds halves up as blend() does: 255 and 28 give 141.5, so 142.
    EXPECT_EQ(qRed(half.surface), (qRed(light.surface) + qRed(dark.surface) + 1) / 2);
    EXPECT_EQ(ColorScheme::blend(light, dark, 0.0).primary, light.primary);
    EXPECT_EQ(ColorScheme::blend(light, dark, 1.0).onSurface, dark.onSurface);

    SolidTheme theme;
    QSignalSpy changed(&theme, &SolidTheme::changed);
    theme.setDark(true);
    EXPECT_TRUE(theme.dark()) << "the mode turns at once, the colours follow";
    // The blend starts at progress 0, which is the old scheme unchanged.
    EXPECT_EQ(theme.surface().rgb(), light.surface);
    EXPECT_EQ(theme.transition().duration(), 200);
    EXPECT_EQ(theme.transition().easingCurve().type(), QEasingCurve::Linear);
    // 100 of 200 ms on a linear curve is progress 0.5, the same as in half.
    theme.transition().setCurrentTime(100);
    EXPECT_TRUE(near(theme.surface().rgb(), half.surface));
    EXPECT_TRUE(near(theme.primary().rgb(), half.primary));
    // One signal comes from setDark(), at least one more from the jump to 100 ms.
    EXPECT_GE(changed.count(), 2) << "bindings hear every step";

    theme.setDark(false);
    EXPECT_TRUE(near(theme.surface().rgb(), half.surface)) << "no jump back to dark";
    // The change back takes the full 200 ms again, from the halfway colours to light.
    theme.transition().setCurrentTime(200);
    EXPECT_EQ(theme.surface().rgb(), light.surface);
    EXPECT_EQ(theme.transition().state(), QAbstractAnimation::Stopped);

    // Without animation setDark() drops any blend, so the target scheme shows with no step of the
    // transition.
    theme.setProperty("animated", false);
    theme.setDark(true);
    EXPECT_EQ(theme.surface().rgb(), dark.surface) << "before the window shows, at once";
}
