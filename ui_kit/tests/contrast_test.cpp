/*
 * Pins the colour arithmetic to known values and then uses it to judge the kit's own colours.
 * ColorScheme::fromSeed() builds a light and a dark scheme from the theme's seed colour, and each
 * pair in a table must reach its minimum contrast in both. The pairs point to members of
 * ColorScheme, so one table serves both schemes.
 */
#include "ui_kit/theme/contrast.h"
#include "ui_kit/theme/solid_theme.h"

#include <QColor>

#include <gtest/gtest.h>

using namespace tessary::ui;

// The ratio is (lighter + 0.05) / (darker + 0.05) over relative luminance, which runs from 0 to 1.
// Black and white give 1.05 / 0.05 = 21, and two equal colours give 1, the lowest value possible.
TEST(Contrast, FollowsTheLuminanceFormula)
{
    EXPECT_NEAR(contrastRatio(qRgb(0, 0, 0), qRgb(255, 255, 255)), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(qRgb(255, 255, 255), qRgb(255, 255, 255)), 1.0, 1e-9);
    // Published pairs: #767676 on white is the lightest grey that passes 4.5:1; #777777 fails it.
    EXPECT_NEAR(contrastRatio(qRgb(0x76, 0x76, 0x76), qRgb(255, 255, 255)), 4.54, 0.01);
    // This grey comes to about 4.48, so together with the line above it holds the formula from
    // both sides of the limit.
    EXPECT_LT(contrastRatio(qRgb(255, 255, 255), qRgb(0x77, 0x77, 0x77)), 4.5);
    // Half of 255 is 127.5, which has to be rounded up to 128 and not cut to 127.
    EXPECT_EQ(blend(qRgb(0, 0, 0), 0.5, qRgb(255, 255, 255)), qRgb(128, 128, 128));
}

// Every foreground the kit draws on a background, in both schemes. Text needs 4.5:1; large text,
// icons and the outlines that mark a control need 3:1.
TEST(Contrast, KitRolePairsAreReadableInBothSchemes)
{
    using Role = QRgb ColorScheme::*;
    // Names two fields of a scheme instead of two colours; scheme.*p.foreground then reads the
    // field from the scheme at hand. A colour pair is only checked if it has a row, so a new use
    // in the kit needs one.
    struct Pair {
        const char* use;
        Role foreground;
        Role background;
        double minimum;
    };
    constexpr double text = 4.5;
    constexpr double large = 3.0;
    // A pair may appear twice with different minimums: onSurfaceVariant on surfaceContainerHigh is
    // dialog text at 4.5 and an icon at 3. The stricter row decides whether a colour can change.
    const Pair pairs[] = {
        {"filled button", &ColorScheme::onPrimary, &ColorScheme::primary, text},
        {"tonal button, selected menu item", &ColorScheme::onSecondaryContainer, &ColorScheme::secondaryContainer,
            text},
        {"danger button", &ColorScheme::onError, &ColorScheme::error, text},
        {"text and outlined buttons", &ColorScheme::primary, &ColorScheme::surface, text},
        {"text buttons in dialogs", &ColorScheme::primary, &ColorScheme::surfaceContainerHigh, text},
        {"body text", &ColorScheme::onSurface, &ColorScheme::background, text},
        {"body text on surface", &ColorScheme::onSurface, &ColorScheme::surface, text},
        {"dialog and menu text", &ColorScheme::onSurface, &ColorScheme::surfaceContainerHigh, text},
        {"labels, supporting text", &ColorScheme::onSurfaceVariant, &ColorScheme::surface, text},
        {"dialog body", &ColorScheme::onSurfaceVariant, &ColorScheme::surfaceContainerHigh, text},
        {"muted text on variant", &ColorScheme::onSurfaceVariant, &ColorScheme::surfaceVariant, text},
        {"error text", &ColorScheme::error, &ColorScheme::surface, text},
        {"error text in dialogs", &ColorScheme::error, &ColorScheme::surfaceContainerHigh, text},
        {"error banner", &ColorScheme::onErrorContainer, &ColorScheme::errorContainer, text},
        {"primary container", &ColorScheme::onPrimaryContainer, &ColorScheme::primaryContainer, text},
        {"tips, floating messages", &ColorScheme::inverseOnSurface, &ColorScheme::inverseSurface, text},
        {"floating message action", &ColorScheme::inversePrimary, &ColorScheme::inverseSurface, text},
        {"success figures", &ColorScheme::success, &ColorScheme::surface, text},
        {"success floating messages", &ColorScheme::onSuccessContainer, &ColorScheme::successContainer, text},
        {"field outline", &ColorScheme::outline, &ColorScheme::surface, large},
        {"field outline in dialogs", &ColorScheme::outline, &ColorScheme::surfaceContainerHigh, large},
        {"focus ring", &ColorScheme::secondary, &ColorScheme::surface, large},
        {"icons", &ColorScheme::onSurfaceVariant, &ColorScheme::surfaceContainerHigh, large},
        {"status icons in dialogs", &ColorScheme::success, &ColorScheme::surfaceContainerHigh, large},
        {"switch handle off", &ColorScheme::outline, &ColorScheme::surfaceContainerHighest, large},
        {"headline", &ColorScheme::primary, &ColorScheme::background, large},
    };
    for (const bool dark : {false, true}) {
        // Both schemes come from the one seed, so a new seed colour can break rows in either of
        // them.
        const auto scheme = ColorScheme::fromSeed(SolidTheme::seedColor, dark);
        for (const auto& p : pairs) {
            const double ratio = contrastRatio(scheme.*p.foreground, scheme.*p.background);
            EXPECT_GE(ratio, p.minimum) << (dark ? "dark " : "light ") << p.use << ": "
                                        << QColor::fromRgb(scheme.*p.foreground).name().toStdString() << " on "
                                        << QColor::fromRgb(scheme.*p.background).name().toStdString();
        }
        // A read-only field fills itself with half the surface variant.
        const QRgb readOnlyFill = blend(scheme.surfaceVariant, 0.5, scheme.surface);
        // The fill is a mixture and not a field of ColorScheme, so no row of the table can name
        // it. It has to be kept in step with the share the field uses.
        EXPECT_GE(contrastRatio(scheme.onSurfaceVariant, readOnlyFill), text) << (dark ? "dark" : "light");
    }
}
