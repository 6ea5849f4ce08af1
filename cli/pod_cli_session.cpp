#include "cli/pod_cli_session.h"

#include "pod/session/login_session.h"
#include "pod/core/pod_exceptions.h"
#include "pod/address/pod_paths.h"
#include "platform/run_sync.h"

namespace tessary::cli {

void restorePodLogin()
{
    pod::setAppDirName(QString::fromLatin1(kAppFolder));
    if (!platform::runSync(pod::tryRestoreSession()))
        throw pod::NotLoggedInException(QStringLiteral("No saved login to restore; log in first."));
}

} // namespace tessary::cli
