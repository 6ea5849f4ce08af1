// tessary-cli pod and key commands against the real pod server, logged in (as grace) inside this
// test's keyring session, which the command-line program restores.
#include "cli/tests/cli_runner.h"
#include "pod/tests/pod_test_support.h"

#include "platform/run_sync.h"
#include "pod/format/acl_documents.h"
#include "pod/http/pod_requests.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

using namespace tessary::cli::testing;

namespace {

const QByteArray kKey = "grace's security key";

// Logs in and sets up the pod once for the suite. The tests then work on the same pod, so a file
// that one leaves behind is seen by the next: the exact listing in WriteReadListAndStatus holds
// only while no earlier test leaves files in the data folder.
class PodCli : public ::testing::Test {
protected:
    // The output is kept because only the first init on a pod has anything to create; a test that
    // ran it again would see "nothing to create". If init fails, the assertion returns before the
    // output is stored.
    static void SetUpTestSuite()
    {
        tessary::pod::testing::loginOnce(QStringLiteral("grace"));
        const CliResult init = runCli({"pod", "init"}, kKey + "\n");
        ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
        initOutput = init.out;
    }

    // The key is typed on standard input and must not come back on either stream, whether the
    // command succeeded or failed.
    static void expectNoKey(const CliResult& r)
    {
        EXPECT_FALSE(r.out.contains(kKey));
        EXPECT_FALSE(r.err.contains(kKey));
    }

    // What the suite's first pod init printed, read by the test of the created folders.
    static QByteArray initOutput;
};

QByteArray PodCli::initOutput;

TEST_F(PodCli, InitCreatesTheAppFoldersAndLaterChecksTheKey)
{
    EXPECT_TRUE(initOutput.contains(
        "created " + tessary::testing::podServer().account("grace").podUrl.toUtf8() + "tessary/data/\n"))
        << initOutput.toStdString();
    EXPECT_TRUE(initOutput.contains("tessary/encryption/enc-keys.ttl\n"));

    // On a pod that is already set up, init creates nothing and checks the key against the stored
    // one, so a second run with the right key succeeds and the wrong key below fails.
    const CliResult again = runCli({"pod", "init"}, kKey + "\n");
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(again.out, QByteArray("nothing to create\n"));

    const CliResult wrongInit = runCli({"pod", "init"}, "not the key\n");
    EXPECT_EQ(wrongInit.exitCode, 1);
    EXPECT_TRUE(wrongInit.err.endsWith("error: Unable to verify the security key!\n")) << wrongInit.err.toStdString();

    const CliResult check = runCli({"key", "check"}, kKey + "\n");
    EXPECT_EQ(check.exitCode, 0) << check.err.toStdString();
    EXPECT_EQ(check.out, QByteArray("ok\n"));
    const CliResult wrong = runCli({"key", "check"}, "not the key\n");
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_TRUE(wrong.err.contains("error: Unable to verify the security key!")) << wrong.err.toStdString();
    // Covers the successful and the refused runs alike, since error texts could repeat input too.
    for (const CliResult& r : {again, wrongInit, check, wrong})
        expectNoKey(r);
}

TEST_F(PodCli, WriteReadListAndStatus)
{
    // The umlaut and the sharp s take two bytes each in UTF-8, so the exact comparison below also
    // shows that text outside ASCII survives encryption and decryption.
    const QByteArray notes = "<#n> <#text> \"Grüße\".\n";
    const CliResult written = runCli({"pod", "write", "notes.ttl"}, notes);
    ASSERT_EQ(written.exitCode, 0) << written.err.toStdString();
    const CliResult read = runCli({"pod", "read", "notes.ttl"});
    EXPECT_EQ(read.exitCode, 0) << read.err.toStdString();
    EXPECT_EQ(read.out, notes);

    EXPECT_EQ(runCli({"pod", "write", "plain.ttl", "--plain"}, "<#p> <#q> \"r\".").exitCode, 0);
    // The new content is not valid Turtle, yet the error is about the existing file: without
    // --overwrite the write stops there.
    const CliResult again = runCli({"pod", "write", "plain.ttl", "--plain"}, "x");
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(
        again.err.endsWith("error: File \"plain.ttl\" already exists and overwrite=false, writePod() aborted\n"))
        << again.err.toStdString();
    EXPECT_EQ(runCli({"pod", "write", "plain.ttl", "--plain", "--overwrite"}, "<#p> <#q> \"s\".").exitCode, 0);
    // With --path-type pod the path starts at the pod's root, so this is the same file that the
    // write above named as plain.ttl. It reads "s", which shows that the overwrite replaced the
    // first content.
    EXPECT_EQ(
        runCli({"pod", "read", "tessary/data/plain.ttl", "--path-type", "pod"}).out, QByteArray("<#p> <#q> \"s\"."));

    const CliResult json = runCli({"pod", "write", "notes.json"}, "{}");
    EXPECT_EQ(json.exitCode, 1);
    EXPECT_TRUE(json.err.endsWith("provided filename \"notes.json\" is not \".ttl\"\n")) << json.err.toStdString();

    // A missing file is an answer here, not a failure: status prints notExist and still exits with
    // 0.
    const struct {
        const char* name;
        const char* status;
    } statuses[] = {{"notes.ttl", "encrypted\n"}, {"plain.ttl", "notEncrypted\n"}, {"missing.ttl", "notExist\n"}};
    for (const auto& s : statuses) {
        const CliResult r = runCli({"pod", "status", s.name});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, QByteArray(s.status)) << s.name;
    }

