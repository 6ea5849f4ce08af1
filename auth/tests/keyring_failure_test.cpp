// Runs inside the keyring wrapper: a real gnome-keyring, locked by the test, refuses with the
// locked class; the table covers the texts QtKeychain gives for the other cases.
#include "auth/secure/keychain_secure_store.h"
#include "auth/secure/keyring_errors.h"
#include "auth/tests/auth_test_support.h"
#include "platform/secure_store.h"

#include <QProcess>

#include <gtest/gtest.h>
#include <qt6keychain/keychain.h>

using namespace tessary::auth;
using tessary::auth::testing::run;

TEST(KeyringFailure, ClassifiedFromQtKeychainsCodeAndText)
{
    const struct {
        int code;
        const char* text;
        KeyringFailure expected;
    } cases[] = {
        {QKeychain::AccessDenied, "Cannot create an item in a locked collection", KeyringFailure::locked},
        {QKeychain::OtherError, "Object does not exist at path \u201c/org/freedesktop/secrets/collection/login\u201d",
            KeyringFailure::locked},
        {QKeychain::OtherError, "Prompt dismissed", KeyringFailure::locked},
        {QKeychain::OtherError, "Could not connect: No such file or directory", KeyringFailure::noSecretService},
        {QKeychain::OtherError, "The name org.freedesktop.secrets was not provided by any .service files",
            KeyringFailure::noSecretService},
        {QKeychain::NoBackendAvailable, "No keychain service available", KeyringFailure::noSecretService},
        {QKeychain::OtherError, "Unknown error", KeyringFailure::other},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(classifyKeyringFailure(c.code, QString::fromUtf8(c.text)), c.expected) << c.text;
        // The class travels inside the exception's message as a marker. This checks the way back:
        // a marker put into a longer text must be read as the same class.
        const QString message = "secure store read failed (" + keyringFailureMarker(c.expected) + "): x";
        EXPECT_EQ(keyringFailureOf(message), c.expected) << c.text;
    }
}

TEST(KeyringFailure, ALockedKeyringSaysSo)
{
    auto store = makeKeychainSecureStore();
    // This write succeeds while the keyring is open, so the failure further down is due to the
    // lock and not to a keyring that never worked.
    run(store->write("before", "value"));
    const int locked = QProcess::execute("dbus-send",
        {"--session", "--print-reply", "--dest=org.freedesktop.secrets", "/org/freedesktop/secrets",
            "org.freedesktop.Secret.Service.Lock", "array:objpath:/org/freedesktop/secrets/collection/login"});
    // execute() returns the exit code of dbus-send. If the lock did not take place, the rest would
    // test an open keyring, so the test stops here.
    ASSERT_EQ(locked, 0);
    try {
        run(store->write("after", "value"));
        ADD_FAILURE() << "a locked keyring took a write";
    } catch (const tessary::platform::SecureStoreError& e) {
        EXPECT_EQ(keyringFailureOf(QString::fromUtf8(e.what())), KeyringFailure::locked) << e.what();
        // "value" is the secret being written; error messages can end up in logs, so it must not
        // be part of one.
        EXPECT_FALSE(QString::fromUtf8(e.what()).contains("value"));
    }
}
