// Runs inside the keyring wrapper: a real gnome-keyring behind the Secret Service.
#include "pod/keys/key_storage.h"

#include "platform/platform_services.h"
#include "platform/run_sync.h"
#include "platform/secure_store.h"
#include "pod/core/pod_exceptions.h"
#include "pod/tests/gtest_qt_printers.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tessary::pod;

namespace {

QStringList& capturedLog()
{
    // Built on first use, so the message handler can append at any time.
    static QStringList lines;
    return lines;
}

// Gives the test program its one QCoreApplication and diverts Qt's log lines into capturedLog,
// where a test can search them.
class Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Static because QCoreApplication keeps a reference to argc and the argv pointers for as
        // long as it lives.
        static int argc = 1;
        static char name[] = "pod_keychain_tests";
        static char* argv[] = {name, nullptr};
        _app = std::make_unique<QCoreApplication>(argc, argv);
        qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& message) { capturedLog().append(message); });
    }
    void TearDown() override { _app.reset(); }

private:
    std::unique_ptr<QCoreApplication> _app;
};

// googletest takes ownership of the environment and deletes it, so nothing here may.
[[maybe_unused]] auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new Environment);

template <typename T> T wait(QCoro::Task<T>&& task)
{
    return tessary::platform::runSync(std::move(task));
}

} // namespace

TEST(KeyStorage, KeepsTheSecurityKeyInTheKeyring)
{
    const QString securityKey = QString::fromUtf8("correct horse battery ☃ staple");
    capturedLog().clear();
    // Needs a keyring without this entry: one left by an earlier run fails here.
    EXPECT_EQ(wait(KeyStorage::readSecurityKey()), std::nullopt);
    wait(KeyStorage::writeSecurityKey(securityKey));
    // The second write must replace the first value, which the "2" at the end makes visible.
    wait(KeyStorage::writeSecurityKey(securityKey + "2"));
    EXPECT_EQ(wait(KeyStorage::readSecurityKey()), std::optional<QString>(securityKey + "2"));
    // Stored under its own entry of the keyring, as another reader of the store sees it.
    EXPECT_EQ(
        wait(tessary::platform::PlatformServices::get<tessary::platform::SecureStore>()->read("_solid_security_key")),
        std::optional<QString>(securityKey + "2"));
    wait(KeyStorage::deleteSecurityKey());
    EXPECT_EQ(wait(KeyStorage::readSecurityKey()), std::nullopt);
    EXPECT_NO_THROW(wait(KeyStorage::deleteSecurityKey())) << "deleting an absent key is fine";
    // "horse" occurs in both values written, so one search covers either of them leaking into the
    // log.
    for (const QString& line : capturedLog())
        EXPECT_FALSE(line.contains(QLatin1String("horse"))) << line.toStdString();
}

TEST(KeyStorage, ErrorTypeNames)
{
    EXPECT_EQ(errorTypeName(SecurityKeyVerificationException("x")), "SecurityKeyVerificationException");
    // The message passed in must not show up in the result, since log lines are built from it.
    EXPECT_EQ(errorTypeName(tessary::platform::SecureStoreError("secret value")), "SecureStoreError");
    EXPECT_EQ(errorTypeName(std::runtime_error("secret value")), "runtime_error");
}
