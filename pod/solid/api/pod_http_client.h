#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QUrl>

class QNetworkAccessManager;

namespace tessary::pod {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// What came back for one pod request (a status always: connection-level failures raise).
struct PodReply {
    int status = 0;
    QByteArray body;
    HeaderList headers;

    QByteArray header(const QByteArray& name) const; // case-insensitive; empty when absent
};

// The one client for all pod traffic, made on first use; closePodHttpClient drops it (requests in
// flight finish on the old one) and the next request makes a new one.
QNetworkAccessManager& podHttpClient();
void closePodHttpClient();
bool podHttpClientOpen();

// Sends one request through the retry layer: GET, HEAD, PUT and DELETE are sent once more, with the
// same headers and body, when no HTTP status came back; POST and PATCH never. Throws
// std::runtime_error carrying the network error when no answer arrives.
QCoro::Task<PodReply> sendPodRequest(QByteArray method, QUrl url, HeaderList headers, QByteArray body = {});

// Requests put on the wire since the process started (retries included); lets tests show that a
// refusal happened before any traffic.
quint64 podRequestCount();

} // namespace tessary::pod
