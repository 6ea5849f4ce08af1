#pragma once

#include "auth/models/solid_auth_data.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace tessary::auth {

class SolidAuthManager;

// An observable truth value: is a login saved or restored.
class AuthStateNotifier : public QObject {
    Q_OBJECT
public:
    bool value() const { return _value; }
    void setValue(bool value);
Q_SIGNALS:
    void changed(bool value);

private:
    bool _value = false;
};

// The process-wide login: the current manager, restored from the secure store after a restart
// and refreshed before its access token runs out. Restore and refresh are single-flight. When the
// server cannot be reached, loadAuthData raises ProviderUnreachableException ("Cannot reach the pod
// server at …: …") and the stored login stays; only a refused refresh token ends it.
class AuthDataManager {
public:
    static QCoro::Task<std::optional<SolidAuthData>> loadAuthData();
    // As loadAuthData, but a restore starts on the facts kept beside the session while they are
    // fresh (see SolidAuthManager::tryRestoreSession).
    static QCoro::Task<std::optional<SolidAuthData>> loadAuthDataFromKeptFacts();
    static QCoro::Task<void> saveAuthData(
        SolidAuthData data, std::shared_ptr<SolidAuthManager> manager, QString clientId, QString redirectUri);
    static QCoro::Task<bool> removeAuthData();
    static QCoro::Task<std::optional<QString>> getAccessToken();
    static QCoro::Task<std::optional<QString>> getWebId();
    static std::optional<QString> getLogoutUrl();

    static std::shared_ptr<SolidAuthManager> currentManager();
    static AuthStateNotifier& authStateNotifier();

    // The clock behind the "refresh 120 s before expiry" decision (the present UTC time by default).
    static void setClock(std::function<QDateTime()> clock);
    // Forgets everything held in memory, as a new process would start.
    static void resetInMemoryState();

    static constexpr const char* storageKey = "_ormond_data";

private:
    static QCoro::Task<std::optional<SolidAuthData>> restore(bool fromKeptFacts = false);
    static QCoro::Task<std::optional<SolidAuthData>> refresh();
};

} // namespace tessary::auth
