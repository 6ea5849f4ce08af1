#pragma once

#include <QCoroTask>
#include <QDeadlineTimer>
#include <QString>

#include <chrono>

namespace tessary::pod {

// Writers of one document taking turns, for servers that give no strong entity tag and so cannot
// make a write conditional on the copy read (Node Solid Server checks "If-None-Match: *" outside
// its lock, and refuses update bodies above 100 kB). The lock is the resource `url` + ".lock",
// changed only by SPARQL updates, which such a server applies whole under its own lock per
// resource: it always holds the statement "<#lock> a WriterLock", and a holder adds its own
// "<#lock> heldBy" statement only where that one is the sole statement about <#lock> (an update
// whose WHERE part matches more than once is refused). So one writer at a time holds it, and a
// late first statement is harmless. A hold older than kLease is taken to be a writer that died and
// is removed; a holder writes only while its hold is younger than half of that.
class DocumentLock {
public:
    static constexpr std::chrono::seconds kLease{60};

    DocumentLock(DocumentLock&&) = default;
    DocumentLock& operator=(DocumentLock&&) = default;

    // Waits while another writer holds the lock (for at most about one lease).
    static QCoro::Task<DocumentLock> take(QString documentUrl);
    // Whether a write may still be sent under it.
    bool fresh() const;
    // Gives the lock up, unless it was broken meanwhile (then only logs that).
    QCoro::Task<void> release();

    static QString lockUrl(const QString& documentUrl) { return documentUrl + QStringLiteral(".lock"); }

private:
    DocumentLock(QString url, QString hold) : _url(std::move(url)), _hold(std::move(hold)) { }

    QString _url;
    QString _hold;
    QDeadlineTimer _fresh{std::chrono::duration_cast<std::chrono::milliseconds>(kLease) / 2};
};

} // namespace tessary::pod
