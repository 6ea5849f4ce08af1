// The setup wizard on the real test pod server: first setup, update mode, a retry after a partial
// set-up and an earlier set-up's individual keys kept.
#include "platform/run_sync.h"
#include "pod/address/pod_paths.h"
#include "pod/http/pod_requests.h"
#include "pod/keys/key_manager.h"
#include "pod/resources/app_resources.h"
#include "pod/resources/pod_structure.h"
#include "pod/tests/pod_test_support.h"
#include "ui_kit/navigation/solid_app_flow.h"
#include "ui_kit/navigation/solid_messages.h"
#include "ui_kit/security_key/security_key_notifier.h"
#include "ui_kit/setup/initial_setup_screen_body.h"
#include "ui_kit/tests/quick_fixture.h"

#include <QSignalSpy>

using namespace tessary;
using namespace tessary::ui;
using platform::runSync;

namespace {

const QString kKey = QStringLiteral("kim's setup key ☂");

QVariantMap toMap(const pod::StructureTestResult& result, bool updateMode)
{
    QVariantMap found;
    found.insert("folders", result.folders);
    found.insert("files", result.files);
    found.insert("folderNames", result.folderNames);
    found.insert("fileNames", result.fileNames);
    QVariantMap info;
    info.insert("result", found);
    info.insert("updateMode", updateMode);
    return info;
}

class SetupWizard : public QuickFixture {
protected:
    void SetUp() override
    {
        QuickFixture::SetUp();
        pod::testing::loginOnce(QStringLiteral("kim"));
        pod::testing::registerSecret(kKey);
        pod::testing::registerSecret(QStringLiteral("kim's replacement key 9"));
        pod::testing::useFreshAppDir(QStringLiteral("setup"));
        runSync(pod::KeyManager::clear());
        SecurityKeyNotifier::instance().reset();
        SolidAppFlow::instance().showLogin();
    }

    pod::StructureTestResult structure()
    {
        return runSync(pod::initialStructureTest(pod::generateDefaultFolders(), pod::generateDefaultFiles()));
    }

    // Opens the wizard as the login does, with what the structure test finds now.
    QVariantMap openSetup(bool updateMode)
    {
        const QVariantMap info = toMap(structure(), updateMode);
        SolidAppFlow::instance().showSetup(info);
        return info;
    }

    void initialisePod()
    {
        const pod::StructureTestResult missing = structure();
        runSync(pod::initPod(kKey, missing.folders, missing.files));
        runSync(pod::KeyManager::clear());
    }

