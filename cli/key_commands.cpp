// tessary-cli key check: verifies the security key (stdin, one line) against the pod and keeps it.
// tessary-cli key change: the current security key and the new one (stdin, a line each).
#include "cli/cli_command.h"
#include "cli/pod_cli_session.h"

#include "platform/run_sync.h"
#include "pod/core/pod_exceptions.h"
#include "pod/keys/key_manager.h"

namespace tessary::cli {
namespace {

int check()
{
    const QString securityKey = readStdinLine();
    if (securityKey.isEmpty())
        return fail(QStringLiteral("no security key on stdin"));
    return runPodCommand([&] {
        platform::runSync(pod::KeyManager::setSecurityKey(securityKey));
        writeOut(QStringLiteral("ok\n"));
        return kExitOk;
    });
}

// The rules and messages of the key manager's change dialog.
int change()
{
    const QString currentKey = readStdinLine();
    const QString newKey = readStdinLine();
    if (currentKey.isEmpty())
        return fail(QStringLiteral("Please enter the current security key."));
    if (newKey.isEmpty())
        return fail(QStringLiteral("Please enter the new security key."));
    if (newKey == currentKey)
        return fail(QStringLiteral("New security key is identical to current security key."));
    return runPodCommand([&] {
        try {
            platform::runSync(pod::KeyManager::changeSecurityKey(currentKey, newKey));
        } catch (const pod::SecurityKeyVerificationException&) {
            return fail(QStringLiteral("Incorrect current security key!"));
        }
        writeOut(QStringLiteral("Security key changed.\n"));
        return kExitOk;
    });
}

int keyCommand(const QStringList& args)
{
    if (args == QStringList{QStringLiteral("check")})
        return check();
    if (args == QStringList{QStringLiteral("change")})
        return change();
    return usageError("key");
}

const CommandRegistration registration{{"key",
    "key check                                  (security key on stdin)\n"
    "key change                                 (current key, then the new one, on stdin)",
    &keyCommand}};

} // namespace
} // namespace tessary::cli
