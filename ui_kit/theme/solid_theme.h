/*
 * Gives QML one set of named colours that can change while the app runs. The getters hold no
 * colour of their own: each asks `scheme()` for the current `ColorScheme` and turns one packed
 * value into a `QColor`. The colour properties share the signal `changed`, so one emission makes
 * bindings read them all again. Behind that lie the light and dark schemes, each kept once made,
 * and the blend of a running change. A new role needs a field, a getter and a property here, and a
 * value from both `fromSeed` and `blend`.
 */
#pragma once

#include "ui_kit/theme/hct.h"

#include <QColor>
#include <QObject>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tessary::ui {

// The Material 3 colour roles of one scheme, from the tonal palettes of a seed colour.
struct ColorScheme {
    // Roles are packed as 0xAARRGGBB. The getters of `SolidTheme` convert them with
    // `QColor::fromRgb`, which ignores the alpha byte, so a translucent role would reach QML
    // opaque. The fields have no defaults: a scheme declared without braces holds undefined
    // colours.
    QRgb primary;
    // An `on` role is the colour for text and icons drawn over the role it is named after, so the
    // two have to change as a pair to stay readable.
    QRgb onPrimary;
    QRgb primaryContainer;
    QRgb onPrimaryContainer;
    QRgb secondary;
    QRgb onSecondary;
    QRgb secondaryContainer;
    QRgb onSecondaryContainer;
    QRgb tertiary;
    QRgb onTertiary;
    QRgb tertiaryContainer;
    QRgb onTertiaryContainer;
    QRgb error;
    QRgb onError;
    QRgb errorContainer;
    QRgb onErrorContainer;
    QRgb background;
    QRgb onBackground;
    QRgb surface;
    QRgb onSurface;
    QRgb surfaceVariant;
    QRgb onSurfaceVariant;
    QRgb outline;
    QRgb outlineVariant;
    QRgb inverseSurface;
    QRgb inverseOnSurface;
    // Takes the place of `primary` on top of `inverseSurface`, since `primary` is chosen to stand
    // out from the normal surface.
    QRgb inversePrimary;
    QRgb surfaceContainerHigh; // raised surfaces: dialogs
    QRgb surfaceContainerHighest; // the switch's track, filled fields
    // The success roles are an addition to the Material 3 set. Unlike `error`, `success` has no
    // `on` partner here; only its container has one.
    QRgb success;
    QRgb successContainer; // success messages
    QRgb onSuccessContainer;

    // Needs no theme object: seed and mode are the whole input, and the scheme comes back by value
    // for the caller to keep.
    static ColorScheme fromSeed(QRgb seed, bool dark);
    // Every role part of the way from `from` to `to` (0: from, 1: to), channel by channel.
    static ColorScheme blend(const ColorScheme& from, const ColorScheme& to, qreal progress);
};

