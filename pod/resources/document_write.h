#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The one conditional write of an encrypted document of the app: it replaces only the copy the
// writer read, creates the document only where there is none, gives a new document its access
// rule, and says what came of it. Where the server gives no strong entity tag, writers of one
// document take turns through a small lock resource beside it (see document_lock.h).
namespace tessary::pod {

// Which stored copy a write may replace.
struct StoredCopy {
    bool exists = false;
    std::optional<QString> etag; // the copy's strong tag; "*" for whatever copy is stored
    QByteArray bytes; // the copy as read, where the server gave no strong tag: the write's condition
};

// Whether `url` exists and its strong tag, by one HEAD (the bytes are not read).
QCoro::Task<StoredCopy> probeDocument(QString url);

enum class WriteOutcome {
    stored, // the pod holds what was sent
    conflict, // another copy is stored than the one given: read again and make the change again
    refused, // the pod answered and did not store it (the reason says why)
    unknown, // no answer, and the document could not be read back to tell
};

struct [[nodiscard]] DocumentWrite {
    WriteOutcome outcome = WriteOutcome::refused;
    QString reason; // refused, unknown: what the pod answered or what broke
    std::optional<QString> etag; // stored: the new strong tag, when the server sent one
    QByteArray stored; // stored: the bytes sent
};

// The encrypted form of a document made of consecutive UTF-8 pieces, under its own key (made
// when it has none yet). Runs the encryption off the event loop.
QCoro::Task<QByteArray> encryptDocument(QString url, std::vector<std::string> pieces);

// Writes what `encrypt` gives over `over` only. A connection that breaks after the request went
// out is decided by reading the document back. `encrypt` is called once, when the write is sure
// to be sent: a document created where no strong tags are given gets its key only inside the lock.
// Raises only what `encrypt` raises, and NotLoggedInException.
[[nodiscard]] QCoro::Task<DocumentWrite> writeEncryptedIfUnchanged(
    QString url, std::function<QCoro::Task<QByteArray>()> encrypt, StoredCopy over);

} // namespace tessary::pod
