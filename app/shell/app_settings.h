#pragma once

#include <QString>
#include <QStringList>

namespace tessary {

// Where the app looks for things that differ between machines; each has an environment override.
// (The default pod server is the login kit's own setting.)
struct AppSettings {
    static constexpr const char* title = "Tessary - Monitor Your Accounts";
    static constexpr const char* homeLink = "https://tessary.app/";
    // The app's folder below the pod root.
    static constexpr const char* appFolder = "tessary";

    // The login card's title: the app's title on two lines.
    static QString loginTitle();
    // The address of the app's client identifier document (empty when none is configured).
    static QString oidcClientId();
    // Where the browser comes back to after a login: the loopback listener only on this desktop.
    static QStringList redirectUris();
};

} // namespace tessary
