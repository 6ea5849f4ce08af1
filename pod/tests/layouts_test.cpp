// The pod library's contract on each kind of pod server layout the harness runs: the server and
// account come from the environment (TESSARY_POD_SERVER_INFO, TESSARY_LAYOUT_ACCOUNT).
#include "auth/utils/http.h"
#include "platform/run_sync.h"
#include "pod/address/pod_paths.h"
#include "pod/address/storage_root.h"
#include "pod/format/acl_documents.h"
#include "pod/format/link_header.h"
#include "pod/http/access_control_kind.h"
#include "pod/http/pod_http_client.h"
#include "pod/http/pod_requests.h"
#include "pod/keys/key_manager.h"
#include "pod/resources/app_resources.h"
#include "pod/resources/pod_structure.h"
#include "pod/tests/error_of.h"
#include "pod/tests/gtest_qt_printers.h"
#include "pod/tests/pod_test_support.h"

#include <gtest/gtest.h>

namespace tessary::pod {
namespace {

using platform::runSync;

// Runs the same checks of set-up, access rules and basic file calls against whichever server and
// account the environment names. Each test logs in through the fixture and then sets up the pod
// itself, which lets one of them prepare the app folder first. Access is judged from outside by
// requests sent without a login, and the address of the access rules is asked of the server,
// because layouts name it differently. The tests therefore hold for servers with .acl rules as
// well as those with .acr ones.
const QString kSecurityKey = QStringLiteral("a long security key for every layout");

// The account is looked up by name on each call. The reference points into the server fixture's
// own data, so callers must not keep it beyond that.
const tessary::testing::PodAccount& account()
{
    return tessary::testing::podServer().account(qEnvironmentVariable("TESSARY_LAYOUT_ACCOUNT"));
}

// Sends through the plain auth network and not the pod client, so no login goes along and the
// status is what a stranger would get.
int anonymousStatus(const QString& url)
{
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("Accept", "text/turtle");
    return runSync(auth::sendRequest(auth::authNetwork(), "GET", request)).status;
}

// The access-control resource the server names for `url`.
QString rulesOf(const QString& url)
{
    // HEAD is enough, because the address comes in the Link header and not in the body.
    PodRequest head{"HEAD", QUrl(url), {}, {}, {}};
    const PodResponse answer = runSync(PodHttpClient::instance().send(head));
    // A server may send several Link headers and write the name in any case, so each matching
    // value is collected before parsing.
    QList<QByteArray> links;
    for (const auto& [name, value] : answer.headers)
        if (name.compare("link", Qt::CaseInsensitive) == 0)
            links.append(value);
    // Picks the link whose relation is "acl", with `url` as the base for a relative target.
    return linkTarget(parseLinkHeaders(links), QStringLiteral("acl"), url);
}

// Logs in and clears local state but leaves the pod alone: set-up is a separate step that a test
// calls when it is ready.
class PodLayouts : public ::testing::Test {
protected:
    void SetUp() override
    {
        _webId = testing::loginOnce(account().name);
        testing::registerSecret(kSecurityKey);
        testing::useFreshAppDir(QStringLiteral("layouts"));
        runSync(KeyManager::clear());
    }

    // Expects a pod whose default structure is not complete yet, and creates what the structure
    // test found absent.
    void initFreshPod()
    {
        const StructureTestResult missing
            = runSync(initialStructureTest(generateDefaultFolders(), generateDefaultFiles()));
        ASSERT_FALSE(missing.complete);
        runSync(initPod(kSecurityKey, missing.folders, missing.files));
    }

