/*
 * Checks the encryption status answers against a pod server, using resources it first stores there
 * as one account. A table pairs each path with its expected status, and the yes/no form is checked
 * on two of the same files. The logged-out case runs last, because everything before it needs the
 * session.
 */
#include "pod/resources/encryption_status.h"

#include "crypto/random.h"
#include "pod/address/pod_paths.h"
#include "pod/core/pod_exceptions.h"
#include "pod/http/pod_http_client.h"
#include "pod/http/pod_requests.h"
#include "pod/keys/encryption.h"
#include "pod/tests/gtest_qt_printers.h"
#include "pod/tests/pod_test_login.h"
#include "pod/tests/test_event_loop.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <optional>

using namespace tessary::pod;

namespace {

// The static makes the login run once per process, on the first call; later calls get the same
// setup.
const PodSessionSetup& judyLogin()
{
    static const PodSessionSetup setup = wait(logInForPodTests(tessary::testing::podServer().account("judy")));
    return setup;
}

} // namespace

TEST(EncryptionStatusOnThePod, EachOutcome)
{
    ensureTestApp();
    std::optional<PodSession> session(std::in_place, judyLogin());
    // A fresh UUID keeps runs apart, so missing.ttl is really missing and no earlier run's files
    // are met.
    const QString folder = QStringLiteral("status-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString root = getDirUrl(folder);
    const QByteArray key = tessary::crypto::randomBytes(32);
    const QString plain = QStringLiteral("<http://example.org/s> <http://example.org/p> \"x\" .\n");
    wait(createResource(root + "secret.ttl", getEncTTLStrWithRandomIV("hidden", root + "secret.ttl", key)));
    // The upper-case extension must still count as Turtle, or this body would not be read and
    // found encrypted.
    wait(createResource(root + "SHOUT.TTL", getEncTTLStrWithRandomIV("hidden", root + "SHOUT.TTL", key)));
    wait(createResource(root + "plain.ttl", plain));
    // Same kind of encrypted body as secret.ttl, but under a .txt name: the expected notEncrypted
    // shows that the name settles it before the content can.
    wait(createResource(root + "notes.txt", getEncTTLStrWithRandomIV("hidden", root + "notes.txt", key),
        CreateOptions{ResourceContentType::auto_, true, true}));

    struct Case {
        QString path;
        PathType type;
        EncryptionStatus expected;
    };
    // Lies in another account's pod, hence the absolute URL in the table: a relative path would be
    // resolved in judy's own pod.
    const QString ivans = tessary::testing::podServer().account("ivan").podUrl + "private/x.ttl";
    const Case cases[] = {
        {folder + "/secret.ttl", PathType::relativeToPod, EncryptionStatus::encrypted},
        {folder + "/SHOUT.TTL", PathType::relativeToPod, EncryptionStatus::encrypted},
        {folder + "/plain.ttl", PathType::relativeToPod, EncryptionStatus::notEncrypted},
        {folder + "/notes.txt", PathType::relativeToPod, EncryptionStatus::notEncrypted}, // not read at all
        {folder + "/missing.ttl", PathType::relativeToPod, EncryptionStatus::notExist},
        {ivans, PathType::absoluteUrl, EncryptionStatus::forbidden},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(wait(getFileEncryptionStatus(c.path, c.type)), c.expected);
    }
    EXPECT_TRUE(wait(isFileEncrypted(folder + "/secret.ttl", PathType::relativeToPod)));
    EXPECT_FALSE(wait(isFileEncrypted(folder + "/plain.ttl", PathType::relativeToPod)));

    // Ends the login while secret.ttl stays stored, so the same call that answered encrypted above
    // can now differ only through the missing session.
    session.reset();
    try {
        wait(getFileEncryptionStatus(folder + "/secret.ttl", PathType::relativeToPod));
        FAIL() << "answered without a login";
    } catch (const NotLoggedInException& e) {
        EXPECT_STREQ(
            e.what(), "NotLoggedInException: User must be logged in to check encryption status of a POD resource");
    }
}
