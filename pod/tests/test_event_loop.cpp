#include "pod/tests/test_event_loop.h"

#include "platform/platform_services.h"
#include "platform/preferences_store.h"
#include "platform/secure_store.h"
#include "pod/session/login_pod_session.h"

#include <QCoreApplication>

QStringList& capturedLog()
{
    static QStringList lines;
    return lines;
}

void ensureTestApp()
{
    // The program's pod session, on the login the tests hold; a test with another signer or WebID
    // makes its own on top.
    if (!tessary::pod::PodSession::activeOrNull())
        new tessary::pod::PodSession(tessary::pod::loginSessionSetup());
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "pod_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    // These binaries test the pod, not the keyring: secrets stay in memory.
    if (!tessary::platform::PlatformServices::has<tessary::platform::SecureStore>())
        tessary::platform::PlatformServices::provide<tessary::platform::SecureStore>(
            tessary::platform::makeMemorySecureStore());
    if (!tessary::platform::PlatformServices::has<tessary::platform::PreferencesStore>())
        tessary::platform::PlatformServices::provide<tessary::platform::PreferencesStore>(
            tessary::platform::makeMemoryPreferencesStore());
    qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { capturedLog().append(message); });
}
