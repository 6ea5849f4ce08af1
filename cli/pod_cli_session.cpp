#include "cli/pod_cli_session.h"

#include "auth/oidc/oidc_errors.h"

#include "platform/run_sync.h"
#include "pod/address/pod_paths.h"
#include "pod/core/pod_exceptions.h"
#include "pod/http/pod_http_client.h"
#include "pod/session/login_session.h"

namespace tessary::cli {

bool restorePodLogin()
{
    const pod::RestoredLogin restored = platform::runSync(pod::restoreKeptLogin());
    if (restored == pod::RestoredLogin::none)
        throw pod::NotLoggedInException(QStringLiteral("No saved login to restore; log in first."));
    return restored == pod::RestoredLogin::fromKeptFacts;
}

bool relearnPodLogin(const std::exception& error)
{
    if (dynamic_cast<const pod::PodConnectionError*>(&error)
        || dynamic_cast<const auth::ProviderUnreachableException*>(&error))
        return false;
    return platform::runSync(pod::relearnLoginFacts());
}

} // namespace tessary::cli
