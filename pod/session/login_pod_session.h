#pragma once

#include "pod/core/pod_session.h"

#include <QString>

#include <optional>

namespace tessary::pod {

// The session of the login this process holds: each request signed with the login's access token
// and a fresh DPoP proof for its exact URL and method, the WebID read from the login at each use
// (so one session serves every login and logout of the program).
PodSessionSetup loginSessionSetup(QString appDirName = {});

// The login's WebID as held in memory (after a login or a restore), else nothing.
std::optional<QString> loginWebId();

} // namespace tessary::pod
