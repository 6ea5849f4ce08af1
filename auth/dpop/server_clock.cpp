#include "auth/dpop/server_clock.h"

#include "auth/utils/http.h"

#include <QDebug>

#include <algorithm>
#include <optional>

namespace tessary::auth {
namespace {

std::chrono::milliseconds currentOffset{0};
std::optional<QDateTime> lastSync;

constexpr qint64 resyncAfterSeconds = 600;

} // namespace

QCoro::Task<void> ServerClock::syncWith(QUrl url)
{
    if (lastSync && lastSync->secsTo(QDateTime::currentDateTimeUtc()) < resyncAfterSeconds)
        co_return;

    // Not a manager of this frame: Qt signals a timed-out reply's end from inside its abort and
    // goes on using it, so a manager destroyed as the frame ends could take the reply with it.
    // The connection is closed after the answer all the same.
    QNetworkRequest request(url);
    request.setTransferTimeout(int(std::min(std::chrono::milliseconds(10000), transferTimeout()).count()));
    request.setRawHeader("Connection", "close");
    const QDateTime t0 = QDateTime::currentDateTimeUtc();
    const HttpResponse response = co_await sendRequest(clockNetwork(), "HEAD", request);
    const QDateTime t1 = QDateTime::currentDateTimeUtc();

    if (response.status == 0) {
        qWarning().noquote() << "ServerClock: could not reach" << url.toString() << "-" << response.networkError;
        co_return;
    }
    const QByteArray date = response.header("date");
    if (date.isEmpty())
        co_return;
    const QDateTime serverTime = parseHttpDate(date);
    if (!serverTime.isValid()) {
        qWarning().noquote() << "ServerClock: unreadable Date header from" << url.toString();
        co_return;
    }
    const QDateTime midpoint = t0.addMSecs(t0.msecsTo(t1) / 2);
    currentOffset = std::chrono::milliseconds(midpoint.msecsTo(serverTime));
    lastSync = QDateTime::currentDateTimeUtc();
    const qint64 seconds = currentOffset.count() / 1000;
    if (seconds >= 5 || seconds <= -5)
        qInfo().noquote() << QStringLiteral("This device's clock is %1s behind %2. DPoP proofs will be signed "
                                            "with the server time instead.")
                                 .arg(seconds)
                                 .arg(url.toString());
}

QDateTime ServerClock::now()
{
    return QDateTime::currentDateTimeUtc().addMSecs(currentOffset.count());
}

std::chrono::milliseconds ServerClock::offset()
{
    return currentOffset;
}

void ServerClock::adopt(std::chrono::milliseconds offset)
{
    currentOffset = offset;
    lastSync = QDateTime::currentDateTimeUtc();
}

void ServerClock::reset()
{
    currentOffset = std::chrono::milliseconds(0);
    lastSync.reset();
}

} // namespace tessary::auth
