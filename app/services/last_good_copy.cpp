/*
 * Keeps recent copies of the stored accounts document on the local disk and helps put one back
 * into the Pod. stage() writes a hidden file, and commit() renames it to a name made from the time
 * and deletes copies beyond the limit; keep() does both in one go, while discard() drops a staged
 * file. For recovery, findRecoverableCopy() notes what the Pod holds now and then tries the copies
 * from newest to oldest. putCopyBack() passes that note on, so the write goes through only if the
 * Pod's document is unchanged.
 */
#include "app/services/last_good_copy.h"

#include "app/services/pod_service.h"
#include "crypto/sha.h"
#include "pod/address/pod_paths.h"
#include "pod/core/pod_exceptions.h"
#include "pod/http/pod_http_client.h"
#include "pod/http/pod_requests.h"
#include "pod/keys/encryption.h"
#include "pod/resources/app_resources.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QUuid>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <stdexcept>

namespace tessary {
namespace {

// Fixed width with the largest unit first, as in 20250703T093015250Z, so sorting by name is
// sorting by time. copies() and commit() both depend on this.
const QString kStampFormat = QStringLiteral("yyyyMMdd'T'HHmmsszzz'Z'");
// These names do not end in ".ttl", so copies() does not take a half-finished file for a kept one.
const QString kStagedPattern = QStringLiteral(".staged-*");

QString documentUrl()
{
    return pod::generateResourceUrlFromPath(pod::PathType::relativeToData, PodService::kResourceName);
}

QByteArray readWhole(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Compared piece by piece: a load or save holds the document already and need not hold the kept
// copy beside it.
bool sameAsFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != bytes.size())
        return false;
    constexpr qint64 kPiece = 1 << 20;
    // Left uninitialised because read() fills it; only the bytes actually read are compared.
    QByteArray piece(kPiece, Qt::Uninitialized);
    for (qint64 at = 0; at < bytes.size();) {
        // The minimum shortens the last read: 2.5 MiB is compared as 1, 1 and 0.5 MiB. A read of
        // zero or less counts as a difference, which also keeps the loop from running on without
        // progress.
        const qint64 read = file.read(piece.data(), std::min(kPiece, bytes.size() - at));
        if (read <= 0 || std::memcmp(piece.constData(), bytes.constData() + at, size_t(read)) != 0)
            return false;
        at += read;
    }
    return true;
}

} // namespace

LastGoodCopy::LastGoodCopy(QString dataHome)
{
    // An explicit folder comes first, then XDG_DATA_HOME, then ~/.local/share; an empty value
    // passes to the next.
    if (dataHome.isEmpty())
        dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty())
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    _root = dataHome + QStringLiteral("/tessary/last-good");
}

QString LastGoodCopy::folderFor(const QString& documentUrl) const
{
    // Hashing turns a URL of any length, slashes included, into a plain folder name of 24 hex
    // digits, and the same URL leads to the same folder each time.
    return _root + QLatin1Char('/') + QString::fromLatin1(crypto::sha256(documentUrl.toUtf8()).toHex().left(24));
}

QList<LastGoodCopy::Copy> LastGoodCopy::copies(const QString& documentUrl, bool withBytes) const
{
    QList<Copy> found;
    const QDir folder(folderFor(documentUrl));
    // Reversed name order puts the newest copy first, which the callers rely on when they use
    // first() or delete from the end.
    const QStringList names = folder.entryList({QStringLiteral("*.ttl")}, QDir::Files, QDir::Name | QDir::Reversed);
    for (const QString& name : names) {
        // Removing the four characters of ".ttl" leaves the stamp. Files with other names are
        // passed over, so commit() neither counts nor deletes them.
        QDateTime keptAt = QDateTime::fromString(name.chopped(4), kStampFormat);
        if (!keptAt.isValid())
            continue;
        // The Z in the format is a quoted literal, so the parsed time is taken as local. This
        // relabels the same clock figures as UTC without shifting them.
        keptAt.setTimeSpec(Qt::UTC);
        found.append(Copy{folder.filePath(name), keptAt, withBytes ? readWhole(folder.filePath(name)) : QByteArray()});
    }
    return found;
}

