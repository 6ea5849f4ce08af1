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

// The IV is random, so a second call with the same text gives different bytes. A test that
// compares a copy or keeps it again must hold on to the first result.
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
    // Five copies a minute apart, two more than kGenerations, so copies 0 and 1 must drop out.
    for (int i = 0; i < 5; ++i) {
        written.append(encrypted(QStringLiteral("copy %1").arg(i)));
        kept.keep(kUrl, written.last(), start.addSecs(60 * i));
    }
    kept.keep(kUrl, written.last(), start.addSecs(600)); // the same bytes again: no new generation
    kept.keep(kUrl, "@prefix x: <urn:x#> .\nx:plain x:accounts \"\"\"[]\"\"\" .\n", start.addSecs(700));
    // Another address has its own folder. In a shared one this last write would show up among the
    // copies of kUrl and push one of them out.
    kept.keep(QStringLiteral("http://localhost:3000/bob/tessary/data/accounts.ttl"), encrypted("bob's"), start);

    const QList<LastGoodCopy::Copy> copies = kept.copies(kUrl);
    ASSERT_EQ(copies.size(), LastGoodCopy::kGenerations);
    for (int i = 0; i < copies.size(); ++i) {
        // Newest first: i = 0 is copy 4, kept at 240 s, and i = 2 is copy 2, kept at 120 s. The
        // repeat at 600 s must not have moved copy 4's time.
        EXPECT_EQ(copies[i].stored, written[4 - i]);
        EXPECT_EQ(copies[i].keptAt, start.addSecs(60 * (4 - i)));
        // Qt reports the owner's rights under both the Owner and the User flags, so both are
        // masked out; any bit left would be an execute, group or other right.
        EXPECT_EQ(QFileInfo(copies[i].path).permissions()
                & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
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
    // An hour earlier than the first copy, so sorting by the given times alone would put it
    // second.
    kept.keep(kUrl, second, noon.addSecs(-3600));
    const QList<LastGoodCopy::Copy> copies = kept.copies(kUrl);
    ASSERT_EQ(copies.size(), 2);
    EXPECT_EQ(copies.first().stored, second);
}

TEST(LastGoodCopy, AStagedCopyIsSeenOnlyOnceCommittedAndLeavesNothingWhenDiscarded)
{
    QTemporaryDir home;
    LastGoodCopy kept(home.path());
    const QDateTime noon(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);
    const QByteArray first = encrypted("first");
    kept.keep(kUrl, first, noon);
    const QDir folder(kept.folderFor(kUrl));
    // Hidden files count too, so a staged file left behind shows up even if its name starts with a
    // dot.
    const auto files = [&] { return folder.entryList(QDir::Files | QDir::Hidden).size(); };

    const std::optional<LastGoodCopy::Staged> refused = kept.stage(kUrl, encrypted("refused by the pod"));
    ASSERT_TRUE(refused);
    EXPECT_EQ(kept.copies(kUrl).size(), 1);
    kept.discard(*refused);
    EXPECT_EQ(files(), 1);

    const QByteArray second = encrypted("second");
    const std::optional<LastGoodCopy::Staged> stored = kept.stage(kUrl, second);
    ASSERT_TRUE(stored);
    EXPECT_EQ(kept.copies(kUrl).first().stored, first);
    kept.commit(*stored, noon.addSecs(60));
    const QList<LastGoodCopy::Copy> copies = kept.copies(kUrl);
    ASSERT_EQ(copies.size(), 2);
    EXPECT_EQ(copies.first().stored, second);
    // Two files for two copies: the commit left no separate staged file behind.
    EXPECT_EQ(files(), 2);
    EXPECT_FALSE(kept.stage(kUrl, second)) << "the newest copy already";
    EXPECT_FALSE(kept.stage(kUrl, "@prefix x: <urn:x#> .\n")) << "plain text";
}

} // namespace
} // namespace tessary
