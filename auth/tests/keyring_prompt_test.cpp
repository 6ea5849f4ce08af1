// Runs under Xvfb inside the keyring wrapper, so a locked gnome-keyring asks to be unlocked through
// its prompt window, which nobody answers here: the store must give up in bounded time, as locked.
#include "auth/secure/keychain_secure_store.h"
#include "auth/secure/keyring_errors.h"
#include "auth/tests/auth_test_support.h"
#include "platform/secure_store.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace tessary::auth;
using tessary::auth::testing::run;

TEST(KeyringPrompt, AnUnansweredUnlockPromptEndsAsLocked)
{
    ASSERT_FALSE(qEnvironmentVariable("DISPLAY").isEmpty()) << "the unlock prompt needs a display";
    auto store = makeKeychainSecureStore(std::chrono::milliseconds(1500));
    run(store->write("before", "kept"));
    const int locked = QProcess::execute("dbus-send",
        {"--session", "--print-reply", "--dest=org.freedesktop.secrets", "/org/freedesktop/secrets",
            "org.freedesktop.Secret.Service.Lock", "array:objpath:/org/freedesktop/secrets/collection/login"});
    ASSERT_EQ(locked, 0);

    // The first read waits behind the prompt until the limit; the ones after it (also in another
    // namespace) fail without waiting again while it is still unanswered.
    auto tokens = store->inNamespace("oidc");
    const std::function<void()> operations[] = {
        [&] { run(store->read("before")); },
        [&] { run(tokens->write("token", "secret")); },
        [&] { run(store->remove("before")); },
    };
    for (const auto& operation : operations) {
        try {
            operation();
            ADD_FAILURE() << "a locked keyring answered";
        } catch (const tessary::platform::SecureStoreError& e) {
            const QString message = QString::fromUtf8(e.what());
            EXPECT_EQ(keyringFailureOf(message), KeyringFailure::locked) << e.what();
            EXPECT_TRUE(message.contains("did not answer")) << e.what();
            EXPECT_FALSE(message.contains("kept") || message.contains("secret")) << "no value in the message";
        }
    }
}
