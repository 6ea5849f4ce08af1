/*
 * Runs the CLI's account registration and password change against the fixture's pod server and
 * checks exit codes, printed text and error messages. The helpers build the argument lists and
 * send passwords on stdin, one per line. Registered accounts get a fresh random email each time,
 * so the tests need no order among them and no clean-up. A password change doubles as the login
 * probe: it succeeds just when the current password is right, but a successful probe also replaces
 * that password, so later steps must use the new one.
 */
#include "cli/tests/cli_runner.h"
#include "testing/pod-server/pod_server_fixture.h"

#include <QTcpServer>
#include <QUuid>

#include <gtest/gtest.h>

using namespace tessary::cli::testing;

namespace {

// The address ends in "/", and the tests rely on it when they append a pod name or a folder
// directly.
QString base()
{
    return tessary::testing::podServer().baseUrl;
}

QString freshEmail()
{
    // Id128 gives 32 hex digits without braces or hyphens, and the first 12 are kept. The capitals
    // in the domain give the tests a letter case to vary.
    return QStringLiteral("user-%1@Tessary.Test").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
}

CliResult registerAccount(
    const QString& server, const QString& email, const QByteArray& password, const QString& pod = {})
{
    // An empty pod name leaves the option out altogether, which is a different request from
    // passing an empty value.
    QStringList args{"server", "register", "--server", server, "--email", email};
    if (!pod.isEmpty())
        args << "--pod" << pod;
    return runCli(args, password + "\n");
}

CliResult changePassword(const QString& server, const QString& email, const QByteArray& current, const QByteArray& next)
{
    // The order on stdin matters: the current password first, then the new one.
    return runCli({"server", "change-password", "--server", server, "--email", email}, current + "\n" + next + "\n");
}

void expectNoSecret(const CliResult& r, const QByteArray& secret)
{
    EXPECT_FALSE(r.out.contains(secret));
    EXPECT_FALSE(r.err.contains(secret));
}

} // namespace

TEST(ServerAccounts, RegisterWithPodThenChangePasswordInAnotherCase)
{
    const QString email = freshEmail();
    const QString podName = QStringLiteral("pod%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    QString server = base();
    server.chop(1); // without the trailing "/": the same index must be found
    const CliResult reg = registerAccount(server, email, "first-secret-1", podName);
    ASSERT_EQ(reg.exitCode, 0) << reg.err.toStdString();
    // The printed pod address has its slashes although the server was given without one.
    EXPECT_EQ(reg.out.toStdString(), (base() + podName + "/\n").toStdString());
    expectNoSecret(reg, "first-secret-1");

    // Registered in mixed case, changed here in lower case and below in upper case: all three must
    // reach the same login.
    const CliResult changed = changePassword(base(), email.toLower(), "first-secret-1", "second-secret-2");
    ASSERT_EQ(changed.exitCode, 0) << changed.err.toStdString();
    expectNoSecret(changed, "second-secret-2");
    // The old password no longer logs in; the new one does.
    const CliResult stale = changePassword(base(), email, "first-secret-1", "third-secret-3");
    EXPECT_EQ(stale.exitCode, 1);
    EXPECT_EQ(stale.err.toStdString(), "error: The email or current password is incorrect\n");
    // This passes just if the first change took effect and the refused attempt left the password
    // alone.
    EXPECT_EQ(changePassword(base(), email.toUpper(), "second-secret-2", "third-secret-3").exitCode, 0);
}

TEST(ServerAccounts, RegisterWithoutPodNameCreatesOnlyTheLogin)
{
    const QString email = freshEmail();
    const CliResult reg = registerAccount(base(), email, "only-login-1");
    ASSERT_EQ(reg.exitCode, 0) << reg.err.toStdString();
    EXPECT_TRUE(reg.out.isEmpty());
    EXPECT_EQ(changePassword(base(), email, "only-login-1", "only-login-2").exitCode, 0);
}

TEST(ServerAccounts, SameEmailTwiceIsRefused)
{
    const QString email = freshEmail();
    ASSERT_EQ(registerAccount(base(), email, "twice-1").exitCode, 0);
    // A different password, so the refusal can come from the email alone.
    const CliResult again = registerAccount(base(), email, "twice-2");
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_EQ(again.err.toStdString(),
        QStringLiteral("error: An account with email \"%1\" is "
                       "already registered on %2\n")
            .arg(email, base())
            .toStdString());
}

TEST(ServerAccounts, ServersWithoutTheApi)
{
    // A public folder of the fixture where nothing is: the index answers 404.
    const QString noApi = base() + QStringLiteral("clientapp/public/no-api/");
    const CliResult missing = registerAccount(noApi, freshEmail(), "x-secret");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err.toStdString(),
        QStringLiteral("error: The server does not expose the "
                       "CSS account API (HTTP 404 for %1.account/)\n")
            .arg(noApi)
            .toStdString());

    // A port where nothing listens: take a free one and close it again.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    // The port must be read before close(), after which serverPort() returns 0.
    const QString closed = QStringLiteral("http://localhost:%1/").arg(probe.serverPort());
    probe.close();
    const CliResult unreachable = changePassword(closed, freshEmail(), "a-secret", "b-secret");
    EXPECT_EQ(unreachable.exitCode, 1);
    // One line in words; the cause is a notice, shown with --verbose.
    EXPECT_EQ(QString::fromUtf8(unreachable.err),
        QStringLiteral("error: Could not reach the account API at %1.account/\n").arg(closed));
    const CliResult verbose
        = runCli({"--verbose", "server", "change-password", "--server", closed, "--email", freshEmail()},
            "a-secret\nb-secret\n");
    // The verbose run must end in the very same error line, with at least one more line before it.
    EXPECT_TRUE(verbose.err.endsWith(unreachable.err)) << verbose.err.toStdString();
    EXPECT_GT(verbose.err.count('\n'), 1) << "the cause comes first";
}

TEST(ServerAccounts, UsageAndMissingPasswords)
{
    // Exit code 2 marks wrong arguments, here a missing --server and then a --pod that this
    // command does not take; a well-formed command that fails, as below, gives 1.
    EXPECT_EQ(runCli({"server", "register", "--email", "a@b.c"}).exitCode, 2);
    EXPECT_EQ(runCli({"server", "change-password", "--server", base(), "--email", "a@b.c", "--pod", "x"}).exitCode, 2);
    const CliResult noPassword = runCli({"server", "register", "--server", base(), "--email", freshEmail()});
    EXPECT_EQ(noPassword.exitCode, 1);
    EXPECT_EQ(noPassword.err.toStdString(), "error: no password on stdin\n");
}
