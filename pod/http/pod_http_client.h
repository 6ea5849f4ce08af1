#pragma once

#include "auth/utils/http.h"
#include "pod/core/pod_session.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace tessary::pod {

class StartReads;

// Shown the answer's body as it grows: everything received so far, and the size to expect (the
// length the server announced, believed up to the request's bound; -1 when none was given). An
// empty body starts over: the request is being sent again (or to where it was redirected).
using BodyWatcher = std::function<void(QByteArrayView received, qsizetype expected)>;

// The largest answer body taken when a request names no bound of its own.
inline constexpr qsizetype kMaxPodBodyBytes = 256 * 1024 * 1024;

struct PodRequest {
    QByteArray method; // upper case: "GET", "PUT", …
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    BodyWatcher watchBody; // optional
    qsizetype maxBodyBytes = kMaxPodBodyBytes; // a larger answer (announced or received) is refused
    bool resend = true; // false: never sent again here, for a writer that reads back what took instead
};

struct PodResponse {
    int status = 0;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;

    // The first header of that name (case-insensitive), empty when absent.
    QByteArray header(const QByteArray& name) const;
};

// No HTTP status came back: the connection failed, closed or timed out.
class PodConnectionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The request stalled: nothing came from the server for the transfer time-out. Not resent.
class PodTimeoutError : public PodConnectionError {
public:
    using PodConnectionError::PodConnectionError;
};

// The answer's body grew past the request's bound: what arrived is dropped, and the request is not
// sent again.
class PodAnswerTooLargeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The pod server answered with a redirect that is not followed: every write (its outcome is only
// the pod's own answer), a read sent somewhere less safe, or a chain too long.
class PodRedirectError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Preference: seconds without any byte exchanged after which a pod request is given up (the login
// provider's requests share it: auth::transferTimeout).
inline constexpr const char* kPodTransferTimeoutKey = auth::kTransferTimeoutKey;
inline constexpr std::chrono::seconds kDefaultPodTransferTimeout = auth::kDefaultTransferTimeout;
// Preference: seconds after which a pod request is given up however steadily its bytes come
// (auth::requestDeadline).
inline constexpr const char* kPodRequestDeadlineKey = auth::kRequestDeadlineKey;

// The session's client for pod requests, made on first use and shared by every pod operation so
// that connections are kept alive between requests. GET, HEAD, PUT and DELETE are sent once more
// after a connection-level failure (a kept-alive connection the server has just closed) unless
// the request says otherwise; POST and PATCH never are by this layer, and no HTTP status is ever
// retried. (Below it, Qt reconnects once
// by itself when a connection closes before any byte of the answer, whatever the method.) A
// request that stalls for the transfer time-out, or outlasts the request deadline, is given up and
// not resent, and closing the client aborts every request in flight. Redirects are followed here,
// not by Qt: only for GET and HEAD, signed afresh while they stay on the request's origin and
// unsigned once they leave it; a redirected write is a PodRedirectError.
class PodHttpClient {
public:
    PodHttpClient();
    ~PodHttpClient();
    PodHttpClient(const PodHttpClient&) = delete;
    PodHttpClient& operator=(const PodHttpClient&) = delete;

    // The client of the session in force (NotLoggedInException without one).
    static PodHttpClient& instance();

    // Signs the request, then sends it. Any HTTP status is an answer; throws PodConnectionError
    // when none came back (also when the client is closed meanwhile), and the signer's error
    // (nobody logged in) before any traffic. Safe against the client being closed while it waits.
    QCoro::Task<PodResponse> send(PodRequest request);

    // The preference kPodTransferTimeoutKey, else kDefaultPodTransferTimeout.
    static std::chrono::milliseconds transferTimeout();
    // The preference kPodRequestDeadlineKey, else auth::kDefaultRequestDeadline.
    static std::chrono::milliseconds requestDeadline();

    // Whether the session in force holds a client now (none before the first request and after closing).
    static bool isOpen();

    // Resources this client has written and seen (or given) their own access rules, so that their
    // next overwrite needs no probes; a resource deleted, or found missing, is forgotten.
    bool holdsWithRules(const QString& url) const { return _writtenWithRules.contains(url); }
    void noteWrittenWithRules(const QString& url) { _writtenWithRules.insert(url); }
    void forget(const QString& url) { _writtenWithRules.remove(url); }

    // The reads of the start in progress (closed unless a start opened them).
    StartReads& startReads() { return *_startReads; }

    // Whether the pod gives strong entity tags, once an answer told: where it gives none, writers
    // of a document take turns (pod/resources/document_write.h).
    std::optional<bool> givesStrongTags() const { return _strongTags; }
    void noteStrongTags(bool strong) { _strongTags = strong; }

    struct Connections; // the network manager and the replies in flight, shared with each request

private:
    QCoro::Task<PodResponse> sendSigned(PodRequest request);

    std::shared_ptr<Connections> _connections;
    std::shared_ptr<StartReads> _startReads;
    QSet<QString> _writtenWithRules;
    std::optional<bool> _strongTags;
};

// Closes the session's client (at logout): requests in flight end with PodConnectionError; the next
// request makes a new client.
void closePodHttpClient();

} // namespace tessary::pod
