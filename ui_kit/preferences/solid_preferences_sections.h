#pragma once

#include "ui_kit/scaffold/app_bar_actions.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tessary::ui {

class SolidPreferencesNotifier;
class SolidWindowSize;

// The editable preference sections (button order, menu layout, window size) on a working copy;
// nothing is stored before `save`, except what `restoreDefault` does to the window size.
class SolidPreferencesSectionsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // {id, label, icon, isVisible, showInOverflow, visibilityTip, overflowTip} in their order.
    Q_PROPERTY(QVariantList items READ items NOTIFY itemsChanged)
    Q_PROPERTY(bool menuInBottomBar READ menuInBottomBar WRITE setMenuInBottomBar NOTIFY menuChanged)
    Q_PROPERTY(QString widthText READ widthText WRITE setWidthText NOTIFY sizeChanged)
    Q_PROPERTY(QString heightText READ heightText WRITE setHeightText NOTIFY sizeChanged)
    Q_PROPERTY(QString widthError READ widthError NOTIFY sizeChanged)
    Q_PROPERTY(QString heightError READ heightError NOTIFY sizeChanged)
    Q_PROPERTY(bool remembering READ remembering WRITE setRemembering NOTIFY sizeChanged)
    Q_PROPERTY(QString rememberTip READ rememberTip CONSTANT)
    Q_PROPERTY(QString defaultTip READ defaultTip CONSTANT)

public:
    // Without arguments the process-wide notifier and window size are used.
    explicit SolidPreferencesSectionsModel(QObject* parent = nullptr);
    SolidPreferencesSectionsModel(
        SolidPreferencesNotifier& notifier, SolidWindowSize& windowSize, QObject* parent = nullptr);

    QVariantList items() const;
    const SolidAppBarActionItems& working() const { return _items; }
    bool menuInBottomBar() const { return _menuInBottomBar; }
    void setMenuInBottomBar(bool on);
    QString widthText() const { return _width; }
    void setWidthText(const QString& text);
    QString heightText() const { return _height; }
    void setHeightText(const QString& text);
    QString widthError() const { return _widthError; }
    QString heightError() const { return _heightError; }
    bool remembering() const { return _remembering; }
    void setRemembering(bool on);
    static QString rememberTip();
    static QString defaultTip();

    // Reads the stored choices into the working copy (done on construction).
    Q_INVOKABLE void load();
    // Moves the button at `from` to `to`; every order becomes its position.
    Q_INVOKABLE void move(int from, int to);
    Q_INVOKABLE void toggleVisible(int index);
    Q_INVOKABLE void toggleOverflow(int index);
    // Stores everything; false (and the field errors) when a size field is not a usable number.
    Q_INVOKABLE bool save();
    // The default layout in the working copy; the stored window size is forgotten at once.
    Q_INVOKABLE void restoreDefault();

    // The message of one size field's text, empty when it is usable.
    static QString sizeError(const QString& text);

Q_SIGNALS:
    void itemsChanged();
    void menuChanged();
    void sizeChanged();

private:
    SolidPreferencesNotifier& _notifier;
    SolidWindowSize& _windowSize;
    SolidAppBarActionItems _items;
    bool _menuInBottomBar = true;
    QString _width;
    QString _height;
    QString _widthError;
    QString _heightError;
    bool _remembering = true;
};

} // namespace tessary::ui
