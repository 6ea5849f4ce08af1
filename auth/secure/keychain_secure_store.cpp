/*
 * Implements the secure store on QtKeychain jobs, turning their signals into coroutines with a
 * time limit. Each operation builds a job with makeJob, awaits it in runJob and then reads the
 * job's error code; failures become SecureStoreError messages with a marker naming the kind of
 * failure. A store and its namespaces share one Stalls object, so a keyring that leaves one of
 * them unanswered makes the others fail at once. The counter in it is a plain int without locking.
 */
#include "auth/secure/keychain_secure_store.h"

#include "auth/secure/keyring_errors.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

#include <memory>

namespace tessary::auth {
namespace {

// Jobs are released with deleteLater: the coroutine resumes inside the job's finished signal.
struct LaterDeleter {
    void operator()(QObject* object) const { object->deleteLater(); }
};

template <class JobType> std::unique_ptr<JobType, LaterDeleter> makeJob(const QString& service, const QString& key)
{
    std::unique_ptr<JobType, LaterDeleter> job(new JobType(service));
    // QtKeychain jobs delete themselves after finishing by default, which would clash with the
    // unique_ptr and take away the result before it is read.
    job->setAutoDelete(false);
    job->setKey(key);
    return job;
}

[[noreturn]] void raise(const char* operation, const QString& key, const QKeychain::Job& job)
{
    // The marker lets keyringFailureOf recover the class from the text alone. It follows the code,
    // as in "(7, KeyringLocked)", and is left out with its comma when empty.
    const QString marker = keyringFailureMarker(classifyKeyringFailure(int(job.error()), job.errorString()));
    throw platform::SecureStoreError(QStringLiteral("secure store %1 of \"%2\" failed (%3%4): %5")
                                         .arg(QLatin1String(operation), key)
                                         .arg(int(job.error()))
                                         .arg(marker.isEmpty() ? QString() : ", " + marker)
                                         .arg(job.errorString())
                                         .toStdString());
}

// Shared by a store and its namespaces: how many operations ran out of time and are still unanswered.
struct Stalls {
    std::chrono::milliseconds limit;
    int pending = 0;
};

[[noreturn]] void raiseUnanswered(const char* operation, const QString& key, std::chrono::milliseconds limit)
{
    // Uses the marker for a locked keyring, so a silent keyring gets the same advice as one that
    // reports being locked. A limit of 1500 ms is printed as 1.5 s.
    throw platform::SecureStoreError(
        QStringLiteral("secure store %1 of \"%2\" failed (no answer, %3): the keyring did not answer within %4 s; "
                       "it may be locked and waiting to be unlocked")
            .arg(QLatin1String(operation), key, keyringFailureMarker(KeyringFailure::locked))
            .arg(limit.count() / 1000.0)
            .toStdString());
}

// Starts the job and waits for it, within the limit. A job that runs out of time is left to finish
// on its own (and then deleted); until it does, the keyring counts as not answering.
template <class JobType>
QCoro::Task<void> runJob(std::unique_ptr<JobType, LaterDeleter>& job, const char* operation, const QString& key,
    std::shared_ptr<Stalls> stalls)
{
    // The job has not been started yet, so it is simply released by its owner. This keeps callers
    // from waiting the full limit again for each operation.
    if (stalls->pending > 0)
        raiseUnanswered(operation, key, stalls->limit);
    job->start();
    // Gives an empty result when the limit passes before the signal. On success the job stays with
    // the caller, which reads its error and data.
    const auto finished = co_await qCoro(job.get(), &QKeychain::Job::finished, stalls->limit);
    if (finished)
        co_return;
    // Two operations already under way can both time out, making this 2; new ones start again only
    // after both have answered.
    ++stalls->pending;
    // Taking the job from the caller's pointer keeps it alive for a late answer. The job is not
    // cancelled, so a write reported as failed may still take effect. The caller's pointer is now
    // null, and the throw below keeps it from being used.
    JobType* orphan = job.release();
    // Capturing the shared pointer keeps the counter alive even if every store is gone by the time
    // the answer comes.
    QObject::connect(orphan, &QKeychain::Job::finished, orphan, [orphan, stalls] {
        --stalls->pending;
        orphan->deleteLater();
    });
    raiseUnanswered(operation, key, stalls->limit);
}

class KeychainSecureStore : public platform::SecureStore {
public:
    KeychainSecureStore(QString service, std::shared_ptr<Stalls> stalls)
            : _service(std::move(service)), _stalls(std::move(stalls))
    {
    }

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        auto job = makeJob<QKeychain::ReadPasswordJob>(_service, key);
        co_await runJob(job, "read", key, _stalls);
        if (job->error() == QKeychain::EntryNotFound)
            co_return std::nullopt;
        if (job->error() != QKeychain::NoError)
            raise("read", key, *job);
        co_return job->textData();
    }

    QCoro::Task<void> write(QString key, QString value) override
    {
        auto job = makeJob<QKeychain::WritePasswordJob>(_service, key);
        job->setTextData(value);
        co_await runJob(job, "write", key, _stalls);
        if (job->error() != QKeychain::NoError)
            raise("write", key, *job);
    }

    QCoro::Task<bool> contains(QString key) override
    {
        // Reads the whole value, so a locked keyring throws here and is not mistaken for a missing
        // key.
        const std::optional<QString> value = co_await read(key);
        co_return value.has_value();
    }

    QCoro::Task<void> remove(QString key) override
    {
        auto job = makeJob<QKeychain::DeletePasswordJob>(_service, key);
        co_await runJob(job, "delete", key, _stalls);
        // An absent entry counts as removed, which lets writeToSecureStorage delete before the
        // very first write.
        if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
            raise("delete", key, *job);
    }

    std::shared_ptr<SecureStore> inNamespace(const QString& name) override
    {
        // Names nest: "a" and then "b" gives the service "tessary/a/b".
        return std::make_shared<KeychainSecureStore>(_service + QLatin1Char('/') + name, _stalls);
    }

private:
    QString _service;
    std::shared_ptr<Stalls> _stalls;
};

} // namespace

std::shared_ptr<platform::SecureStore> makeKeychainSecureStore(std::chrono::milliseconds answerLimit)
{
    // Each call creates its own counter, so stores made by separate calls do not learn of each
    // other's unanswered operations.
    auto stalls = std::make_shared<Stalls>();
    stalls->limit = answerLimit;
    return std::make_shared<KeychainSecureStore>(QStringLiteral("tessary"), std::move(stalls));
}

} // namespace tessary::auth
