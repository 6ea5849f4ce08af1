// Runs inside the keyring wrapper: a real gnome-keyring behind the Secret Service.
#include "auth/secure/keychain_secure_store.h"
#include "auth/secure/secure_storage.h"
#include "auth/tests/auth_test_support.h"

#include <gtest/gtest.h>

using namespace tessary;
using namespace tessary::auth;
using tessary::auth::testing::LogCapture;
using tessary::auth::testing::run;

// Both calls share one capture, so a second call that logged the line again would make the count
// 2. The last check asks the store itself for the probe's key, which must be gone by then.
TEST(SecureStorage, ProbesOnceAndLeavesNoProbeItem)
{
    LogCapture log;
    run(chooseSecureStorageOptions());
    run(chooseSecureStorageOptions());
    EXPECT_EQ(log.lines().filter("norvik: keychain using the Secret Service").size(), 1);
    EXPECT_FALSE(log.contains("unusable"));
    EXPECT_FALSE(run(secureStorage()->contains("_norvik_keychain_probe")));
}

TEST(SecureStorage, WriteReplacesAndDeleteToleratesMissingKeys)
{
    run(writeToSecureStorage("_ormond_data", "first"));
    run(writeToSecureStorage("_ormond_data", "second"));
    // A separate handle reads what the keyring holds, not a cache of ours.
    EXPECT_EQ(run(makeKeychainSecureStore()->read("_ormond_data")), std::optional<QString>("second"));

    // Three deletes in all: of a stored key, of that same key once gone, and of one this test
    // never wrote. The last two must not throw.
    run(deleteFromSecureStorage("_ormond_data"));
    EXPECT_EQ(run(secureStorage()->read("_ormond_data")), std::nullopt);
    EXPECT_NO_THROW(run(deleteFromSecureStorage("_ormond_data")));
    EXPECT_NO_THROW(run(deleteFromSecureStorage("never-written")));
}

TEST(SecureStorage, NamespacesKeepTheirKeysApart)
{
    // Both handles write under the same key name, so only the namespace separates the entries;
    // with a shared slot the outer read would give "inner".
    auto store = makeKeychainSecureStore();
    auto tokens = store->inNamespace("oidc");
    run(store->write("ormond_issuer_uri", "outer"));
    run(tokens->write("ormond_issuer_uri", "inner"));
    EXPECT_EQ(run(store->read("ormond_issuer_uri")), std::optional<QString>("outer"));
    EXPECT_EQ(run(tokens->read("ormond_issuer_uri")), std::optional<QString>("inner"));
    // The removal must stay inside its namespace and leave the outer entry in place.
    run(tokens->remove("ormond_issuer_uri"));
    EXPECT_FALSE(run(tokens->contains("ormond_issuer_uri")));
    EXPECT_TRUE(run(store->contains("ormond_issuer_uri")));
}
