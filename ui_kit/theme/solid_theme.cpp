/*
 * Builds a light and a dark colour scheme from one seed colour and moves the theme between them.
 * setDark() turns the mode at once, keeps the colours on view as the start and runs a transition
 * from 0 to 1, whose steps store a blend of that start and the target scheme. scheme() gives the
 * blend while there is one, otherwise the target, and changed() tells listeners to read again.
 */
#include "ui_kit/theme/solid_theme.h"

#include <QEasingCurve>

#include <algorithm>
#include <cmath>

namespace tessary::ui {

ColorScheme ColorScheme::fromSeed(QRgb seed, bool dark)
{
    const Hct source = Hct::fromRgb(seed);
    // The seed's own chroma counts only here, and only above 48, so a dull seed still gives a
    // strong primary. The other palettes take just its hue, or nothing at all for errors.
    const TonalPalette a1{source.hue, std::max(48.0, source.chroma)};
    const TonalPalette a2{source.hue, 16.0};
    // The shifted hue may pass 360, say 330 + 60 = 390; Hct::toRgb wraps it to 30.
    const TonalPalette a3{source.hue + 60.0, 24.0};
    const TonalPalette n1{source.hue, 4.0};
    const TonalPalette n2{source.hue, 8.0};
    const TonalPalette err{25.0, 84.0};

    ColorScheme s{};
    if (dark) {
        // A colour and the one drawn on it stay far apart in tone: 80 against 20 and 30 against 90
        // here, 40 against 100 and 90 against 10 in light mode. Changing one tone of a pair
        // changes its contrast.
        s.primary = a1.tone(80);
        s.onPrimary = a1.tone(20);
        s.primaryContainer = a1.tone(30);
        s.onPrimaryContainer = a1.tone(90);
        s.secondary = a2.tone(80);
        s.onSecondary = a2.tone(20);
        s.secondaryContainer = a2.tone(30);
        s.onSecondaryContainer = a2.tone(90);
        s.tertiary = a3.tone(80);
        s.onTertiary = a3.tone(20);
        s.tertiaryContainer = a3.tone(30);
        s.onTertiaryContainer = a3.tone(90);
        s.error = err.tone(80);
        s.onError = err.tone(20);
        s.errorContainer = err.tone(30);
        s.onErrorContainer = err.tone(90);
        s.background = n1.tone(10);
        s.onBackground = n1.tone(90);
        s.surface = n1.tone(10);
        s.onSurface = n1.tone(90);
        s.surfaceVariant = n2.tone(30);
        s.onSurfaceVariant = n2.tone(80);
        s.outline = n2.tone(60);
        s.outlineVariant = n2.tone(30);
        s.inverseSurface = n1.tone(90);
        s.inverseOnSurface = n1.tone(20);
        s.inversePrimary = a1.tone(40);
        // Container surfaces move away from the plain one: up from tone 10 to 17 and 22 here, down
        // from 99 to 92 and 90 in light mode.
        s.surfaceContainerHigh = n1.tone(17);
        s.surfaceContainerHighest = n1.tone(22);
        // Success colours are fixed, not made from the seed; the container pair swaps its two
        // colours between the modes.
        s.success = 0xFF66BB6A;
        s.successContainer = 0xFF1B5E20;
        s.onSuccessContainer = 0xFFC8E6C9;
    } else {
        s.primary = a1.tone(40);
        s.onPrimary = a1.tone(100);
        s.primaryContainer = a1.tone(90);
        s.onPrimaryContainer = a1.tone(10);
        s.secondary = a2.tone(40);
        s.onSecondary = a2.tone(100);
        s.secondaryContainer = a2.tone(90);
        s.onSecondaryContainer = a2.tone(10);
        s.tertiary = a3.tone(40);
        s.onTertiary = a3.tone(100);
        s.tertiaryContainer = a3.tone(90);
        s.onTertiaryContainer = a3.tone(10);
        s.error = err.tone(40);
        s.onError = err.tone(100);
        s.errorContainer = err.tone(90);
        s.onErrorContainer = err.tone(10);
        s.background = n1.tone(99);
        s.onBackground = n1.tone(10);
        s.surface = n1.tone(99);
        s.onSurface = n1.tone(10);
        s.surfaceVariant = n2.tone(90);
        s.onSurfaceVariant = n2.tone(30);
        s.outline = n2.tone(50);
        s.outlineVariant = n2.tone(80);
        s.inverseSurface = n1.tone(20);
        s.inverseOnSurface = n1.tone(95);
        s.inversePrimary = a1.tone(80);
        s.surfaceContainerHigh = n1.tone(92);
        s.surfaceContainerHighest = n1.tone(90);
        s.success = 0xFF2E7D32;
        s.successContainer = 0xFFC8E6C9;
        s.onSuccessContainer = 0xFF1B5E20;
    }
    return s;
}

namespace {

// blend() copies through this table, so a role left out would stay 0, which is transparent black.
// The assert below catches a forgotten role by size, as long as no role is listed twice and the
// struct holds only QRgb fields.
constexpr QRgb ColorScheme::*roles[] = {&ColorScheme::primary, &ColorScheme::onPrimary, &ColorScheme::primaryContainer,
    &ColorScheme::onPrimaryContainer, &ColorScheme::secondary, &ColorScheme::onSecondary,
    &ColorScheme::secondaryContainer, &ColorScheme::onSecondaryContainer, &ColorScheme::tertiary,
    &ColorScheme::onTertiary, &ColorScheme::tertiaryContainer, &ColorScheme::onTertiaryContainer, &ColorScheme::error,
    &ColorScheme::onError, &ColorScheme::errorContainer, &ColorScheme::onErrorContainer, &ColorScheme::background,
    &ColorScheme::onBackground, &ColorScheme::surface, &ColorScheme::onSurface, &ColorScheme::surfaceVariant,
    &ColorScheme::onSurfaceVariant, &ColorScheme::outline, &ColorScheme::outlineVariant, &ColorScheme::inverseSurface,
    &ColorScheme::inverseOnSurface, &ColorScheme::inversePrimary, &ColorScheme::surfaceContainerHigh,
    &ColorScheme::surfaceContainerHighest, &ColorScheme::success, &ColorScheme::successContainer,
    &ColorScheme::onSuccessContainer};
static_assert(std::size(roles) * sizeof(QRgb) == sizeof(ColorScheme), "every role blends");

int channel(int from, int to, qreal progress)
{
    return int(std::lround(from + (to - from) * progress));
}

} // namespace

ColorScheme ColorScheme::blend(const ColorScheme& from, const ColorScheme& to, qreal progress)
{
    const qreal t = std::clamp(progress, 0.0, 1.0);
    ColorScheme s{};
    for (QRgb ColorScheme::*role : roles) {
        const QRgb a = from.*role;
        const QRgb b = to.*role;
        s.*role = qRgba(channel(qRed(a), qRed(b), t), channel(qGreen(a), qGreen(b), t), channel(qBlue(a), qBlue(b), t),
            channel(qAlpha(a), qAlpha(b), t));
    }
    return s;
}

SolidTheme::SolidTheme(QObject* parent) : QObject(parent)
{
    _transition.setDuration(changeDurationMs);
    _transition.setEasingCurve(QEasingCurve::Linear);
    _transition.setStartValue(0.0);
    _transition.setEndValue(1.0);
    connect(&_transition, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // The value can also change while the transition is stopped; ignoring that keeps a
        // finished change from getting a new blend.
        if (_transition.state() == QAbstractAnimation::Running)
            step(value.toReal());
    });
    // Qt emits this at the end of a run, not when setDark() stops one midway, so an interrupted
    // change doesn't jump to its target.
    connect(&_transition, &QVariantAnimation::finished, this, [this] { step(1.0); });
}