// The app's theme for QML: light or dark scheme of the seed colour, one property per role. A change
// between the two runs over `changeDurationMs`, linearly, the roles passing through their blends.
class SolidTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY changed)
    Q_PROPERTY(QColor seed READ seed CONSTANT)
    // How long a change of theme runs, for the parts that blend their own colours.
    Q_PROPERTY(int changeDurationMs READ changeDuration CONSTANT)
    // Off until the window is on screen: the stored mode applied at start shows at once.
    Q_PROPERTY(bool animated MEMBER _animated NOTIFY animatedChanged)
    Q_PROPERTY(QColor primary READ primary NOTIFY changed)
    Q_PROPERTY(QColor onPrimary READ onPrimary NOTIFY changed)
    Q_PROPERTY(QColor primaryContainer READ primaryContainer NOTIFY changed)
    Q_PROPERTY(QColor onPrimaryContainer READ onPrimaryContainer NOTIFY changed)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY changed)
    Q_PROPERTY(QColor onSecondary READ onSecondary NOTIFY changed)
    Q_PROPERTY(QColor secondaryContainer READ secondaryContainer NOTIFY changed)
    Q_PROPERTY(QColor onSecondaryContainer READ onSecondaryContainer NOTIFY changed)
    Q_PROPERTY(QColor tertiary READ tertiary NOTIFY changed)
    Q_PROPERTY(QColor onTertiary READ onTertiary NOTIFY changed)
    Q_PROPERTY(QColor tertiaryContainer READ tertiaryContainer NOTIFY changed)
    Q_PROPERTY(QColor onTertiaryContainer READ onTertiaryContainer NOTIFY changed)
    Q_PROPERTY(QColor error READ error NOTIFY changed)
    Q_PROPERTY(QColor onError READ onError NOTIFY changed)
    Q_PROPERTY(QColor errorContainer READ errorContainer NOTIFY changed)
    Q_PROPERTY(QColor onErrorContainer READ onErrorContainer NOTIFY changed)
    Q_PROPERTY(QColor background READ background NOTIFY changed)
    Q_PROPERTY(QColor onBackground READ onBackground NOTIFY changed)
    Q_PROPERTY(QColor surface READ surface NOTIFY changed)
    Q_PROPERTY(QColor onSurface READ onSurface NOTIFY changed)
    Q_PROPERTY(QColor surfaceVariant READ surfaceVariant NOTIFY changed)
    Q_PROPERTY(QColor onSurfaceVariant READ onSurfaceVariant NOTIFY changed)
    Q_PROPERTY(QColor outline READ outline NOTIFY changed)
    Q_PROPERTY(QColor outlineVariant READ outlineVariant NOTIFY changed)
    Q_PROPERTY(QColor inverseSurface READ inverseSurface NOTIFY changed)
    Q_PROPERTY(QColor inverseOnSurface READ inverseOnSurface NOTIFY changed)
    Q_PROPERTY(QColor inversePrimary READ inversePrimary NOTIFY changed)
    Q_PROPERTY(QColor surfaceContainerHigh READ surfaceContainerHigh NOTIFY changed)
    Q_PROPERTY(QColor surfaceContainerHighest READ surfaceContainerHighest NOTIFY changed)
    Q_PROPERTY(QColor success READ success NOTIFY changed)
    Q_PROPERTY(QColor successContainer READ successContainer NOTIFY changed)
    Q_PROPERTY(QColor onSuccessContainer READ onSuccessContainer NOTIFY changed)
    Q_PROPERTY(QColor mutedText READ onSurfaceVariant NOTIFY changed)

