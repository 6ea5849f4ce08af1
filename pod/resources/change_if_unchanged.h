#pragma once

#include <QCoroTask>
#include <QCoroTimer>
#include <QRandomGenerator>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>

namespace tessary::pod {

inline constexpr int kMaxWriteConflicts = 5;

template <typename Document> struct TaggedDocument {
    std::optional<QString> etag; // strong entity tag, absent when the server gave none
    Document document;
};

struct ConditionalWriteOutcome {
    bool conflict = false;
    std::optional<QString> etag;
};

// Optimistic concurrency on a stored document: apply `change` to the latest known copy and write it
// back only if nobody wrote in between ("If-Match" with the known tag); on a conflict read the
// document again and redo the change, at most kMaxWriteConflicts times. A copy without a tag is read
// again before every change. Between attempts each writer waits a random while that doubles with each
// conflict, so that writers who met once do not meet again at once. Returns the state after the
// write, or the known state when the change reported nothing to do.
template <typename Document>
QCoro::Task<TaggedDocument<Document>> changeIfUnchanged(std::function<bool(Document&)> change,
    std::optional<TaggedDocument<Document>> known, std::function<QCoro::Task<TaggedDocument<Document>>()> reread,
    std::function<QCoro::Task<ConditionalWriteOutcome>(const Document&, std::optional<QString>)> write,
    std::function<void(int attempt)> retryNotice)
{
    for (int attempt = 1;; ++attempt) {
        if (!known || !known->etag)
            known = co_await reread();
        Document changed = known->document;
        if (!change(changed))
            co_return *known;
        const ConditionalWriteOutcome outcome = co_await write(changed, known->etag);
        if (!outcome.conflict)
            co_return TaggedDocument<Document>{outcome.etag, std::move(changed)};
        retryNotice(attempt);
        if (attempt >= kMaxWriteConflicts)
            throw std::runtime_error("The file kept changing while it was being updated; please try again.");
        known.reset();
        const int spread = 100 << (attempt - 1);
        co_await QCoro::sleepFor(std::chrono::milliseconds(QRandomGenerator::global()->bounded(spread + 1)));
    }
}

} // namespace tessary::pod
