#pragma once

#include <QString>
#include <QStringList>

namespace tessary::ui {

// The pod server a login goes to when none is typed: TESSARY_POD_SERVER, else the preference
// "defaultPodServer", else the local pod server "http://localhost:3000/".
QString defaultPodServer();

// The servers the login's server field offers and completes: the default first, then public
// Solid servers.
QStringList knownSolidServers();

} // namespace tessary::ui