public:
    // Opaque dark green: red 0x1B (27), green 0x5E (94), blue 0x20 (32). QML sees the seed as
    // CONSTANT and won't look for changes, so a seed that can vary would need a notify signal, and
    // the schemes kept below would have to be made again.
    static constexpr QRgb seedColor = 0xFF1B5E20;
    // In milliseconds. As the change is linear, 50 ms in stands for a progress of 0.25 and 100 ms
    // for 0.5; parts that blend their own colours have to use the same curve to stay in step.
    static constexpr int changeDurationMs = 200;

    // The parent has a default because the QML engine creates the singleton itself and needs a
    // constructor it can call without arguments.
    explicit SolidTheme(QObject* parent = nullptr);

    // A property needs a function or a member to read, so the constant is wrapped for
    // `changeDurationMs`.
    static int changeDuration() { return changeDurationMs; }
    bool dark() const { return _dark; }
    // `dark` shares its signal with the colours, so a listener that cares about the mode alone has
    // to compare the value: `changed` by itself doesn't prove that the mode flipped.
    void setDark(bool dark);
    QColor seed() const { return QColor::fromRgb(seedColor); }
    // The scheme on view: the target one, or a blend while a change runs.
    const ColorScheme& scheme() const;
    // The running change (stopped when none), for tests that step through it.
    QVariantAnimation& transition() { return _transition; }

    // Like the getters below, this looks the scheme up on each call, so a colour read during a
    // change is that moment's blend. Code that keeps the returned `QColor` has to read it again
    // after `changed`.
    QColor primary() const { return QColor::fromRgb(scheme().primary); }
    QColor onPrimary() const { return QColor::fromRgb(scheme().onPrimary); }
    QColor primaryContainer() const { return QColor::fromRgb(scheme().primaryContainer); }
    QColor onPrimaryContainer() const { return QColor::fromRgb(scheme().onPrimaryContainer); }
    QColor secondary() const { return QColor::fromRgb(scheme().secondary); }
    QColor onSecondary() const { return QColor::fromRgb(scheme().onSecondary); }
    QColor secondaryContainer() const { return QColor::fromRgb(scheme().secondaryContainer); }
    QColor onSecondaryContainer() const { return QColor::fromRgb(scheme().onSecondaryContainer); }
    QColor tertiary() const { return QColor::fromRgb(scheme().tertiary); }
    QColor onTertiary() const { return QColor::fromRgb(scheme().onTertiary); }
    QColor tertiaryContainer() const { return QColor::fromRgb(scheme().tertiaryContainer); }
    QColor onTertiaryContainer() const { return QColor::fromRgb(scheme().onTertiaryContainer); }
    QColor error() const { return QColor::fromRgb(scheme().error); }
    QColor onError() const { return QColor::fromRgb(scheme().onError); }
    QColor errorContainer() const { return QColor::fromRgb(scheme().errorContainer); }
    QColor onErrorContainer() const { return QColor::fromRgb(scheme().onErrorContainer); }
    QColor background() const { return QColor::fromRgb(scheme().background); }
    QColor onBackground() const { return QColor::fromRgb(scheme().onBackground); }
    QColor surface() const { return QColor::fromRgb(scheme().surface); }
    QColor onSurface() const { return QColor::fromRgb(scheme().onSurface); }
    QColor surfaceVariant() const { return QColor::fromRgb(scheme().surfaceVariant); }
    // Also serves the property `mutedText`, so a change here shows under both names.
    QColor onSurfaceVariant() const { return QColor::fromRgb(scheme().onSurfaceVariant); }
    QColor outline() const { return QColor::fromRgb(scheme().outline); }
    QColor outlineVariant() const { return QColor::fromRgb(scheme().outlineVariant); }
    QColor inverseSurface() const { return QColor::fromRgb(scheme().inverseSurface); }
    QColor inverseOnSurface() const { return QColor::fromRgb(scheme().inverseOnSurface); }
    QColor inversePrimary() const { return QColor::fromRgb(scheme().inversePrimary); }
    QColor surfaceContainerHigh() const { return QColor::fromRgb(scheme().surfaceContainerHigh); }
    QColor surfaceContainerHighest() const { return QColor::fromRgb(scheme().surfaceContainerHighest); }
    QColor success() const { return QColor::fromRgb(scheme().success); }
    QColor successContainer() const { return QColor::fromRgb(scheme().successContainer); }
    QColor onSuccessContainer() const { return QColor::fromRgb(scheme().onSuccessContainer); }

Q_SIGNALS:
    // Carries no values: receivers read back what they need through the getters.
    void changed();
    // The setter that moc generates for the MEMBER property emits this when the value differs. C++
    // code that writes `_animated` directly has to emit it itself.
    void animatedChanged();

private:
    // Hands out a reference to a stored scheme and is const although schemes are made on demand,
    // which is why the two optionals below are mutable.
    const ColorScheme& target(bool dark) const;
    void step(qreal progress);

    // Each made when first shown: the start needs one of them.
    mutable std::optional<ColorScheme> _lightScheme;
    // Filled from const calls with no lock in the class, so the theme has to be read from one
    // thread.
    mutable std::optional<ColorScheme> _darkScheme;
    bool _dark = false;
    // Starts on, so a start without a visible change has to set the property to false first.
    bool _animated = true;
    QVariantAnimation _transition;
    // The braces set each role to 0. These are no usable colours, so a real scheme has to be put
    // here before anything is blended from it.
    ColorScheme _from{};
    // `scheme()` returns a reference while `blend` returns by value, so the mix needs a place to
    // live between calls.
    std::optional<ColorScheme> _blended;
};

} // namespace tessary::ui
