// What a client does at the least to fetch (and store) the accounts document as another process:
// restore the saved login, GET the document and print it; with a second URL, PUT the same bytes
// there. The yardstick for tessary-cli's accounts commands.
#include "platform/run_sync.h"
#include "pod/session/login_pod_session.h"
#include "pod/http/pod_http_client.h"
#include "pod/session/login_session.h"

#include <QCoreApplication>

#include <cstdio>

using namespace tessary;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tessary"));
    tessary::pod::PodSession session(tessary::pod::loginSessionSetup());
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return 2;
    if (!platform::runSync(pod::tryRestoreSession()))
        return 1;
    pod::PodRequest get{QByteArrayLiteral("GET"), QUrl(args[0]), {{"Accept", "text/turtle"}}, {}};
    const pod::PodResponse got = platform::runSync(pod::PodHttpClient::instance().send(get));
    if (got.status != 200)
        return 1;
    if (args.size() > 1) {
        pod::PodRequest put{QByteArrayLiteral("PUT"), QUrl(args[1]), {{"Content-Type", "text/turtle"}}, got.body};
        const pod::PodResponse stored = platform::runSync(pod::PodHttpClient::instance().send(put));
        if (stored.status < 200 || stored.status > 299)
            return 1;
    }
    std::fwrite(got.body.constData(), 1, size_t(got.body.size()), stdout);
    return 0;
}
