// The profile against the real test pod server, logged in as kim with the key in a real keyring:
// private documents are encrypted and closed to anonymous readers, public ones are plain Turtle
// anyone can read, and switching rewrites both and the folder's access document.
#include "platform/platform_services.h"
#include "platform/preferences_store.h"
#include "platform/run_sync.h"
#include "pod/address/pod_paths.h"
#include "pod/http/pod_requests.h"
#include "pod/keys/key_manager.h"
#include "pod/resources/app_resources.h"
#include "pod/resources/encryption_status.h"
#include "pod/resources/pod_structure.h"
#include "pod/tests/pod_test_support.h"
#include "ui_kit/login_services/auth_handler.h"
#include "ui_kit/profile/profile_qml.h"
#include "ui_kit/profile/solid_profile_service.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>

using namespace tessary;
using namespace tessary::ui;
using platform::runSync;

namespace {

const QString kKey = QStringLiteral("kim's profile key 9");

// A status of 0 means that no HTTP answer arrived, since a missing status attribute converts to 0.
struct Anonymous {
    int status = 0;
    QByteArray body;
};

// A plain GET with no login, as anyone with the address would send it.
Anonymous readAnonymously(const QString& url)
{
    // A manager of its own carries no cookies or authorisation from the logged-in session.
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl(url)));
    QEventLoop loop;
    // The request runs asynchronously, so finished cannot fire before the loop starts and the quit
    // is not missed.
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // Status and body are copied out before the reply is released.
    Anonymous result{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    reply->deleteLater();
    return result;
}

QByteArray samplePng()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// One run of the program: its own notifier, cache and service over one preferences store.
struct AppRun {
    // No owner source is passed, so the profile belongs to the login made in SetUp.
    explicit AppRun(std::shared_ptr<platform::PreferencesStore> prefs)
            : cache(std::move(prefs)), service(notifier, cache)
    {
    }
    // The service refers to the notifier and the cache, so both are declared before it and outlive
    // it.
    SolidProfileNotifier notifier;
    SolidProfileCache cache;
    SolidProfileService service;
};

// Gives each test a logged-in pod with a fresh app folder and empty preferences, so that documents
// and local copies do not carry over.
class ProfileOnPod : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The login comes first because the structure check and the setup below work on the user's
        // pod.
        pod::testing::loginOnce(QStringLiteral("kim"));
        pod::testing::registerSecret(kKey);
        pod::testing::useFreshAppDir(QStringLiteral("profile"));
        // The check reports which default folders and files are absent, and initPod receives
        // exactly those lists along with the key.
        const pod::StructureTestResult missing
            = runSync(pod::initialStructureTest(pod::generateDefaultFolders(), pod::generateDefaultFiles()));
        runSync(pod::initPod(kKey, missing.folders, missing.files));
        prefs = platform::makeMemoryPreferencesStore();
    }

    // Anonymous reads need a full address while the service's paths are relative to the app
    // folder; this joins the two.
    static QString url(const QString& path)
    {
        return pod::generateResourceUrlFromPath(pod::PathType::relativeToApp, path);
    }
    static pod::EncryptionStatus storedAs(const QString& path)
    {
        return runSync(pod::getFileEncryptionStatus(path, pod::PathType::relativeToApp));
    }

    std::shared_ptr<platform::PreferencesStore> prefs;
};