    QString text(const QString& path) { return QString::fromUtf8(runSync(pod::getResource(pod::getFileUrl(path)))); }
    void remove(const QString& path)
    {
        runSync(pod::deleteResource(pod::getFileUrl(path), pod::ResourceContentType::turtleText));
    }
    pod::ResourceStatus status(const QString& path) { return runSync(pod::checkResourceStatus(pod::getFileUrl(path))); }
};

TEST_F(SetupWizard, AMismatchedRetypeCreatesNothing)
{
    InitialSetupScreenBody body;
    body.setSetupInfo(openSetup(false));
    body.start();
    ASSERT_TRUE(body.form()->showRetype());
    body.form()->setKey(kKey);
    body.form()->setRetype(kKey + "x");
    EXPECT_FALSE(runSync(body.resCreateFormSubmission()));
    EXPECT_EQ(body.form()->retypeError(), "Security keys do not match");
    EXPECT_EQ(SolidAppFlow::instance().screen(), SolidAppFlow::Screen::setup);
    EXPECT_EQ(status(pod::getEncKeyPath()), pod::ResourceStatus::notExist);
    EXPECT_EQ(
        runSync(pod::checkResourceStatus(pod::getDirUrl(pod::appDirName()), false)), pod::ResourceStatus::notExist);
}

TEST_F(SetupWizard, FirstSetupCreatesTheStructureAndOpensTheApp)
{
    InitialSetupScreenBody body;
    body.setSetupInfo(openSetup(false));
    body.start();
    EXPECT_EQ(body.basePath(), pod::getDirUrl(pod::appDirName()));
    EXPECT_TRUE(body.resourcePaths().contains("encryption/enc-keys.ttl"));
    EXPECT_TRUE(body.resourcePaths().contains("data/"));
    QSignalSpy busy(&body, &InitialSetupScreenBody::busyChanged);
    body.form()->setKey(kKey);
    body.form()->setRetype(kKey);
    EXPECT_TRUE(runSync(body.resCreateFormSubmission()));
    EXPECT_EQ(busy.count(), 2) << "busy while the resources were created";
    EXPECT_FALSE(body.busy());
    EXPECT_EQ(SolidAppFlow::instance().screen(), SolidAppFlow::Screen::app);
    EXPECT_TRUE(SecurityKeyNotifier::instance().isKeySaved());
    EXPECT_TRUE(structure().complete);
    EXPECT_TRUE(runSync(pod::isPodStructureInitialised()));
    // The key opens what was created, also after a fresh start of the key manager.
    runSync(pod::KeyManager::clear(true));
    EXPECT_TRUE(runSync(pod::KeyManager::hasSecurityKey()));
}

// Update mode shows one field and Enter in it submits; key files lost since are made again from
// the existing keys (the same public key), never replaced by new ones.
TEST_F(SetupWizard, UpdateModeRestoresLostKeyFilesFromTheExistingKeys)
{
    initialisePod();
    const QString publicKeyFile = text(pod::getPubKeyPath());
    const QString encKeysFile = text(pod::getEncKeyPath());
    remove(pod::getPubKeyPath());
    remove(pod::getIndKeyPath());
    remove(pod::appDirName() + "/logs/permissions-log.ttl");
    const pod::StructureTestResult missing = structure();
    ASSERT_FALSE(missing.complete);
    ASSERT_FALSE(missing.fileNames.contains("enc-keys.ttl"));
    SolidAppFlow::instance().showSetup(toMap(missing, true));

    QQuickItem* page = load("import QtQuick\nimport Tessary.UiKit\nInitialSetupScreen {}");
    ASSERT_NE(page, nullptr);
    QQuickItem* key = findItem(page, "field_setupKey");
    QQuickItem* retype = findItem(page, "field_setupRetype");
    ASSERT_TRUE(key && retype);
    EXPECT_TRUE(key->hasActiveFocus());
    EXPECT_FALSE(retype->isVisible());
    typeText(kKey);
    QTest::keyClick(window.get(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil(
        [] { return SolidAppFlow::instance().screen() == SolidAppFlow::Screen::app; }, std::chrono::seconds(30)))
        << SolidMessages::instance().lastText().toStdString();

    EXPECT_TRUE(structure().complete);
    EXPECT_EQ(text(pod::getPubKeyPath()), publicKeyFile);
    EXPECT_EQ(text(pod::getEncKeyPath()), encKeysFile);
    // The recreated individual-key file takes new keys.
    runSync(pod::writePod("after-update.ttl", "<#a> <#b> \"c\"."));
    EXPECT_EQ(runSync(pod::readPod("after-update.ttl")), "<#a> <#b> \"c\".");
}

// A retry after a set-up that stopped part way works from what is missing now: files the first
// attempt made are not made twice.
TEST_F(SetupWizard, ARetryAfterAPartialSetupAsksThePodAgain)
{
    const QVariantMap before = openSetup(false); // what the screen showed before the first attempt
    initialisePod();
    remove(pod::getIndKeyPath()); // the first attempt stopped after the logs were made

    InitialSetupScreenBody body;
    body.setSetupInfo(before);
    body.start();
    body.form()->setKey(kKey);
    body.form()->setRetype(kKey);
    EXPECT_TRUE(runSync(body.resCreateFormSubmission())) << SolidMessages::instance().lastText().toStdString();
    EXPECT_TRUE(structure().complete);
    const pod::ContainerListing logs
        = runSync(pod::getResourcesInContainer(pod::getDirUrl(pod::appDirName() + "/logs")));
    QStringList names = logs.files;
    names.sort();
    EXPECT_EQ(names, QStringList{"permissions-log.ttl"}) << "the access file is not listed";
}

// First setup over a pod whose key file went missing but whose individual keys remain: refused,
// and the individual keys stay as they were.
TEST_F(SetupWizard, FirstSetupKeepsAnEarlierSetupsIndividualKeys)
{
    initialisePod();
    runSync(pod::KeyManager::setSecurityKey(kKey));
    runSync(pod::writePod("kept.ttl", "<#a> <#b> \"kept\"."));
    const QString individualKeys = text(pod::getIndKeyPath());
    remove(pod::getEncKeyPath());
    runSync(pod::KeyManager::clear());

    InitialSetupScreenBody body;
    body.setSetupInfo(openSetup(false));
    body.start();
    body.form()->setKey("kim's replacement key 9");
    body.form()->setRetype("kim's replacement key 9");
    QSignalSpy messages(&SolidMessages::instance(), &SolidMessages::shown);
    EXPECT_FALSE(runSync(body.resCreateFormSubmission()));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.at(0).at(0).toString().startsWith("Setup failed: "))
        << messages.at(0).at(0).toString().toStdString();
    EXPECT_EQ(messages.at(0).at(1).toInt(), 6000);
    EXPECT_EQ(SolidAppFlow::instance().screen(), SolidAppFlow::Screen::setup);
    EXPECT_EQ(text(pod::getIndKeyPath()), individualKeys);
    EXPECT_EQ(status(pod::getEncKeyPath()), pod::ResourceStatus::notExist);
}

// The pod set up from elsewhere while the first-setup screen was open, under another key: the
// screen says so, asks once for that key, and then opens the app with it.
TEST_F(SetupWizard, APodSetUpMeanwhileIsOpenedWithItsOwnKey)
{
    InitialSetupScreenBody body;
    body.setSetupInfo(openSetup(false));
    body.start();
    initialisePod();
    const QString encKeysFile = text(pod::getEncKeyPath());

    body.form()->setKey("kim's replacement key 9");
    body.form()->setRetype("kim's replacement key 9");
    QSignalSpy messages(&SolidMessages::instance(), &SolidMessages::shown);
    EXPECT_FALSE(runSync(body.resCreateFormSubmission()));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.at(0).at(0).toString(), "Setup failed: " + pod::kSetUpElsewhereMessage);
    EXPECT_EQ(SolidAppFlow::instance().screen(), SolidAppFlow::Screen::setup);
    EXPECT_TRUE(body.updateMode());
    EXPECT_FALSE(body.form()->showRetype());
    EXPECT_EQ(text(pod::getEncKeyPath()), encKeysFile);

    body.form()->setKey(kKey);
    EXPECT_TRUE(runSync(body.resCreateFormSubmission())) << SolidMessages::instance().lastText().toStdString();
    EXPECT_EQ(SolidAppFlow::instance().screen(), SolidAppFlow::Screen::app);
    EXPECT_EQ(text(pod::getEncKeyPath()), encKeysFile);
}

} // namespace
