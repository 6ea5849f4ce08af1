// The kept copies on disk: generations, owner-only files, nothing kept in plain text.
#include "app/services/last_good_copy.h"

#include "pod/keys/encryption.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessary {
namespace {

const QString kUrl = QStringLiteral("http://localhost:3000/alice/tessary/data/accounts.ttl");

QByteArray encrypted(const QString& text)
{
    return pod::getEncTTLStrWithRandomIV(text, kUrl, QByteArray(32, 'k')).toUtf8();
}

TEST(LastGoodCopy, KeepsTheNewestGenerationsOfEncryptedCopiesOnly)
{
    QTemporaryDir home;
    LastGoodCopy kept(home.path());
    const QDateTime start(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC);
    QList<QByteArray> written;
    for (int i = 0; i < 5; ++i) {
        written.append(encrypted(QStringLiteral("copy %1").arg(i)));
        kept.keep(kUrl, written.last(), start.addSecs(60 * i));
    }
    kept.keep(kUrl, written.last(), start.addSecs(600)); // the same bytes again: no new generation
    kept.keep(kUrl, "@prefix x: <urn:x#> .\nx:plain x:accounts \"\"\"[]\"\"\" .\n", start.addSecs(700));
    kept.keep(QStringLiteral("http://localhost:3000/bob/tessary/data/accounts.ttl"), encrypted("bob's"), start);

    const QList<LastGoodCopy::Copy> copies = kept.copies(kUrl);
    ASSERT_EQ(copies.size(), LastGoodCopy::kGenerations);
    for (int i = 0; i < copies.size(); ++i) {
        EXPECT_EQ(copies[i].stored, written[4 - i]);
        EXPECT_EQ(copies[i].keptAt, start.addSecs(60 * (4 - i)));
        EXPECT_EQ(QFileInfo(copies[i].path).permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                  QFile::Permissions());
    }
    EXPECT_TRUE(copies.first().path.startsWith(home.path() + QStringLiteral("/tessary/last-good/")));
    EXPECT_EQ(QFileInfo(kept.folderFor(kUrl)).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther),
              QFile::Permissions());
}

TEST(LastGoodCopy, AClockSetBackStillMakesTheNewestCopyTheFirst)
{
    QTemporaryDir home;
    LastGoodCopy kept(home.path());
    const QDateTime noon(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);
    kept.keep(kUrl, encrypted("first"), noon);
    const QByteArray second = encrypted("second");
    kept.keep(kUrl, second, noon.addSecs(-3600));
    const QList<LastGoodCopy::Copy> copies = kept.copies(kUrl);
    ASSERT_EQ(copies.size(), 2);
    EXPECT_EQ(copies.first().stored, second);
}

} // namespace
} // namespace tessary

namespace tessary {
namespace {

// A copy written ahead of the write that makes it good is no copy until committed.
TEST(LastGoodCopy, ACopyWrittenAheadCountsOnlyOnceCommitted)
{
    QTemporaryDir home;
    LastGoodCopy kept(home.path());
    const QDateTime noon(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);
    const QByteArray dropped = encrypted("dropped");
    const LastGoodCopy::Pending refused = kept.prepare(kUrl, dropped, LastGoodCopy::Content::encrypted);
    ASSERT_FALSE(refused.path.isEmpty());
    EXPECT_TRUE(kept.copies(kUrl).isEmpty());
    LastGoodCopy::discard(refused);
    EXPECT_FALSE(QFileInfo::exists(refused.path));

    const QByteArray good = encrypted("good");
    const LastGoodCopy::Pending pending = kept.prepare(kUrl, good, LastGoodCopy::Content::encrypted);
    EXPECT_TRUE(kept.copies(kUrl).isEmpty());
    kept.commit(pending, noon);
    const QList<LastGoodCopy::Copy> copies = kept.copies(kUrl);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(copies.first().stored, good);
    EXPECT_EQ(copies.first().keptAt, noon);
    EXPECT_EQ(QDir(kept.folderFor(kUrl)).entryList(QDir::Files), QStringList{QFileInfo(copies.first().path).fileName()});
    // The newest already, or plain text: nothing is written ahead.
    EXPECT_TRUE(kept.prepare(kUrl, good, LastGoodCopy::Content::encrypted).path.isEmpty());
    EXPECT_TRUE(kept.prepare(kUrl, "@prefix x: <urn:x#> .\n").path.isEmpty());
}

} // namespace
} // namespace tessary