// Successive runs take one profile from private to public and back. Each stage is checked from the
// owner's side through a new service and from outside through anonymous requests.
TEST_F(ProfileOnPod, PrivateIsEncryptedAndClosedThenPublicIsPlainForAnyone)
{
    const QByteArray png = samplePng();
    {
        AppRun run(prefs);
        ASSERT_TRUE(runSync(run.service.loadProfile()));
        EXPECT_FALSE(run.notifier.isPublic()) << "a new profile is private";
        runSync(run.service.saveDisplayName(QStringLiteral("Kim Park")));
        runSync(run.service.saveAvatar(png));
    }
    const QString name = SolidProfileService::namePath();
    const QString avatar = SolidProfileService::avatarPath();
    EXPECT_EQ(storedAs(name), pod::EncryptionStatus::encrypted);
    EXPECT_EQ(storedAs(avatar), pod::EncryptionStatus::encrypted);
    for (const QString& path : {name, avatar}) {
        const Anonymous anyone = readAnonymously(url(path));
        // Either refusal is accepted: 401 asks for a login, 403 denies access outright.
        EXPECT_TRUE(anyone.status == 401 || anyone.status == 403) << path.toStdString() << " " << anyone.status;
        EXPECT_FALSE(anyone.body.contains("Kim Park"));
    }

    // The next start reads it back from the pod, not from the local copy.
    {
        // The new memory store is empty, so a name or picture found by this run can have come from
        // the pod alone.
        AppRun next(platform::makeMemoryPreferencesStore());
        ASSERT_TRUE(runSync(next.service.loadProfile()));
        EXPECT_EQ(next.notifier.displayName(), "Kim Park");
        EXPECT_EQ(next.notifier.avatar(), png);
        EXPECT_FALSE(next.notifier.isPublic());
        // Switching rewrites documents that already exist, so the name and picture loaded above
        // must come through unchanged.
        runSync(next.service.setPrivacy(SolidProfilePrivacy::public_));
        EXPECT_EQ(next.cache.privacy(*pod::loggedInWebId()), QStringLiteral("public"));
    }
    EXPECT_EQ(storedAs(name), pod::EncryptionStatus::notEncrypted);
    const Anonymous nameDoc = readAnonymously(url(name));
    EXPECT_EQ(nameDoc.status, 200);
    EXPECT_TRUE(nameDoc.body.contains("\"Kim Park\"")) << nameDoc.body.toStdString();
    // The same property may be written with its full address or with a prefix, so either form
    // passes.
    EXPECT_TRUE(nameDoc.body.contains("http://xmlns.com/foaf/0.1/") || nameDoc.body.contains("foaf:"));
    const Anonymous avatarDoc = readAnonymously(url(avatar));
    EXPECT_EQ(avatarDoc.status, 200);
    // The stored picture is compared in its encoded form, which shows that an anonymous reader
    // gets the complete image.
    EXPECT_TRUE(avatarDoc.body.contains("data:image/png;base64," + png.toBase64()));

    {
        // With no privacy setting in the empty store, the load has to work out the mode from the
        // pod's documents.
        AppRun again(platform::makeMemoryPreferencesStore());
        ASSERT_TRUE(runSync(again.service.loadProfile()));
        EXPECT_TRUE(again.notifier.isPublic()) << "told by the plain documents";
        EXPECT_EQ(again.notifier.displayName(), "Kim Park");
        EXPECT_EQ(again.notifier.avatar(), png);

        // And back: closed again, and still readable by the owner.
        runSync(again.service.setPrivacy(SolidProfilePrivacy::private_));
        runSync(again.service.deleteAvatar());
    }
    EXPECT_EQ(storedAs(name), pod::EncryptionStatus::encrypted);
    const Anonymous closed = readAnonymously(url(name));
    EXPECT_TRUE(closed.status == 401 || closed.status == 403) << closed.status;
    // Deleting removes the document itself; an empty one left behind would still exist and fail
    // here.
    EXPECT_EQ(runSync(pod::checkResourceStatus(url(avatar))), pod::ResourceStatus::notExist);
    AppRun last(platform::makeMemoryPreferencesStore());
    // The load still reports success with the picture gone, because an absent document is not a
    // failed read.
    ASSERT_TRUE(runSync(last.service.loadProfile()));
    EXPECT_EQ(last.notifier.displayName(), "Kim Park");
    EXPECT_FALSE(last.notifier.hasAvatar());
    EXPECT_FALSE(last.notifier.isPublic());
}

