#pragma once

#include <QCoro/QCoroTask>
#include <QJSEngine>
#include <QObject>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

namespace tessary::ui {

// Whether a verified security key is held on this machine, for the frame's key items and the app.
class SecurityKeyNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isKeySaved READ isKeySaved NOTIFY changed)
    Q_PROPERTY(bool isChecking READ isChecking NOTIFY changed)
    Q_PROPERTY(bool statusKnown READ statusKnown NOTIFY changed)

public:
    static SecurityKeyNotifier& instance();
    static SecurityKeyNotifier* create(QQmlEngine*, QJSEngine*);

    bool isKeySaved() const { return _isKeySaved; }
    bool isChecking() const { return _isChecking; }
    bool statusKnown() const { return _statusKnown; }

    // Asks the key manager (one check at a time; a second caller gets the current value).
    QCoro::Task<bool> refreshStatus();
    Q_INVOKABLE void refresh() { refreshStatus(); }
    Q_INVOKABLE void updateStatus(bool saved);
    // Logout: nothing known to be saved.
    Q_INVOKABLE void reset();

Q_SIGNALS:
    void changed();

private:
    SecurityKeyNotifier() = default;

    bool _isKeySaved = false;
    bool _isChecking = false;
    bool _statusKnown = false;
};

// The key status asked directly, for callers that want an answer rather than the notifier's state.
class SolidSecurityKeyService : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    // Errors are logged and read as "not saved".
    static QCoro::Task<bool> isKeySaved();
};

// Made once when the program starts, so the key services exist before the first screen needs
// them.
class SolidSecurityKeyCentralManager {
public:
    static SolidSecurityKeyCentralManager& instance();
    SecurityKeyNotifier& notifier() { return SecurityKeyNotifier::instance(); }

private:
    SolidSecurityKeyCentralManager();
};

} // namespace tessary::ui
