#pragma once

#include "pod/http/access_control_kind.h"

#include <QCoroTask>
#include <QString>

namespace tessary::pod {

// Gives the app folder an access rule of its own that lets only the owner in, inherited by
// everything below it: a Web Access Control document, or an access control resource on servers
// with Access Control Policies. A rule the folder already has is kept. Answers the server's kind.
QCoro::Task<AccessControlKind> makeAppFolderPrivate(QString appFolderUrl);

// Raises when `url` is answered to a request without any credentials: nothing secret may be
// written below it then.
QCoro::Task<void> requireUnreadableAnonymously(QString url);

} // namespace tessary::pod
