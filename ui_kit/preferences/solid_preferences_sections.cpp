/*
 * Lets a page edit the button order, menu place and window size on copies, and hands them over
 * together in save. load fills the copies from the notifier and the window size object; the edit
 * methods change just the copies and signal the page. save checks both size fields before it
 * stores anything, then passes on the window size, the layout and the menu choice in turn.
 * restoreDefault is the exception: it acts on the window size object at once and leaves layout and
 * menu for save.
 */
#include "ui_kit/preferences/solid_preferences_sections.h"

#include "ui_kit/preferences/solid_preferences_notifier.h"
#include "ui_kit/scaffold/solid_about.h"
#include "ui_kit/window/solid_window_size.h"

#include <algorithm>
#include <cmath>

namespace tessary::ui {

namespace {

const QString kRememberTip = QStringLiteral(
    "\n            **Remember the size**\n\n            When on, the size you leave the window at is remembered and "
    "the\n            app opens that way next time. When off, the app opens at the size\n            set here however "
    "you resize it in between.\n\n            ");

} // namespace

SolidPreferencesSectionsModel::SolidPreferencesSectionsModel(QObject* parent)
        : SolidPreferencesSectionsModel(SolidPreferencesNotifier::instance(), SolidWindowSize::instance(), parent)
{
}

// Both objects are kept by reference, so they must outlive the model.
SolidPreferencesSectionsModel::SolidPreferencesSectionsModel(
    SolidPreferencesNotifier& notifier, SolidWindowSize& windowSize, QObject* parent)
        : QObject(parent), _notifier(notifier), _windowSize(windowSize)
{
    load();
}

void SolidPreferencesSectionsModel::load()
{
    // Makes sure the stored choices are in the notifier before they are copied; a repeated call
    // does nothing there.
    _notifier.initialize();
    _items = _notifier.appBarActions();
    // Stable, so buttons with equal order values keep the sequence they had in the list.
    std::stable_sort(_items.begin(), _items.end(),
        [](const SolidAppBarActionItem& a, const SolidAppBarActionItem& b) { return a.order < b.order; });
    _menuInBottomBar = _notifier.menuInBottomBarForScaffold();
    // A saved size goes before the window's present one; either is rounded for the text fields,
    // 899.6 becoming 900.
    const QSizeF size = _windowSize.saved().value_or(QSizeF(_windowSize.current()));
    _width = QString::number(std::lround(size.width()));
    _height = QString::number(std::lround(size.height()));
    _widthError.clear();
    _heightError.clear();
    _remembering = _windowSize.remembering();
    Q_EMIT itemsChanged();
    Q_EMIT menuChanged();
    Q_EMIT sizeChanged();
}

QVariantList SolidPreferencesSectionsModel::items() const
{
    QVariantList list;
    for (const SolidAppBarActionItem& item : _items) {
        QVariantMap map = item.toMap();
        // Each tip names what a press would do, the opposite of the button's present state.
        map.insert(QStringLiteral("visibilityTip"),
            item.isVisible ? QStringLiteral("**Hide button**\n\nTake this button off the AppBar.")
                           : QStringLiteral("**Show button**\n\nPut this button back on the AppBar."));
        map.insert(QStringLiteral("overflowTip"),
            item.showInOverflow
                ? QStringLiteral("**Show in AppBar**\n\nShow this button on the AppBar itself.")
                : QStringLiteral(
                    "**Move to overflow menu**\n\nKeep this button in the menu at the end of the AppBar instead."));
        list.append(map);
    }
    return list;
}

void SolidPreferencesSectionsModel::setMenuInBottomBar(bool on)
{
    if (on == _menuInBottomBar)
        return;
    _menuInBottomBar = on;
    Q_EMIT menuChanged();
}

void SolidPreferencesSectionsModel::setWidthText(const QString& text)
{
    // The same text given again still goes on while an error shows, so that the error is cleared.
    if (text == _width && _widthError.isEmpty())
        return;
    _width = text;
    _widthError.clear();
    Q_EMIT sizeChanged();
}

void SolidPreferencesSectionsModel::setHeightText(const QString& text)
{
    if (text == _height && _heightError.isEmpty())
        return;
    _height = text;
    _heightError.clear();
    Q_EMIT sizeChanged();
}

void SolidPreferencesSectionsModel::setRemembering(bool on)
{
    if (on == _remembering)
        return;
    _remembering = on;
    Q_EMIT sizeChanged();
}

QString SolidPreferencesSectionsModel::rememberTip()
{
    return stripLineIndent(kRememberTip);
}

QString SolidPreferencesSectionsModel::defaultTip()
{
    return QStringLiteral("**Default**\n\nPut the buttons and the menu back as they were at first. The saved window "
                          "size is forgotten at once, and Cancel does not bring it back.");
}

void SolidPreferencesSectionsModel::move(int from, int to)
{
    if (from < 0 || from >= _items.size() || to < 0 || to >= _items.size())
        return;
    // Equal positions skip the move but still renumber and emit. move(2, 0) turns a, b, c into c,
    // a, b; without the new order values the sort in load would undo that after a save.
    if (from != to)
        _items.move(from, to);
    AppBarActions::renumber(_items);
    Q_EMIT itemsChanged();
}

void SolidPreferencesSectionsModel::toggleVisible(int index)
{
    if (index < 0 || index >= _items.size())
        return;
    _items[index].isVisible = !_items[index].isVisible;
    Q_EMIT itemsChanged();
}

void SolidPreferencesSectionsModel::toggleOverflow(int index)
{
    if (index < 0 || index >= _items.size())
        return;
    _items[index].showInOverflow = !_items[index].showInOverflow;
    Q_EMIT itemsChanged();
}

QString SolidPreferencesSectionsModel::sizeError(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Blank text fails the conversion too; the finite check keeps infinity and NaN out of the
    // rounding in save.
    if (!ok || !std::isfinite(value))
        return QStringLiteral("A number is needed");
    // Compared before rounding, so with a limit of 100 the text 99.6 is refused although it would
    // round to 100.
    if (value < WindowSizeRules::smallestStored)
        return QStringLiteral("At least ") + QString::number(WindowSizeRules::smallestStored);
    return QString();
}

bool SolidPreferencesSectionsModel::save()
{
    _widthError = sizeError(_width);
    _heightError = sizeError(_height);
    // Emitted before the return so that a refused save shows the errors of both fields at once.
    Q_EMIT sizeChanged();
    if (!_widthError.isEmpty() || !_heightError.isEmpty())
        return false;
    _windowSize.setRemembering(_remembering);
    // Both texts have passed sizeError, so the conversions cannot fail here; 1000.5 becomes 1001.
    const QSize size(int(std::lround(_width.trimmed().toDouble())), int(std::lround(_height.trimmed().toDouble())));
    _windowSize.resize(size);

    SolidPreferencesConfig config = _notifier.config();
    // A save turns all four theme settings back on, whatever the notifier held.
    config.themeModes = SolidThemeModeConfig{};
    config.appBarActions = _items;
    // config still carries the old menu choice; the next call compares against it and stores the
    // new one, so one save can emit changed twice.
    _notifier.setConfig(config);
    _notifier.setMenuInBottomBar(_menuInBottomBar);
    return true;
}

void SolidPreferencesSectionsModel::restoreDefault()
{
    const SolidAppBarActionItems& defaults = _notifier.knownDefaults();
    // Until the frame has named its buttons there are no known defaults, so the working list
    // itself is reset.
    _items = AppBarActions::restoredDefaults(defaults.isEmpty() ? _items : defaults);
    _menuInBottomBar = true;
    _windowSize.forget();
    _windowSize.setRemembering(true);
    _remembering = true;
    // The errors go but the texts stay, so a field can still hold a value that the next save
    // refuses.
    _widthError.clear();
    _heightError.clear();
    Q_EMIT itemsChanged();
    Q_EMIT menuChanged();
    Q_EMIT sizeChanged();
}

} // namespace tessary::ui
