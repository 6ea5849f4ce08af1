/*
 * Restores the saved login for a command, turning a false result into an exception that the
 * command runners print.
 */
#include "cli/pod_cli_session.h"

#include "platform/run_sync.h"
#include "pod/address/pod_paths.h"
#include "pod/core/pod_exceptions.h"
#include "pod/session/login_session.h"

namespace tessary::cli {

void restorePodLogin()
{
    if (!platform::runSync(pod::tryRestoreSession()))
        throw pod::NotLoggedInException(QStringLiteral("No saved login to restore; log in first."));
}

} // namespace tessary::cli
