#pragma once

#include "app/models/account.h"
#include "pod/resources/document_write.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace tessary {

// The last few copies of the accounts document that loaded or saved well, kept on this computer
// exactly as the pod stores them (encrypted: a copy that is not is never kept), so that a
// document damaged in the pod can be put back. One folder per document address under
// $XDG_DATA_HOME/tessary/last-good/, one owner-only file per copy, each written whole or not at all.
class LastGoodCopy {
public:
    static constexpr int kGenerations = 3;

    struct Copy {
        QString path;
        QDateTime keptAt; // UTC
        QByteArray stored;
    };

    // The folder under `dataHome` (default: $XDG_DATA_HOME, else ~/.local/share).
    explicit LastGoodCopy(QString dataHome = {});

    // What the caller knows of the bytes: `encrypted` when it encrypted them itself.
    enum class Content { unchecked, encrypted };

    // Keeps `stored` as the newest copy of `documentUrl`, unless it is not encrypted or is the
    // newest already; the oldest beyond kGenerations go. Failures are logged, never raised: the
    // load or save that calls this has succeeded.
    // `encrypted`: bytes the caller encrypted itself, which need no check.
    void keep(const QString& documentUrl, const QByteArray& stored,
        const QDateTime& now = QDateTime::currentDateTimeUtc(), Content content = Content::unchecked);
    // A copy written ahead, while the load or save it belongs to is still under way, so that the
    // write overlaps the request: commit() makes it the newest kept copy once that has succeeded,
    // discard() removes it otherwise. Until then no reader of the kept copies sees it.
    struct Staged {
        QString documentUrl;
        QString path;
    };
    // Nothing when keep() would not write `stored`, or the write failed (logged).
    std::optional<Staged> stage(
        const QString& documentUrl, const QByteArray& stored, Content content = Content::unchecked) const;
    void commit(const Staged& staged, const QDateTime& now = QDateTime::currentDateTimeUtc()) const;
    void discard(const Staged& staged) const;

    // Whether keep() would write `stored`: it is encrypted and not the newest copy already.
    bool wouldKeep(const QString& documentUrl, const QByteArray& stored, Content content = Content::unchecked) const;
    // Newest first; without `withBytes` their `stored` stays empty.
    QList<Copy> copies(const QString& documentUrl, bool withBytes = true) const;

    QString folderFor(const QString& documentUrl) const;

private:
    QString _root;
};

// A kept copy that opens with the key the pod holds for the document, and what it holds.
struct RecoverableCopy {
    LastGoodCopy::Copy copy;
    QList<Account> accounts;
    // The pod's document as it was when the copy was offered (its strong tag, else its bytes).
    // Putting back writes over that document only.
    pod::StoredCopy podCopy;
};

// The newest kept copy of the accounts document that decrypts and reads; nothing when none does.
// Needs the login and the security key.
QCoro::Task<std::optional<RecoverableCopy>> findRecoverableCopy();
// Writes the copy back over the pod's document, only if the pod still holds what it held when
// the copy was found (another writer may have mended it meanwhile). Raises on failure.
QCoro::Task<void> putCopyBack(RecoverableCopy copy);

// "21 Dec 2026 14:03" in local time.
QString keptAtText(const QDateTime& keptAt);

} // namespace tessary
