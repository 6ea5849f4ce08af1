// tessary-cli profile show|set against the real pod server, logged in (as wren) inside this test's
// keyring session; what anyone can read of the pod is checked with a plain GET.
#include "cli/tests/cli_runner.h"
#include "pod/tests/pod_test_support.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessary::cli::testing;

namespace {

const QByteArray kKey = "wren's security key";

// Uses a network manager of its own, so no login, cookie or header from the rest of the test goes
// with the request. A null body means the caller wants only the status. Without an HTTP answer the
// attribute is unset and the result is 0, which matches none of the expected codes.
int anonymousStatus(const QString& url, QByteArray* body = nullptr)
{
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl(url)));
    QEventLoop loop;
    // Connected before the loop runs: the reply reports through the event loop, so its end cannot
    // be missed.
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    if (body)
        *body = reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return status;
}

// The smallest PNG: one transparent pixel.
const QByteArray kPixel = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==");

// Each step starts from the profile the one before it left, so their order matters: nothing set,
// private with a picture, public, private again.
TEST(ProfileCli, SetAndShowPrivateThenPublic)
{
    tessary::pod::testing::loginOnce(QStringLiteral("wren"));
    // The security key goes in on standard input, ended by a newline.
    const CliResult init = runCli({"pod", "init"}, kKey + "\n");
    ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
    const QString folder = tessary::testing::podServer().account("wren").podUrl + "tessary/profile/";

    const CliResult empty = runCli({"profile", "show"});
    ASSERT_EQ(empty.exitCode, 0) << empty.err.toStdString();
    EXPECT_EQ(empty.out, QByteArray("{\"name\": null, \"public\": false, \"hasPicture\": false}\n"));

    QTemporaryDir dir;
    const QString picture = dir.filePath("me.png");
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kPixel);
    // Closing flushes the bytes to disk before the CLI, a separate process, opens the picture.
    file.close();
    // The quotes in the name check the escaping in the JSON that show prints.
    const CliResult set = runCli({"profile", "set", "--name", "Wren \"W\" Ng", "--picture", picture, "--private"});
    ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
    EXPECT_EQ(runCli({"profile", "show"}).out,
        QByteArray("{\"name\": \"Wren \\\"W\\\" Ng\", \"public\": false, \"hasPicture\": true}\n"));
    EXPECT_EQ(runCli({"pod", "status", "tessary/profile/display-name.ttl", "--path-type", "pod"}).out,
        QByteArray("encrypted\n"));
    // Either code means the reader was turned away: 401 asks for a login, 403 refuses.
    const int closed = anonymousStatus(folder + "display-name.ttl");
    EXPECT_TRUE(closed == 401 || closed == 403) << closed;

    // No --picture here: the stored one has to survive, and has to become readable together with
    // the name.
    const CliResult toPublic = runCli({"profile", "set", "--name", "Wren", "--public"});
    ASSERT_EQ(toPublic.exitCode, 0) << toPublic.err.toStdString();
    EXPECT_EQ(
        runCli({"profile", "show"}).out, QByteArray("{\"name\": \"Wren\", \"public\": true, \"hasPicture\": true}\n"));
    QByteArray plain;
    EXPECT_EQ(anonymousStatus(folder + "display-name.ttl", &plain), 200);
    EXPECT_TRUE(plain.contains("\"Wren\"")) << plain.toStdString();
    EXPECT_EQ(anonymousStatus(folder + "avatar.ttl", &plain), 200);
    EXPECT_TRUE(plain.contains("data:image/png;base64,")) << plain.toStdString();

    const CliResult back = runCli({"profile", "set", "--name", "Wren", "--private"});
    ASSERT_EQ(back.exitCode, 0) << back.err.toStdString();
    // Asks for the picture, which this command did not name, to show that --private closes it as
    // well.
    const int closedAgain = anonymousStatus(folder + "avatar.ttl");
    EXPECT_TRUE(closedAgain == 401 || closedAgain == 403) << closedAgain;
    EXPECT_EQ(
        runCli({"profile", "show"}).out, QByteArray("{\"name\": \"Wren\", \"public\": false, \"hasPicture\": true}\n"));
}

// Exit code 2 stands for a command line that is wrong in itself, 1 for a well-formed command whose
// picture is refused.
TEST(ProfileCli, BadArgumentsAndPicturesAreRefused)
{
    EXPECT_EQ(runCli({"profile"}).exitCode, 2);
    EXPECT_EQ(runCli({"profile", "show", "extra"}).exitCode, 2);
    EXPECT_EQ(runCli({"profile", "set", "--picture", "x.png"}).exitCode, 2) << "--name is required";
    EXPECT_EQ(runCli({"profile", "set", "--name", "A", "--public", "--private"}).exitCode, 2);

    QTemporaryDir dir;
    const QString notPng = dir.filePath("me.png");
    QFile file(notPng);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is named .png but holds other bytes, so only a look at its content can refuse it.
    file.write("GIF89a not a png");
    file.close();
    const CliResult refused = runCli({"profile", "set", "--name", "A", "--picture", notPng});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.endsWith("is not a PNG picture\n")) << refused.err.toStdString();
}

} // namespace