    QString _webId;
};

TEST_F(PodLayouts, TheAppFolderSitsInTheStorageAndNobodyElseReadsIt)
{
    // Checked before set-up, since the login alone must have found the storage root that later
    // addresses are built on.
    EXPECT_EQ(rememberedStorageRoot(_webId), account().podUrl);
    initFreshPod();
    const QString app = getDirUrl(appDirName());
    EXPECT_TRUE(app.startsWith(account().podUrl + appDirName())) << app.toStdString();

    const QString rules = rulesOf(app);
    // The rules resource must exist, not merely be named by the server: a Link header can name one
    // that was never created.
    EXPECT_EQ(runSync(checkResourceStatus(rules)), ResourceStatus::exist) << rules.toStdString();
    // Covers the folders, both key files and the rules themselves, which would otherwise tell a
    // stranger who has access.
    for (const QString& url : {app, getDirUrl(getEncDirPath()), getFileUrl(getEncKeyPath()),
             getFileUrl(getIndKeyPath()), getDirUrl(getDataDirPath()), rules}) {
        const int status = anonymousStatus(url);
        // Servers differ in whether they answer a stranger with 401 or 403, so either counts as
        // refused. A 404 would not do, as it could hide a wrong address.
        EXPECT_TRUE(status == 401 || status == 403) << url.toStdString() << " answered " << status;
    }
    // What must stay public still is, where the rules that make it so are enforced.
    if (accessControlKindOfRules(rules) == AccessControlKind::webAccessControl) {
        EXPECT_EQ(anonymousStatus(getFileUrl(getPubKeyPath())), 200);
    }
}

TEST_F(PodLayouts, WriteOverwriteListAndDelete)
{
    initFreshPod();
    runSync(writePod(QStringLiteral("a.ttl"), QStringLiteral("<#a> <#v> \"1\".")));
    // The first write of a.ttl goes without this option, because the name is still free. The
    // second needs it to replace the content.
    WriteOptions overwrite;
    overwrite.overwrite = true;
    runSync(writePod(QStringLiteral("a.ttl"), QStringLiteral("<#a> <#v> \"2\"."), overwrite));
    runSync(writePod(QStringLiteral("b.ttl"), QStringLiteral("<#b> <#v> \"1\".")));
    EXPECT_EQ(runSync(readPod(QStringLiteral("a.ttl"))), "<#a> <#v> \"2\".");

    const QString data = getDirUrl(getDataDirPath());
    ContainerListing listing = runSync(getResourcesInContainer(data));
    // The server may list the files in any order.
    listing.files.sort();
    // An exact match, so helper resources such as access rules must not show up as files.
    EXPECT_EQ(listing.files, (QStringList{"a.ttl", "b.ttl"}));
    EXPECT_EQ(listing.subDirs, QStringList());

    runSync(deleteFile(data + QStringLiteral("a.ttl")));
    EXPECT_EQ(runSync(checkResourceStatus(data + QStringLiteral("a.ttl"))), ResourceStatus::notExist);
    // The other file must survive the deletion of its neighbour.
    EXPECT_EQ(runSync(getResourcesInContainer(data)).files, QStringList{"b.ttl"});
}

TEST_F(PodLayouts, NoKeyIsWrittenIntoAFolderAnyoneCanRead)
{
    // An app folder made public beforehand, with a rule of its own that set-up must not replace.
    const QString app = getDirUrl(appDirName());
    // Created before set-up, so that initPod meets a folder that already exists with rules of its
    // own.
    runSync(createDir(app));
    const QString rules = rulesOf(app);
    AclOptions open;
    open.isFile = false;
    open.publicAccess = {AccessMode::read};
    // For .acr rules, the owner-only document is widened by text: "acp:agent <owner>" becomes
    // "acp:agent acp:PublicAgent, <owner>". The owner stays listed and can still run set-up. Other
    // servers get an access list with public read.
    const QString document = rules.endsWith(QLatin1String(".acr"))
        ? ownerOnlyAcpTurtle(_webId).replace(QStringLiteral("acp:agent <") + _webId + QStringLiteral(">"),
            QStringLiteral("acp:agent acp:PublicAgent, <") + _webId + QStringLiteral(">"))
        : genAclTurtle(app, open);
    runSync(createResource(rules, document));
    // Set-up must meet a folder that really is public, or the refusal below would have another
    // cause.
    ASSERT_EQ(anonymousStatus(app), 200);

    const StructureTestResult missing = runSync(initialStructureTest(generateDefaultFolders(), generateDefaultFiles()));
    const std::string error = testing::errorOf([&] { runSync(initPod(kSecurityKey, missing.folders, missing.files)); });
    // The message names the folder meant for the keys, not the app folder that was opened: the
    // check is made where the key material would go.
    EXPECT_EQ(error,
        (getDirUrl(getEncDirPath())
            + " can be read by anyone (HTTP 200 without logging in): no key material was written. Make the "
              "folder private on the pod server, then set up again.")
            .toStdString());
    // The refusal has to come before the first key file is written, so neither of the two may
    // exist.
    EXPECT_EQ(runSync(checkResourceStatus(getFileUrl(getEncKeyPath()))), ResourceStatus::notExist);
    EXPECT_EQ(runSync(checkResourceStatus(getFileUrl(getIndKeyPath()))), ResourceStatus::notExist);
}

} // namespace
} // namespace tessary::pod
