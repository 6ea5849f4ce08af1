#include "cli/pod_cli_session.h"

#include "platform/run_sync.h"
#include "pod/address/pod_paths.h"
#include "pod/core/pod_exceptions.h"
#include "pod/session/login_session.h"

namespace tessary::cli {

bool restorePodLogin()
{
    const pod::RestoredLogin restored = platform::runSync(pod::restoreKeptLogin());
    if (restored == pod::RestoredLogin::none)
        throw pod::NotLoggedInException(QStringLiteral("No saved login to restore; log in first."));
    return restored == pod::RestoredLogin::fromKeptFacts;
}

bool relearnPodLogin()
{
    return platform::runSync(pod::relearnLoginFacts());
}

} // namespace tessary::cli