// Only the newest copy is compared, so a document that goes from A to B and back to A is kept
// again. Content not declared encrypted must pass a check of its bytes.
bool LastGoodCopy::wouldKeep(const QString& documentUrl, const QByteArray& stored, Content content) const
{
    const QList<Copy> kept = copies(documentUrl, false); // a load or save reads only the newest back
    // The newest already (it was encrypted when kept): a load of what was saved checks nothing more.
    if (!kept.isEmpty() && sameAsFile(kept.first().path, stored))
        return false;
    // Never the user's accounts in plain text on disk.
    return content == Content::encrypted || pod::isContentEncrypted(QByteArrayView(stored), documentUrl);
}

void LastGoodCopy::keep(const QString& documentUrl, const QByteArray& stored, const QDateTime& now, Content content)
{
    if (const std::optional<Staged> staged = stage(documentUrl, stored, content))
        commit(*staged, now);
}

// nullopt means either that nothing needs keeping or that writing failed; failures are logged. A
// returned Staged should go to commit() or discard(), otherwise its file stays until a later
// stage() for the same document clears it away.
std::optional<LastGoodCopy::Staged> LastGoodCopy::stage(
    const QString& documentUrl, const QByteArray& stored, Content content) const
{
    if (!wouldKeep(documentUrl, stored, content))
        return std::nullopt;
    const QString folder = folderFor(documentUrl);
    const auto ownerOnlyFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    if (!QDir().mkpath(folder) || !QFile::setPermissions(folder, ownerOnlyFolder)) {
        qWarning().noquote() << "[LastGoodCopy] cannot create" << folder;
        return std::nullopt;
    }
    // Left behind by a process that ended between staging and committing.
    const QDir dir(folder);
    // The hour's grace spares a file that another process has staged and may still commit.
    const QDateTime stale = QDateTime::currentDateTimeUtc().addSecs(-3600);
    for (const QFileInfo& left : dir.entryInfoList({kStagedPattern}, QDir::Files | QDir::Hidden))
        if (left.lastModified().toUTC() < stale)
            QFile::remove(left.filePath());
    // Staged in the folder of the final copy so that the rename stays within one file system. The
    // UUID keeps simultaneous stagings apart.
    const Staged staged{
        documentUrl, dir.filePath(QStringLiteral(".staged-") + QUuid::createUuid().toString(QUuid::Id128))};
    // The order of the chain matters: access is narrowed to the owner before any content is
    // written, and flush() hands Qt's buffer to the system before fsync() forces it to disk. The
    // first step that fails skips the rest.
    QFile file(staged.path);
    // Written whole and on the disk before it may take its place by a rename.
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::NewOnly)
        && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) && file.write(stored) == stored.size()
        && file.flush() && ::fsync(file.handle()) == 0;
    file.close();
    if (!written) {
        qWarning().noquote() << "[LastGoodCopy] cannot write a copy into" << folder;
        QFile::remove(staged.path);
        return std::nullopt;
    }
    return staged;
}

void LastGoodCopy::commit(const Staged& staged, const QDateTime& now) const
{
    const QList<Copy> kept = copies(staged.documentUrl, false);
    // The new name must sort after the newest one. If that is 20250703T093015250Z and the clock
    // gives the same or an earlier time, the stamp becomes 20250703T093015251Z; otherwise the
    // rename could overwrite a copy or the new one would rank as older.
    QString stamp = now.toUTC().toString(kStampFormat);
    if (!kept.isEmpty()
        && QFileInfo(kept.first().path).fileName() >= stamp + QStringLiteral(".ttl")) // a clock set back
        stamp = kept.first().keptAt.addMSecs(1).toString(kStampFormat);
    const QString path = folderFor(staged.documentUrl) + QLatin1Char('/') + stamp + QStringLiteral(".ttl");
    if (::rename(QFile::encodeName(staged.path).constData(), QFile::encodeName(path).constData()) != 0) {
        qWarning().noquote() << "[LastGoodCopy] cannot keep the copy" << path;
        discard(staged);
        return;
    }
    // Listed again so that the copy just added counts towards the limit; the entries from
    // kGenerations onwards are the oldest.
    const QList<Copy> after = copies(staged.documentUrl, false);
    for (qsizetype i = kGenerations; i < after.size(); ++i)
        QFile::remove(after[i].path);
}

