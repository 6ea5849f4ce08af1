#pragma once

#include "cli/tests/cli_runner.h"
#include "pod/tests/pod_test_support.h"
#include "testing/pod-server/own_pod_server.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

namespace tessary::cli::testing {

// A suite on a pod server of its own (one it may kill, restart or freeze without disturbing other
// tests), logged in as alice, her pod set up through the CLI with the suite's security key.
class OwnServerTest : public ::testing::Test {
protected:
    static void startLoggedIn(const QByteArray& securityKey)
    {
        server = std::make_unique<tessary::testing::OwnPodServer>();
        pod::testing::loginOnce(QStringLiteral("alice"));
        pod::testing::registerSecret(QString::fromUtf8(securityKey));
        const CliResult init = runCli({"pod", "init"}, securityKey + "\n");
        ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
    }
    static void TearDownTestSuite() { server.reset(); }

    static inline std::unique_ptr<tessary::testing::OwnPodServer> server;
};

} // namespace tessary::cli::testing
