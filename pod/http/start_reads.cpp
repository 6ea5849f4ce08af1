/*
 * Lets requests made during one start share their answers and remembers which resources were
 * there. A sender first tries `shared`; if that has nothing it calls `begin`, sends the request,
 * and hands the outcome to `settle`, which fulfils the promise behind the shared future.
 * `noteWrite` drops whatever a write may have made stale. Lookups give nothing once the deadline
 * has passed, even before `close` empties the tables.
 */
#include "pod/http/start_reads.h"

namespace tessary::pod {

namespace {

QString folderOf(const QString& url)
{
    const QString trimmed = url.endsWith(QLatin1Char('/')) ? url.chopped(1) : url;
    return trimmed.left(trimmed.lastIndexOf(QLatin1Char('/')) + 1);
}

QString urlOf(const PodRequest& request)
{
    return request.url.toString(QUrl::FullyEncoded);
}

} // namespace

void StartReads::open(std::chrono::milliseconds lasting)
{
    // Must come before the deadline is set, because closing also expires it.
    close();
    _until.setRemainingTime(lasting);
}

void StartReads::close()
{
    // Requests on their way still settle their promises: whoever took one gets its answer.
    _until = QDeadlineTimer(0);
    _answers.clear();
    _seen.clear();
}

bool StartReads::isOpen() const
{
    return !_until.hasExpired();
}

// The encoded address comes first and a line break ends it, which `noteWrite` relies on to find
// entries by address. Header names are lowercased, but header order still counts.
QByteArray StartReads::keyOf(const PodRequest& request)
{
    QByteArray key = request.url.toEncoded();
    for (const auto& [name, value] : request.headers)
        key += '\n' + name.toLower() + ": " + value;
    return key;
}

std::optional<QFuture<PodResponse>> StartReads::shared(const PodRequest& request) const
{
    if (!isOpen() || request.method != "GET")
        return std::nullopt;
    const auto found = _answers.constFind(keyOf(request));
    if (found == _answers.constEnd())
        return std::nullopt;
    return *found;
}

QFuture<PodResponse> StartReads::begin(const PodRequest& request)
{
    auto promise = std::make_shared<QPromise<PodResponse>>();
    promise->start();
    const QByteArray key = keyOf(request);
    _pending.insert(key, promise);
    _answers.insert(key, promise->future());
    return promise->future();
}

void StartReads::settle(const PodRequest& request, const PodResponse* response, std::exception_ptr failure)
{
    const QByteArray key = keyOf(request);
    // 404 is as definite as a 2xx: it proves absence. Other statuses prove neither.
    const bool known = response && ((response->status >= 200 && response->status < 300) || response->status == 404);
    if (known && isOpen())
        _seen.insert(urlOf(request), response->status != 404);
    // Taking the promise out means it is settled once. A request that never went through `begin`
    // has none and stops here, after its sighting was recorded.
    const std::shared_ptr<QPromise<PodResponse>> promise = _pending.take(key);
    if (!promise)
        return;
    if (response)
        promise->addResult(*response);
    else
        promise->setException(failure);
    promise->finish();
    // A failure or an unusual answer is not kept: whoever asks next asks the pod.
    if (!known)
        _answers.remove(key);
}

void StartReads::noteWrite(const QString& url)
{
    const QString folder = folderOf(url);
    for (const QString& changed : {url, folder}) {
        _seen.remove(changed);
        const QByteArray prefix = QUrl(changed).toEncoded() + '\n';
        for (auto it = _answers.begin(); it != _answers.end();)
            it = it.key().startsWith(prefix) ? _answers.erase(it) : std::next(it);
    }
}

std::optional<bool> seenIn(const QHash<QString, bool>& seen, const QString& url)
{
    // A direct sighting wins, even a negative one. Only then is a folder inferred from something
    // seen inside it; an absent child proves nothing.
    if (const auto found = seen.constFind(url); found != seen.constEnd())
        return *found;
    if (url.endsWith(QLatin1Char('/')))
        for (auto it = seen.constBegin(); it != seen.constEnd(); ++it)
            if (it.value() && it.key().startsWith(url))
                return true;
    return std::nullopt;
}

std::optional<bool> StartReads::seen(const QString& url) const
{
    if (!isOpen())
        return std::nullopt;
    return seenIn(_seen, url);
}

} // namespace tessary::pod