    const CliResult listed = runCli({"pod", "ls"});
    ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    const QJsonObject listing = QJsonDocument::fromJson(listed.out).object();
    // Compared as a set, because the order of the listing does not matter. The match is exact, so
    // it also shows that the refused notes.json left nothing behind.
    QSet<QString> files;
    for (const QJsonValue& file : listing.value("files").toArray())
        files.insert(file.toString());
    EXPECT_EQ(files, (QSet<QString>{"notes.ttl", "plain.ttl"})) << listed.out.toStdString();
    EXPECT_TRUE(listing.value("subDirs").toArray().isEmpty());
    // Given a folder, ls lists the app's own root, which holds data as a subfolder; without one,
    // as above, it lists the data folder itself.
    const CliResult root = runCli({"pod", "ls", "tessary"});
    EXPECT_TRUE(QJsonDocument::fromJson(root.out).object().value("subDirs").toArray().contains(QJsonValue("data")))
        << root.out.toStdString();
}

// Uses no fixture, so it runs without the suite's login and pod setup. Exit code 2 marks a wrongly
// written command, while 1 marks one that was understood but failed.
TEST(PodCliUsage, MalformedArgumentsAreUsageErrors)
{
    EXPECT_EQ(runCli({"pod", "read"}).exitCode, 2);
    EXPECT_EQ(runCli({"pod", "read", "x.ttl", "--path-type", "nowhere"}).exitCode, 2);
    EXPECT_EQ(runCli({"key", "check", "extra"}).exitCode, 2);
}

} // namespace

// Follows one shared file from grant to removal. The steps depend on their order: the log is read
// only after both removals, so it also shows that the failed second one added no entry.
TEST_F(PodCli, PermissionsListedAndTakenBackByRemove)
{
    const auto& server = tessary::testing::podServer();
    const QString grace = server.account("grace").webId;
    const QString heidi = server.account("heidi").webId;
    ASSERT_EQ(runCli({"pod", "write", "shared-note.ttl"}, "<#n> <#t> \"x\".").exitCode, 0);
    // What a granting client writes: Heidi may read, and so may everybody.
    const QString url = server.account("grace").podUrl + "tessary/data/shared-note.ttl";
    // The access document is written straight to the server, without a CLI command. The owner goes
    // in as externalWebId and comes out of the listing below with read, write and control.
    tessary::pod::AclOptions grant;
    grant.externalWebId = grace;
    grant.thirdPartyAccess = {{heidi, {tessary::pod::AccessMode::read}}};
    grant.publicAccess = {tessary::pod::AccessMode::read};
    tessary::platform::runSync(tessary::pod::createResource(url + ".acl", tessary::pod::genAclTurtle(url, grant)));

    const CliResult listed = runCli({"pod", "permissions", "shared-note.ttl"});
    EXPECT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    // The whole line is compared, so the order counts too: owner, Heidi, then the public.
    // Everybody is listed under the FOAF Agent class, the name that access documents use for the
    // public.
    EXPECT_EQ(listed.out,
        "{\"" + grace.toUtf8() + "\":{\"type\":\"individual\",\"modes\":[\"read\",\"write\",\"control\"]},\""
            + heidi.toUtf8()
            + "\":{\"type\":\"individual\",\"modes\":[\"read\"]},"
              "\"http://xmlns.com/foaf/0.1/Agent\":{\"type\":\"public\",\"modes\":[\"read\"]}}\n");

    const CliResult removed = runCli({"pod", "rm", "shared-note.ttl"});
    EXPECT_EQ(removed.exitCode, 0) << removed.err.toStdString();
    EXPECT_EQ(runCli({"pod", "status", "shared-note.ttl"}).out, "notExist\n");
    const CliResult again = runCli({"pod", "rm", "shared-note.ttl"});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains("error: Failed to delete resource!")) << again.err.toStdString();
    const CliResult log = runCli({"pod", "read", "tessary/logs/permissions-log.ttl", "--path-type", "pod"});
    // Two entries: one for Heidi's access and one for the public's. The owner's own access is not
    // logged as revoked. The count covers the whole log, so a revocation made by an earlier test
    // on this pod would break it.
    EXPECT_EQ(QString::fromUtf8(log.out).count(";revoke;"), 2) << log.out.toStdString();

    const CliResult notifications = runCli({"notifications"});
    EXPECT_EQ(notifications.exitCode, 0) << notifications.err.toStdString();
    // With nothing to report the command still prints a JSON array, so a reader can parse the
    // output without a special case.
    EXPECT_EQ(notifications.out, "[]\n");
}