void LastGoodCopy::discard(const Staged& staged) const
{
    QFile::remove(staged.path);
}

QString keptAtText(const QDateTime& keptAt)
{
    return keptAt.toLocalTime().toString(QStringLiteral("d MMM yyyy HH:mm"));
}

namespace {

// Tag and bytes from one answer: where the server gives no strong tag, the bytes are the condition.
QCoro::Task<pod::StoredCopy> podCopyOf(QString url)
{
    try {
        pod::TaggedResource current = co_await pod::getResourceTagged(url, std::nullopt);
        // Decided before the tag is moved out on the next line. With a tag the bytes stay empty,
        // as the tag alone serves as the condition.
        QByteArray bytes = current.etag ? QByteArray() : current.body.value_or(QByteArray());
        co_return pod::StoredCopy{true, std::move(current.etag), std::move(bytes)};
    } catch (const pod::ResourceNotExistException&) {
        // A default StoredCopy stands for a Pod without the document. Other exceptions go on to
        // the caller.
        co_return pod::StoredCopy{};
    }
}

} // namespace

QCoro::Task<std::optional<RecoverableCopy>> findRecoverableCopy()
{
    const QString url = documentUrl();
    const QList<LastGoodCopy::Copy> kept = LastGoodCopy().copies(url);
    if (kept.isEmpty())
        co_return std::nullopt;
    // Looked at first: what is put back may only replace the document seen now.
    const pod::StoredCopy seen = co_await podCopyOf(url);
    for (const LastGoodCopy::Copy& copy : kept) {
        const std::optional<pod::EncFields> fields = pod::encryptedResourceFields(QString::fromUtf8(copy.stored), url);
        if (!fields)
            continue;
        // The key is looked up by the URL, which all copies share, so without one the search ends
        // instead of trying older copies.
        const std::optional<QByteArray> key = co_await pod::retrieveEncKey(url);
        if (!key)
            co_return std::nullopt;
        // A copy counts only if it both decrypts and parses into accounts; if either step throws,
        // the next older one is tried.
        try {
            const QString text = pod::decryptEncFields(*fields, *key);
            QList<Account> accounts = PodService::accountsFromDocument(text.toStdString());
            co_return RecoverableCopy{copy, std::move(accounts), seen};
        } catch (const std::exception& error) {
            qInfo().noquote() << "[LastGoodCopy] the copy" << copy.path << "does not open:" << error.what();
        }
    }
    co_return std::nullopt;
}

// The copy is taken by value so that it lives in the coroutine's frame while the write is
// suspended.
QCoro::Task<void> putCopyBack(RecoverableCopy copy)
{
    const QByteArray stored = copy.copy.stored;
    // Supplies the kept bytes as they are, still encrypted. The closure is a named local because
    // its captures must outlive the awaited write.
    const auto asKept = [stored]() -> QCoro::Task<QByteArray> { co_return stored; };
    const pod::DocumentWrite written
        = co_await pod::writeEncryptedIfUnchanged(documentUrl(), asKept, std::move(copy.podCopy));
    // Returning normally means the copy was stored; the other outcomes throw. An unknown outcome
    // has its own exception type, so a caller can tell it from a conflict or a refusal.
    switch (written.outcome) {
    case pod::WriteOutcome::stored:
        co_return;
    case pod::WriteOutcome::conflict:
        throw std::runtime_error("the accounts document in your Pod changed meanwhile; nothing was put back");
    case pod::WriteOutcome::refused:
        throw std::runtime_error(written.reason.toStdString());
    case pod::WriteOutcome::unknown:
        throw pod::PodConnectionError(written.reason.toStdString());
    }
}

} // namespace tessary
