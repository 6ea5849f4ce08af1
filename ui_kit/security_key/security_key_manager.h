#pragma once

#include "ui_kit/forms/security_key_ui.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace tessary::ui {

// The security-key manager dialog (from the frame's key items): cache, show, change or clear the
// key held on this machine. `onKeyStatusChanged` hears every status it settles on. Completes when
// it closes.
QCoro::Task<void> openSecurityKeyManager(
    QPointer<QQuickItem> context, QString title, std::function<void(bool saved)> onKeyStatusChanged = {});

// Change the security key: the current key, the new one twice. True when it was changed. Raises
// NotLoggedInException without a login.
QCoro::Task<bool> changeKeyPopup(QPointer<QQuickItem> context);
// That dialog's card; `changed` is set once the key was changed.
std::unique_ptr<SecurityKeyUI> makeChangeKeyCard(std::shared_ptr<bool> changed);

// One row of the key file as "Show Security Key" lists it: the predicate's name after "#" and
// its value; a later statement with the same name replaces an earlier one.
QVariantList keyFileRows(const QString& turtle);

class SolidSecurityKeyManager : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by openSecurityKeyManager")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(bool isKeyCached READ isKeyCached NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    using StatusCallback = std::function<void(bool saved)>;

    SolidSecurityKeyManager(
        QString title, QPointer<QQuickItem> context, StatusCallback onKeyStatusChanged = {}, QObject* parent = nullptr);

    QString title() const { return _title; }
    bool ready() const { return _ready; }
    bool isKeyCached() const { return _isKeyCached; }
    bool busy() const { return _busy; }

    // The status check when the dialog opens.
    QCoro::Task<void> start();

    Q_INVOKABLE void cache() { cacheTask(); }
    Q_INVOKABLE void showKey() { showKeyTask(); }
    Q_INVOKABLE void change() { changeTask(); }
    Q_INVOKABLE void clear() { clearTask(); }
    Q_INVOKABLE void close() { Q_EMIT closeRequested(); }

    QCoro::Task<void> cacheTask();
    // With the key given, no dialog asks for it (tests, and the cache dialog's answer).
    QCoro::Task<bool> cacheKey(QString key);
    QCoro::Task<void> showKeyTask();
    QCoro::Task<void> changeTask();
    QCoro::Task<void> clearTask();
    QCoro::Task<bool> clearKey();

    // The last trouble reaching the pod shown to the user (empty when none), for tests.
    QString lastProblem() const { return _lastProblem; }

Q_SIGNALS:
    void changed();
    void closeRequested();

private:
    void setBusy(bool busy);
    void report(bool saved);

    QString _title;
    QPointer<QQuickItem> _context;
    StatusCallback _onKeyStatusChanged;
    bool _ready = false;
    bool _isKeyCached = false;
    bool _busy = false;
    QString _lastProblem;
};

// The words shown when the pod could not be asked about the key (not a wrong key).
QString keyCheckProblemText(const QString& error);

} // namespace tessary::ui
