#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <stdexcept>
#include <utility>

class QNetworkAccessManager;

namespace tessary::pod {

struct PodRequest {
    QByteArray method; // upper case: "GET", "PUT", …
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

struct PodResponse {
    int status = 0;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;

    // The first header of that name (case-insensitive), empty when absent.
    QByteArray header(const QByteArray& name) const;
};

// Headers that authorise one request ("Authorization" and "DPoP"), asked for with the exact URL
// and method about to be sent; it throws when nobody is logged in. Unless another is installed,
// the session's access token and a fresh DPoP proof.
using PodRequestSigner =
    std::function<QCoro::Task<QList<std::pair<QByteArray, QByteArray>>>(QUrl url, QByteArray method)>;

// No HTTP status came back: the connection failed, closed or timed out.
class PodConnectionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The process-wide client for pod requests, made on first use and shared by every pod operation so
// that connections are kept alive between requests. GET, HEAD, PUT and DELETE are sent once more
// after a connection-level failure (a kept-alive connection the server has just closed); POST and
// PATCH never are by this layer, and no HTTP status is ever retried. (Below it, Qt reconnects once
// by itself when a connection closes before any byte of the answer, whatever the method.)
class PodHttpClient {
public:
    static PodHttpClient& instance();

    // Signs the request, then sends it. Any HTTP status is an answer; throws PodConnectionError
    // when none came back, and the signer's error (nobody logged in) before any traffic.
    QCoro::Task<PodResponse> send(PodRequest request);

    // Kept across closePodHttpClient; an empty function goes back to the session's.
    static void setRequestSigner(PodRequestSigner signer);
    // Whether the process holds a client now (none before the first request and after closing).
    static bool isOpen();

private:
    PodHttpClient();
    ~PodHttpClient();
    friend void closePodHttpClient();

    QCoro::Task<PodResponse> sendOnce(const PodRequest& request);

    QNetworkAccessManager* _network;
};

// Closes the client (at logout); the next request makes a new one.
void closePodHttpClient();

} // namespace tessary::pod
