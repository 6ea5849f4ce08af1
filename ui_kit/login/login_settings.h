#pragma once

#include <QString>
#include <QStringList>

namespace tessary::ui {

// The pod server a login goes to when none is typed: TESSARY_POD_SERVER, else the preference
// "defaultPodServer", else none (empty): the user chooses one.
QString defaultPodServer();

// The servers the login's server field offers and completes: the default first (when there is
// one), then public Solid servers.
QStringList knownSolidServers();

} // namespace tessary::ui
