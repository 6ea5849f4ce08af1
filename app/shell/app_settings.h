#pragma once

#include <QString>
#include <QStringList>

namespace tessary {

// Where the app looks for things that differ between machines; each has an environment override.
struct AppSettings {
    static constexpr const char* defaultServerKey = "defaultPodServer";
    static constexpr const char* defaultServerVariable = "TESSARY_POD_SERVER";
    static constexpr const char* builtInServer = "http://localhost:3000/";

    // TESSARY_POD_SERVER, else the "defaultPodServer" preference, else the local pod server.
    static QString defaultPodServer();
    // The address of the app's client identifier document (empty when none is configured).
    static QString oidcClientId();
    // Where the browser comes back to after a login: the loopback listener only on this desktop.
    static QStringList redirectUris();
};

} // namespace tessary
