// The one conditional write of a document on the real pod: what each answer comes to, and a
// connection that breaks once the write is out, told by reading the document back. Signed in as
// erin, each test in an app folder of its own; the bodies are plain Turtle, as the write only
// sends what it is given.
#include "platform/preferences_store.h"
#include "platform/run_sync.h"
#include "pod/address/pod_paths.h"
#include "pod/http/pod_http_client.h"
#include "pod/http/pod_requests.h"
#include "pod/resources/app_resources.h"
#include "pod/resources/document_write.h"
#include "pod/tests/cutting_relay.h"
#include "pod/tests/pod_test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace tessary::pod {
namespace {

using platform::runSync;

const QByteArray kFirst = "<#entry> <#amount> \"100\" .\n";
const QByteArray kSecond = "<#entry> <#amount> \"105\" .\n";

std::function<QCoro::Task<QByteArray>()> body(QByteArray bytes)
{
    return [bytes]() -> QCoro::Task<QByteArray> { co_return bytes; };
}

bool waitUntil(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

class DocumentWriteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::loginOnce(QStringLiteral("erin"));
        testing::useFreshAppDir(QStringLiteral("docwrite"));
    }
    void TearDown() override { platform::preferences()->remove(QString::fromLatin1(kPodTransferTimeoutKey)); }

    static QString documentUrl() { return getFileUrl(getDataDirPath() + QStringLiteral("/doc.ttl")); }
};

TEST_F(DocumentWriteTest, EachAnswerComesToItsOutcome)
{
    const QString url = documentUrl();
    const DocumentWrite created = runSync(writeEncryptedIfUnchanged(url, body(kFirst), StoredCopy{}));
    EXPECT_EQ(created.outcome, WriteOutcome::stored) << created.reason.toStdString();
    EXPECT_EQ(created.stored, kFirst);
    EXPECT_EQ(runSync(checkResourceStatus(getResAclFile(url), true, true)), ResourceStatus::exist);
    const StoredCopy first = runSync(probeDocument(url));
    ASSERT_TRUE(first.exists && first.etag);

    const DocumentWrite again = runSync(writeEncryptedIfUnchanged(url, body(kSecond), StoredCopy{}));
    EXPECT_EQ(again.outcome, WriteOutcome::conflict) << "created only where there is none";
    const DocumentWrite replaced = runSync(writeEncryptedIfUnchanged(url, body(kSecond), first));
    EXPECT_EQ(replaced.outcome, WriteOutcome::stored) << replaced.reason.toStdString();
    const DocumentWrite stale = runSync(writeEncryptedIfUnchanged(url, body(kFirst), first));
    EXPECT_EQ(stale.outcome, WriteOutcome::conflict) << "only over the copy read";
    EXPECT_EQ(runSync(getResource(url)), kSecond);

    // Another user's pod, readable but not writable by erin: the pod's answer is the reason.
    const QString foreign = tessary::testing::podServer().account("judy").podUrl + QStringLiteral("doc.ttl");
    const DocumentWrite refused = runSync(writeEncryptedIfUnchanged(foreign, body(kFirst), StoredCopy{}));
    EXPECT_EQ(refused.outcome, WriteOutcome::refused);
    EXPECT_TRUE(refused.reason.contains(QStringLiteral("403"))) << refused.reason.toStdString();
}

// The replacement of kFirst by kSecond through a relay that cuts its connection while the write
// is held there. Qt sends a request once more by itself when its connection closed before any
// byte of the answer, so each fault cuts that resend as well, or lets it through.
TEST_F(DocumentWriteTest, ABrokenConnectionIsDecidedByReadingBack)
{
    const quint16 serverPort = quint16(QUrl(tessary::testing::podServer().baseUrl).port());
    const struct {
        const char* fault;
        bool reachesThePod; // the first PUT is stored, its answer lost
        bool resendAnswered; // Qt's resend goes through (and is refused: the tag is no longer the stored one's)
        bool readBackFails;
        WriteOutcome expected;
    } cases[] = {
        {"stored, its answer lost, the resend refused as changed", true, true, false, WriteOutcome::stored},
        {"never reached the pod, nor did the resend", false, false, false, WriteOutcome::conflict},
        {"stored, the resend cut too, and the read back held", true, false, true, WriteOutcome::unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        testing::useFreshAppDir(QStringLiteral("docwrite"));
        CuttingRelay relay{serverPort};
        ThroughRelay through(relay, *loggedInWebId());
        const QString url = documentUrl();
        ASSERT_EQ(runSync(writeEncryptedIfUnchanged(url, body(kFirst), StoredCopy{})).outcome, WriteOutcome::stored);
        const StoredCopy first = runSync(probeDocument(url));
        ASSERT_TRUE(first.etag);

        const auto held = std::chrono::milliseconds(20000);
        if (c.reachesThePod)
            relay.delayRequests("PUT ", {}, held);
        else
            relay.delayRequests("PUT ", held);
        std::optional<DocumentWrite> written;
        const auto write
            = [&]() -> QCoro::Task<void> { written = co_await writeEncryptedIfUnchanged(url, body(kSecond), first); };
        QCoro::Task<void> writing = write();
        ASSERT_TRUE(waitUntil([&] { return relay.delayedRequests() == 1; }));
        if (c.reachesThePod) {
            ASSERT_TRUE(waitUntil([&] { return runSync(getResource(url)) == kSecond; }));
        }
        if (c.resendAnswered) {
            relay.stopDelaying();
            relay.cutOpenConnections();
        } else {
            relay.cutOpenConnections();
            ASSERT_TRUE(waitUntil([&] { return relay.delayedRequests() == 2; }));
            relay.stopDelaying();
            if (c.readBackFails) {
                platform::preferences()->setInt(QString::fromLatin1(kPodTransferTimeoutKey), 1);
                relay.holdNextConnections(1);
            }
            relay.cutOpenConnections();
        }
        ASSERT_TRUE(waitUntil([&] { return written.has_value(); }));
        runSync(std::move(writing));
        EXPECT_EQ(written->outcome, c.expected) << written->reason.toStdString();
        platform::preferences()->remove(QString::fromLatin1(kPodTransferTimeoutKey));
        EXPECT_EQ(runSync(getResource(url)), c.reachesThePod ? kSecond : kFirst);
    }
}

} // namespace
} // namespace tessary::pod