// Plants a picture document whose photo is a link, then checks that a new run loads without
// failing and shows no picture.
TEST_F(ProfileOnPod, APictureThatIsNotABase64DataAddressReadsAsNone)
{
    AppRun run(prefs);
    runSync(run.service.loadProfile());
    // Made public first, so that the plain document written below agrees with the profile's mode.
    runSync(run.service.setPrivacy(SolidProfilePrivacy::public_));
    pod::WriteOptions plain;
    plain.encrypted = false;
    plain.overwrite = true;
    // The write leaves access rules alone, so the ones set by the switch to public stay in force.
    plain.createAcl = false;
    plain.pathType = pod::PathType::relativeToApp;
    // The photo is a link here and not a data address, so there are no image bytes to take from
    // it.
    runSync(pod::writePod(SolidProfileService::avatarPath(),
        QStringLiteral("<#me> <http://www.w3.org/2006/vcard/ns#hasPhoto> <https://pics.example/me.png> ."), plain));
    AppRun next(platform::makeMemoryPreferencesStore());
    // An unusable value counts as read, so the load succeeds and the profile simply has no
    // picture.
    EXPECT_TRUE(runSync(next.service.loadProfile()));
    EXPECT_FALSE(next.notifier.hasAvatar());
    EXPECT_TRUE(next.notifier.isPublic());
}

// Puts a login's copy and a device copy side by side in one cache, then checks that clearing drops
// the first and spares the second.
TEST_F(ProfileOnPod, LogoutForgetsTheLoginsCopyButKeepsTheDevicesOwn)
{
    AppRun run(prefs);
    runSync(run.service.loadProfile());
    runSync(run.service.saveDisplayName(QStringLiteral("Kim on the pod")));
    const QString webId = *pod::loggedInWebId();
    EXPECT_EQ(run.cache.displayName(webId), "Kim on the pod");
    // Written straight to the cache, because the service would store under the current login.
    run.cache.writeDisplayName(QStringLiteral("Kim here"), SolidProfileCache::kLocalOwner);
    run.service.clearCache();
    EXPECT_FALSE(run.notifier.hasDisplayName());
    EXPECT_EQ(run.cache.displayName(webId), std::nullopt);
    EXPECT_EQ(run.cache.displayName(SolidProfileCache::kLocalOwner), "Kim here");
}

TEST_F(ProfileOnPod, TheAppsProfileFollowsTheLoginAndLogoutEmptiesTheLoginsCopy)
{
    // Provided before the app-wide instances are used in this test, and removed at the end so that
    // the store does not stay registered.
    platform::PlatformServices::provide<platform::PreferencesStore>(prefs);
    SolidProfileNotifier& shown = SolidProfileNotifier::instance();
    runSync(SolidProfileService::instance().saveDisplayName(QStringLiteral("Kim from the pod")));
    const QString webId = *pod::loggedInWebId();
    // Handles events in slices of up to 10 ms until loading has ended and the name matches, and
    // gives up after 30 seconds. Both conditions count, since the name could match while the
    // picture is still loading.
    const auto settles = [&](const QString& name) {
        QElapsedTimer clock;
        clock.start();
        while (shown.isLoading() || shown.displayName() != name) {
            if (clock.elapsed() > 30000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    };

    followLoginForProfile(); // what the frame's first use of the notifier does
    ASSERT_TRUE(settles(QStringLiteral("Kim from the pod")));
    // Emits the signal alone, without ending the session, which is why the later reload can still
    // reach the pod.
    Q_EMIT SolidAuthHandler::instance().loggedOut();
    // Checked before any more events are processed, because the reload would fill the name in
    // again.
    EXPECT_FALSE(shown.hasDisplayName());
    EXPECT_EQ(SolidProfileCache::instance().displayName(webId), std::nullopt);
    // Still logged in here, so the reload that follows finds the pod's copy again.
    EXPECT_TRUE(settles(QStringLiteral("Kim from the pod")));
    platform::PlatformServices::remove<platform::PreferencesStore>();
}

} // namespace
