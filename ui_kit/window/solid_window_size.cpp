/*
 * Opens a window at a size that fits its screen, then follows its resizes and writes the settled
 * size to the preferences. `show` sizes the window and hands it to `watch`, whose signals restart
 * one timer; when that runs out, `save` picks the size and stores it. `resize` skips the wait and
 * stores at once. These paths share `_window`, `_normalSize` and the timer.
 */
#include "ui_kit/window/solid_window_size.h"

#include <QScreen>

#include <algorithm>

namespace tessary::ui {

QSize WindowSizeRules::minimumFor(QSize available)
{
    if (available.isEmpty())
        return preferredMinimum;
    // Each side shrinks by itself: with 1280x720 available the minimum is 500x720.
    return {
        std::min(preferredMinimum.width(), available.width()), std::min(preferredMinimum.height(), available.height())};
}

QSize WindowSizeRules::initialSize(std::optional<QSizeF> saved, QSize own, QSize available)
{
    QSize size = saved ? saved->toSize() : own;
    // The minimum already fits the screen, so the two limits can't conflict. A saved 300x900 on
    // 1024x768 has the minimum 500x768, grows to 500x900 here and is cut to 500x768 below.
    size = size.expandedTo(minimumFor(available));
    if (!available.isEmpty())
        size = size.boundedTo(available);
    return size;
}

SolidWindowSize::SolidWindowSize(
    std::shared_ptr<platform::PreferencesStore> store, std::chrono::milliseconds quiet, QObject* parent)
        : QObject(parent), _store(std::move(store))
{
    _quietTimer.setSingleShot(true);
    _quietTimer.setInterval(quiet);
    connect(&_quietTimer, &QTimer::timeout, this, &SolidWindowSize::save);
}

SolidWindowSize& SolidWindowSize::instance()
{
    // Never deleted, so no destructor runs at exit after the application object is gone.
    static auto* service = new SolidWindowSize();
    return *service;
}

platform::PreferencesStore& SolidWindowSize::store() const
{
    return _store ? *_store : *platform::preferences();
}

std::optional<QSizeF> SolidWindowSize::saved() const
{
    const auto width = store().getDouble(QString::fromLatin1(widthKey));
    const auto height = store().getDouble(QString::fromLatin1(heightKey));
    // A width without a height, or the reverse, counts as nothing saved.
    if (!width || !height)
        return std::nullopt;
    return QSizeF(*width, *height);
}

QSize SolidWindowSize::current() const
{
    return _window ? _window->size() : QSize();
}

bool SolidWindowSize::remembering() const
{
    // With no stored choice, remembering is on.
    return store().getBool(QString::fromLatin1(rememberKey)).value_or(true);
}

void SolidWindowSize::setRemembering(bool on)
{
    store().setBool(QString::fromLatin1(rememberKey), on);
    Q_EMIT changed();
}

void SolidWindowSize::show(QWindow* window)
{
    const QSize available = window->screen() ? window->screen()->availableSize() : QSize();
    window->setMinimumSize(WindowSizeRules::minimumFor(available));
    window->resize(WindowSizeRules::initialSize(saved(), window->size(), available));
    window->show();
    window->requestActivate();
    watch(window);
}

void SolidWindowSize::watch(QWindow* window)
{
    if (_window == window)
        return;
    // Without this the replaced window would go on restarting the timer.
    if (_window)
        disconnect(_window, nullptr, this, nullptr);
    _window = window;
    _normalSize = window->size();
    connect(window, &QWindow::widthChanged, this, &SolidWindowSize::onWindowChanged);
    connect(window, &QWindow::heightChanged, this, &SolidWindowSize::onWindowChanged);
    connect(window, &QWindow::windowStateChanged, this, &SolidWindowSize::onWindowChanged);
}

void SolidWindowSize::onWindowChanged()
{
    // Starting a running timer resets it, so a drag with many size signals ends in one save.
    _quietTimer.start();
}

QSize SolidWindowSize::sizeToStore() const
{
    // The window manager may report the maximised size before the state; a quiet second later
    // both agree, so the normal size is taken only from a window that is settled and normal.
    const auto states = _window->windowStates();
    if (states & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return _normalSize;
    return _window->size();
}

void SolidWindowSize::save()
{
    // `save` can also be called directly; a pending timeout would then store a second time.
    _quietTimer.stop();
    if (!_window)
        return;
    const QSize size = sizeToStore();
    // Done before the check below, so the normal size stays current even while remembering is off.
    if (!(_window->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        _normalSize = size;
    if (!remembering() || !WindowSizeRules::storable(size))
        return;
    store(size);
}

void SolidWindowSize::store(QSizeF size)
{
    store().setDouble(QString::fromLatin1(widthKey), size.width());
    store().setDouble(QString::fromLatin1(heightKey), size.height());
    // Sent after both writes, so a listener that reads `saved` gets the new pair.
    Q_EMIT changed();
}

bool SolidWindowSize::resize(QSize size)
{
    if (!WindowSizeRules::storable(size))
        return false;
    if (_window)
        _window->resize(size);
    _normalSize = size;
    // The window's own resize signals may have started the timer, but the size is stored right
    // here.
    _quietTimer.stop();
    store(size);
    return true;
}

void SolidWindowSize::forget()
{
    store().remove(QString::fromLatin1(widthKey));
    store().remove(QString::fromLatin1(heightKey));
    Q_EMIT changed();
}

} // namespace tessary::ui
