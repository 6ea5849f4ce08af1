#pragma once

#include "platform/preferences_store.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QSizeF>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <memory>
#include <optional>

namespace tessary::ui {

// The size rules of the main window, apart from any real screen.
struct WindowSizeRules {
    static constexpr QSize preferredMinimum{500, 800};
    static constexpr int smallestStored = 100;

    // The minimum size, made smaller on screens that cannot hold it.
    static QSize minimumFor(QSize available);
    // The saved size when there is one, else the window's own, kept between the minimum and the
    // screen's available area.
    static QSize initialSize(std::optional<QSizeF> saved, QSize own, QSize available);
    static bool storable(QSizeF size) { return size.width() >= smallestStored && size.height() >= smallestStored; }
};

// Prepares the main window before the first screen shows and remembers the size the user leaves
// it at, one quiet second after the last resize. A maximised or full-screen window keeps storing
// the size it returns to.
class SolidWindowSize : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool remembering READ remembering WRITE setRemembering NOTIFY changed)
    Q_PROPERTY(bool hasSaved READ hasSaved NOTIFY changed)
    Q_PROPERTY(QSizeF saved READ savedOrEmpty NOTIFY changed)

public:
    static constexpr const char* widthKey = "veltrix.windowWidth";
    static constexpr const char* heightKey = "veltrix.windowHeight";
    static constexpr const char* rememberKey = "veltrix.rememberWindowSize";

    // Without a store the registered preferences are used.
    explicit SolidWindowSize(std::shared_ptr<platform::PreferencesStore> store = nullptr,
        std::chrono::milliseconds quiet = std::chrono::seconds(1), QObject* parent = nullptr);
    static SolidWindowSize& instance();

    // Sizes the window (saved size, minimum, screen bounds), shows and focuses it, then watches it.
    void show(QWindow* window);

    std::optional<QSizeF> saved() const;
    bool hasSaved() const { return saved().has_value(); }
    QSizeF savedOrEmpty() const { return saved().value_or(QSizeF()); }
    QSize current() const;
    bool remembering() const;
    void setRemembering(bool on);

    // Both sides at least 100: the window takes the size and it is stored; else nothing changes.
    Q_INVOKABLE bool resize(QSize size);
    // Removes the stored size; the remembering choice stays.
    Q_INVOKABLE void forget();
    // Stores the window's size (its normal size when maximised) when remembering is on.
    Q_INVOKABLE void save();

    // Follows the window's resizes from now on (once; a second window replaces the first).
    void watch(QWindow* window);
    bool savePending() const { return _quietTimer.isActive(); }

Q_SIGNALS:
    void changed();

private:
    platform::PreferencesStore& store() const;
    void store(QSizeF size);
    void onWindowChanged();
    QSize sizeToStore() const;

    std::shared_ptr<platform::PreferencesStore> _store;
    QPointer<QWindow> _window;
    QTimer _quietTimer;
    QSize _normalSize;
};

} // namespace tessary::ui
