/*
 * Implements the writer lock as a resource that is changed by SPARQL PATCH requests and read back
 * as Turtle. Taking it first makes sure the base statement is there, then repeats a claim until
 * the server accepts it; after each 409 the stated hold is read, and removed if it has expired.
 * The accepted hold text is kept in the returned object, because release deletes exactly that
 * statement. No destructor gives the lock up, so a holder has to await release on its failure
 * paths too.
 */
#include "pod/resources/document_lock.h"

#include "pod/format/rdf_triples.h"
#include "pod/format/sparql.h"
#include "pod/format/vocabularies.h"
#include "pod/http/pod_http_client.h"

#include <QCoroTimer>
#include <QDateTime>
#include <QDebug>
#include <QRandomGenerator>
#include <QUuid>

#include <stdexcept>

namespace tessary::pod {
namespace {

using Headers = QList<std::pair<QByteArray, QByteArray>>;

QString lockSubject(const QString& url)
{
    return sparqlIri(url + QStringLiteral("#lock"));
}

QString heldByIri()
{
    return sparqlIri(vocab::kPredicateBase + QStringLiteral("ont/heldBy"));
}

// Made outside coroutines: g++ 12 rejects such initializer lists inside them.
PodRequest updateRequest(const QString& url, const QString& sparql)
{
    return PodRequest{"PATCH", QUrl(url), Headers{{"Content-Type", "application/sparql-update"}}, sparql.toUtf8()};
}

PodRequest lockRead(const QString& url)
{
    return PodRequest{"GET", QUrl(url), Headers{{"Accept", "text/turtle"}, {"Cache-Control", "no-cache"}}, {}};
}

// Takes its strings by value, so that they live in the coroutine's frame across the suspension.
QCoro::Task<PodResponse> update(QString url, QString sparql)
{
    PodRequest request = updateRequest(url, sparql);
    co_return co_await PodHttpClient::instance().send(std::move(request));
}

bool isSuccess(int status)
{
    return status >= 200 && status < 300;
}

[[noreturn]] void refused(const QString& url, const PodResponse& response)
{
    throw std::runtime_error(QStringLiteral("The pod refused the writer lock %1 (HTTP %2): %3")
                                 .arg(url)
                                 .arg(response.status)
                                 .arg(QString::fromUtf8(response.body.left(300)))
                                 .toStdString());
}

// The hold stated in the lock, if any: "<id> <milliseconds since the epoch>".
QCoro::Task<std::optional<QString>> currentHold(QString url)
{
    PodRequest request = lockRead(url);
    const PodResponse response = co_await PodHttpClient::instance().send(std::move(request));
    // No lock resource means no hold; a resource without a literal heldBy statement gives the same
    // answer at the end.
    if (response.status == 404)
        co_return std::nullopt;
    if (!isSuccess(response.status))
        refused(url, response);
    const QString predicate = vocab::kPredicateBase + QStringLiteral("ont/heldBy");
    for (const RdfTriple& t : parseTurtleTriples(QString::fromUtf8(response.body), url))
        if (t.predicate == predicate && t.objectIsLiteral)
            co_return t.object;
    co_return std::nullopt;
}

// Compares the time the holder wrote with this machine's clock: a hold stamped 61000 ms ago
// exceeds the 60000 ms lease, one stamped 59000 ms ago does not.
bool expired(const QString& hold)
{
    bool ok = false;
    const qint64 since = hold.section(QLatin1Char(' '), 1, 1).toLongLong(&ok);
    const qint64 lease = std::chrono::duration_cast<std::chrono::milliseconds>(DocumentLock::kLease).count();
    // An unreadable hold is no writer's: it goes too.
    return !ok || QDateTime::currentMSecsSinceEpoch() - since > lease;
}

} // namespace

QCoro::Task<DocumentLock> DocumentLock::take(QString documentUrl)
{
    const QString url = lockUrl(documentUrl);
    const QString subject = lockSubject(url);
    // Inserting a statement that is already there changes nothing, so each writer can send this
    // without looking first. Without it the claim's WHERE part would have nothing to match.
    const QString base = QStringLiteral("INSERT DATA { %1 a %2 . }")
                             .arg(subject, sparqlIri(vocab::kPredicateBase + QStringLiteral("ont/WriterLock")));
    const PodResponse made = co_await update(url, base);
    if (!isSuccess(made.status))
        refused(url, made);
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Two leases, 120 s, which leaves time for a dead writer's hold to expire and be removed.
    QDeadlineTimer giveUp(std::chrono::duration_cast<std::chrono::milliseconds>(kLease) * 2);
    for (int attempt = 0;; ++attempt) {
        // Stamped anew for each attempt, so that time spent waiting does not count against the
        // lease.
        const QString hold = QStringLiteral("%1 %2").arg(id).arg(QDateTime::currentMSecsSinceEpoch());
        const QString claim = QStringLiteral("INSERT { %1 %2 %3 . } WHERE { %1 ?p ?o . }")
                                  .arg(subject, heldByIri(), sparqlLiteral(hold));
        const PodResponse claimed = co_await update(url, claim);
        if (isSuccess(claimed.status))
            co_return DocumentLock(url, hold);
        // Only 409 is taken as "held by another"; other failures end the attempt at once.
        if (claimed.status != 409)
            refused(url, claimed);
        const std::optional<QString> other = co_await currentHold(url);
        // The hold may be gone by the time it is read; then the loop just waits and claims again.
        if (other && expired(*other)) {
            qInfo().noquote() << "[DocumentLock] removing the expired hold of " + url;
            const QString remove
                = QStringLiteral("DELETE DATA { %1 %2 %3 . }").arg(subject, heldByIri(), sparqlLiteral(*other));
            (void)co_await update(url, remove); // 409: another writer removed it first
            // Claims again without the pause, since the hold was just removed.
            continue;
        }
        if (giveUp.hasExpired())
            throw std::runtime_error(
                QStringLiteral("Another writer has held %1 for too long; please try again.").arg(url).toStdString());
        // The spread doubles from 50 to 800: the first wait is 25 to 74 ms, from the fifth attempt
        // on 25 to 824 ms.
        const int spread = std::min(50 << std::min(attempt, 4), 800);
        co_await QCoro::sleepFor(std::chrono::milliseconds(25 + QRandomGenerator::global()->bounded(spread)));
    }
}

bool DocumentLock::fresh() const
{
    return !_fresh.hasExpired();
}

QCoro::Task<void> DocumentLock::release()
{
    // Names the full hold, id and time, so a hold that another writer has taken since is left
    // alone.
    const QString remove
        = QStringLiteral("DELETE DATA { %1 %2 %3 . }").arg(lockSubject(_url), heldByIri(), sparqlLiteral(_hold));
    try {
        const PodResponse released = co_await update(_url, remove);
        if (!isSuccess(released.status))
            qWarning().noquote() << QStringLiteral("[DocumentLock] %1 was no longer held by this writer (HTTP %2)")
                                        .arg(_url)
                                        .arg(released.status);
    } catch (const std::exception& error) {
        // Left to expire.
        qWarning().noquote() << "[DocumentLock] could not release " + _url + ": " + QString::fromUtf8(error.what());
    }
}

} // namespace tessary::pod
