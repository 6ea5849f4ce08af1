#pragma once

#include "pod/http/pod_http_client.h"

#include <QDeadlineTimer>
#include <QFuture>
#include <QHash>
#include <QPromise>
#include <QString>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace tessary::pod {

// Whether `seen` (address → there or not) tells of the resource at `url`; a folder holding a
// resource seen there is there too.
std::optional<bool> seenIn(const QHash<QString, bool>& seen, const QString& url);

// The reads of one start: while open, GETs of the same address with the same headers share one
// answer, and what each GET or HEAD showed about a resource (there, or not there) is kept, so
// that the first screen's documents, asked for at once, are not fetched again by whoever needs
// them next. A write to an address forgets what was seen of it and of its folder. It closes by
// itself after its time, so nothing read at the start is served to a later action.
class StartReads {
public:
    void open(std::chrono::milliseconds lasting);
    void close();
    bool isOpen() const;

    // The answer a GET may share: one received or on its way.
    std::optional<QFuture<PodResponse>> shared(const PodRequest& request) const;
    // Begins a GET others may share; `settle` gives them its answer once it came.
    QFuture<PodResponse> begin(const PodRequest& request);
    void settle(const PodRequest& request, const PodResponse* response, std::exception_ptr failure);
    // A request that is not a GET or HEAD changes what is there.
    void noteWrite(const QString& url);

    // Whether the resource was seen there (true) or not (false) in this start.
    std::optional<bool> seen(const QString& url) const;
    // Nothing once the start has run out of time: what it saw may have changed since.
    QHash<QString, bool> seenSoFar() const { return isOpen() ? _seen : QHash<QString, bool>{}; }

    // The folder-structure check this start left for after its first screen.
    void deferStructureCheck() { _structureCheckDue = true; }
    bool takeStructureCheck() { return std::exchange(_structureCheckDue, false); }

private:
    static QByteArray keyOf(const PodRequest& request);

    QDeadlineTimer _until{0};
    QHash<QByteArray, QFuture<PodResponse>> _answers;
    QHash<QByteArray, std::shared_ptr<QPromise<PodResponse>>> _pending;
    QHash<QString, bool> _seen;
    bool _structureCheckDue = false;
};

} // namespace tessary::pod
