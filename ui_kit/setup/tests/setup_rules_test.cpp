// The setup wizard's texts and rules that need no pod: the resource listing, the app name, the
// welcome message and the key form.
#include "ui_kit/setup/initial_setup_screen_body.h"

#include <gtest/gtest.h>

using namespace tessary::ui;

// Each case gives the missing folders and files with the expected base and list; its name is
// printed when an expectation fails.
TEST(SetupResources, ListedBelowTheirCommonFolder)
{
    const QString app = "http://localhost:3000/kim/tessary/";
    struct Case {
        const char* name;
        QStringList folders;
        QStringList files;
        QString base;
        QStringList listed;
    };
    // The shortest path decides the base. In the second case that is shared/.acl, 11 characters
    // below the app folder against 24 for the log file; without its last two parts it leaves the
    // app folder, and its duplicate is listed once. In the third, a.ttl lies directly in the app
    // folder, so the base moves up to kim/ and the entries begin with tessary/.
    const Case cases[] = {
        {"a fresh pod: everything below the app folder", {app, app + "data/", app + "encryption/"},
            {app + "encryption/enc-keys.ttl", app + "logs/permissions-log.ttl"}, app,
            {"data/", "encryption/", "encryption/enc-keys.ttl", "logs/permissions-log.ttl"}},
        {"only files missing: the base is two levels above the shortest", {},
            {app + "shared/.acl", app + "logs/permissions-log.ttl", app + "shared/.acl"}, app,
            {"logs/permissions-log.ttl", "shared/.acl"}},
        {"a file higher up than the others widens the base", {}, {app + "a.ttl", app + "data/deep/x.ttl"},
            "http://localhost:3000/kim/", {"tessary/a.ttl", "tessary/data/deep/x.ttl"}},
        {"one folder: nothing below it", {app + "data/"}, {}, app + "data/", {}},
        {"nothing missing", {}, {}, "", {}},
    };
    for (const Case& c : cases) {
        const ResourceListing listing = listResources(c.folders, c.files);
        EXPECT_EQ(listing.basePath, c.base) << c.name;
        EXPECT_EQ(listing.relativePaths, c.listed) << c.name;
    }
}

TEST(SetupTexts, AppNameAndWelcome)
{
    EXPECT_EQ(podAppName(""), "the App");
    EXPECT_EQ(podAppName("tessary"), "Tessary");
    EXPECT_EQ(podAppName("keypod"), "KeyPod");
    // "pod" at the start is left alone; only a trailing one is rewritten.
    EXPECT_EQ(podAppName("podcast"), "Podcast");

    // start() is not called, so the app name keeps its initial "the App" and no login is needed.
    InitialSetupScreenBody body;
    body.setWebId("http://localhost:3000/kim/profile/card#me");
    EXPECT_EQ(body.serverName(), "localhost");
    EXPECT_TRUE(body.introText().startsWith(
        "This is the first time you are using the App to connect to your Personal Online Datastore (Pod) on the "
        "Solid server localhost. A security key is required"))
        << body.introText().toStdString();
    // The server name is worked out from the current WebID on each call, so the earlier
    // "localhost" does not linger.
    body.setWebId("not a web id");
    EXPECT_EQ(body.serverName(), "");
    EXPECT_TRUE(body.introText().startsWith("This is the first time you are using the App to connect to your "
                                            "Personal Online Datastore (Pod). A security key"));
    EXPECT_EQ(body.wizardTitle(), "Personal Online Datastore Setup Wizard");
    EXPECT_EQ(body.badgeIcon(), "playlist_add");

    // An empty result is enough to switch the mode, which also replaces the two-field form made by
    // the constructor.
    body.setSetupInfo({{"updateMode", true}, {"result", QVariantMap{}}});
    EXPECT_EQ(body.wizardTitle(), "Personal Online Datastore Update Wizard");
    EXPECT_EQ(body.badgeIcon(), "update");
    EXPECT_TRUE(body.introText().contains("new features. Please provide your existing security key"));
    EXPECT_FALSE(body.form()->showRetype());
}

TEST(SetupKeyForm, RulesShowOnSubmitThenFollowEdits)
{
    EncKeyInputForm first(true);
    first.setKey("abc");
    EXPECT_EQ(first.retypeError(), "") << "nothing shown before a submit";
    // The key passes, but the empty retype is reported as a missing field, not as a mismatch with
    // "abc".
    EXPECT_FALSE(first.validate());
    EXPECT_EQ(first.keyError(), "");
    EXPECT_EQ(first.retypeError(), "This field cannot be empty.");
    // No further validate() is needed for the message to change: after the first one, the edit
    // itself runs the rules again.
    first.setRetype("abd");
    EXPECT_EQ(first.retypeError(), "Security keys do not match");
    first.setRetype("abc");
    EXPECT_EQ(first.retypeError(), "");
    EXPECT_TRUE(first.validate());

    // With one field, an empty key still fails, and a single character is enough to pass.
    EncKeyInputForm update(false);
    EXPECT_FALSE(update.validate());
    EXPECT_EQ(update.keyError(), "This field cannot be empty.");
    update.setKey("k");
    EXPECT_TRUE(update.validate()) << "no retype asked in update mode";
}
