#pragma once

#include "ui_kit/login_services/shared_instance.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tessary::ui {

// Who is logged in, for every screen that shows it (status bar, drawer, login page).
class SolidLoginStatusNotifier : public QObject, public SharedInstance<SolidLoginStatusNotifier> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString webId READ webId NOTIFY changed)
    Q_PROPERTY(bool isLoggedIn READ isLoggedIn NOTIFY changed)
    // The user closed the key prompt of the login that just finished: the app's start-up does not
    // ask again (read once with takeKeyPromptDeclined).
    Q_PROPERTY(bool keyPromptDeclined READ keyPromptDeclined NOTIFY keyPromptDeclinedChanged)

public:
    QString webId() const { return _webId.value_or(QString()); }
    bool isLoggedIn() const { return _webId && !_webId->isEmpty(); }

    // The WebID when a valid login is held, else nothing; a call while one runs gets the held value.
    QCoro::Task<std::optional<QString>> refreshStatus();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void markLoggedOut();

    bool keyPromptDeclined() const { return _keyPromptDeclined; }
    void setKeyPromptDeclined(bool declined);
    // The flag, cleared as it is read.
    Q_INVOKABLE bool takeKeyPromptDeclined();

Q_SIGNALS:
    void changed();
    void keyPromptDeclinedChanged();

private:
    friend class SharedInstance<SolidLoginStatusNotifier>;
    SolidLoginStatusNotifier() = default;
    void set(std::optional<QString> webId);

    std::optional<QString> _webId;
    bool _refreshing = false;
    bool _keyPromptDeclined = false;
};

} // namespace tessary::ui