const ColorScheme& SolidTheme::target(bool dark) const
{
    // Worked out at first use and then kept, as each scheme takes many colour searches.
    std::optional<ColorScheme>& scheme = dark ? _darkScheme : _lightScheme;
    if (!scheme)
        scheme = ColorScheme::fromSeed(seedColor, dark);
    return *scheme;
}

const ColorScheme& SolidTheme::scheme() const
{
    return _blended ? *_blended : target(_dark);
}

void SolidTheme::step(qreal progress)
{
    // Without a blend scheme() returns the target itself. The state is set before the signal,
    // because listeners read the colours in response to it.
    if (progress >= 1.0)
        _blended.reset();
    else
        _blended = ColorScheme::blend(_from, target(_dark), progress);
    Q_EMIT changed();
}

void SolidTheme::setDark(bool dark)
{
    if (_dark == dark)
        return;
    // A change that meets a running one starts from the colours on view.
    _from = scheme();
    // The copy above has to come first: without a blend, scheme() picks by _dark and would already
    // return the new target.
    _dark = dark;
    // start() has no effect on a running animation, so it is stopped first to begin again from 0.
    _transition.stop();
    if (!_animated) {
        _blended.reset();
        Q_EMIT changed();
        return;
    }
    // Listeners of this first signal see the new mode with the old colours; without the blend they
    // would read the full target before the first step.
    _blended = _from;
    Q_EMIT changed();
    _transition.start();
}

} // namespace tessary::ui
