#include "auth/secure/keychain_secure_store.h"

#include "auth/secure/keyring_errors.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

namespace tessary::auth {
namespace {

// Jobs are released with deleteLater: the coroutine resumes inside the job's finished signal.
struct LaterDeleter {
    void operator()(QObject* object) const { object->deleteLater(); }
};

template <class JobType>
std::unique_ptr<JobType, LaterDeleter> makeJob(const QString& service, const QString& key)
{
    std::unique_ptr<JobType, LaterDeleter> job(new JobType(service));
    job->setAutoDelete(false);
    job->setKey(key);
    return job;
}

[[noreturn]] void raise(const char* operation, const QString& key, const QKeychain::Job& job)
{
    const QString marker = keyringFailureMarker(classifyKeyringFailure(int(job.error()), job.errorString()));
    throw platform::SecureStoreError(QStringLiteral("secure store %1 of \"%2\" failed (%3%4): %5")
                                         .arg(QLatin1String(operation), key)
                                         .arg(int(job.error()))
                                         .arg(marker.isEmpty() ? QString() : ", " + marker)
                                         .arg(job.errorString())
                                         .toStdString());
}

class KeychainSecureStore : public platform::SecureStore {
public:
    explicit KeychainSecureStore(QString service) : _service(std::move(service)) {}

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        auto job = makeJob<QKeychain::ReadPasswordJob>(_service, key);
        job->start();
        co_await qCoro(job.get(), &QKeychain::Job::finished);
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
        job->start();
        co_await qCoro(job.get(), &QKeychain::Job::finished);
        if (job->error() != QKeychain::NoError)
            raise("write", key, *job);
    }

    QCoro::Task<bool> contains(QString key) override
    {
        const std::optional<QString> value = co_await read(key);
        co_return value.has_value();
    }

    QCoro::Task<void> remove(QString key) override
    {
        auto job = makeJob<QKeychain::DeletePasswordJob>(_service, key);
        job->start();
        co_await qCoro(job.get(), &QKeychain::Job::finished);
        if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
            raise("delete", key, *job);
    }

    std::shared_ptr<SecureStore> inNamespace(const QString& name) override
    {
        return std::make_shared<KeychainSecureStore>(_service + QLatin1Char('/') + name);
    }

private:
    QString _service;
};

} // namespace

std::shared_ptr<platform::SecureStore> makeKeychainSecureStore()
{
    return std::make_shared<KeychainSecureStore>(QStringLiteral("tessary"));
}

} // namespace tessary::auth
