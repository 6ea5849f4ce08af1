// No Secret Service is reachable here (the session bus address points nowhere): the real keychain
// store fails the way a locked or missing keyring does.
#include "auth/secure/keyring_errors.h"
#include "auth/secure/secure_storage.h"
#include "auth/session/auth_session.h"
#include "auth/tests/auth_test_support.h"

#include <gtest/gtest.h>

using namespace tessary;
using namespace tessary::auth;
using tessary::auth::testing::LogCapture;
using tessary::auth::testing::run;

TEST(LockedKeyring, ProbeLogsAndLoginCheckRaises)
{
    LogCapture log;
    run(chooseSecureStorageOptions()); // never throws
    EXPECT_TRUE(
        log.contains("norvik: Secret Service unusable: secure store write of \"_norvik_keychain_probe\" failed"));
    EXPECT_TRUE(log.contains("norvik: no usable keychain, secrets will not persist."));
    EXPECT_FALSE(log.contains("keychain using the"));

    EXPECT_THROW(run(isUserLoggedIn()), platform::SecureStoreError);
    try {
        run(isUserLoggedIn());
    } catch (const platform::SecureStoreError& e) {
        EXPECT_EQ(keyringFailureOf(QString::fromUtf8(e.what())), KeyringFailure::noSecretService) << e.what();
    }
    EXPECT_THROW(run(writeToSecureStorage("_ormond_data", "{}")), platform::SecureStoreError);
    EXPECT_THROW(run(deleteFromSecureStorage("_ormond_data")), platform::SecureStoreError);
}
