// tessary-cli key check: verifies the security key (stdin, one line) against the pod and keeps it.
#include "cli/cli_command.h"
#include "cli/pod_cli_session.h"

#include "platform/run_sync.h"
#include "pod/keys/key_manager.h"

namespace tessary::cli {
namespace {

int keyCommand(const QStringList& args)
{
    if (args != QStringList{QStringLiteral("check")})
        return usageError("key");
    const QString securityKey = readStdinLine();
    if (securityKey.isEmpty())
        return fail(QStringLiteral("no security key on stdin"));
    return runPodCommand([&] {
        platform::runSync(pod::KeyManager::setSecurityKey(securityKey));
        writeOut(QStringLiteral("ok\n"));
        return kExitOk;
    });
}

const CommandRegistration registration{{"key", "key check                                  (security key on stdin)", &keyCommand}};

} // namespace
} // namespace tessary::cli
