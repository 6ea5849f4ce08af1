/*
 * Supplies the login's default server, as the auth manager gives it, and the list of servers to
 * offer, with that default first.
 */
#include "ui_kit/login/login_settings.h"

#include "auth/solid_auth_manager.h"

namespace tessary::ui {

QString defaultPodServer()
{
    return auth::SolidAuthManager::defaultServer();
}

QStringList knownSolidServers()
{
    QStringList servers;
    if (const QString server = defaultPodServer(); !server.isEmpty())
        servers << server;
    for (const char* server :
        {"https://solidcommunity.net/", "https://login.inrupt.com/", "https://solidweb.org/", "https://solidweb.me/",
            "https://teamid.live/", "https://trinpod.us/", "https://datapod.igrant.io/", "https://solid.redpencil.io/",
            "https://use.id/", "https://pod.playground.solidlab.be/", "https://wisecrowd.org/"}) {
        const QString address = QString::fromLatin1(server);
        // An exact comparison: a default spelled as in the list keeps its first place and is not
        // added again.
        if (!servers.contains(address))
            servers << address;
    }
    return servers;
}

} // namespace tessary::ui
