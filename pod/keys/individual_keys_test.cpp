#include "pod/keys/individual_keys.h"

#include "crypto/random.h"

#include "pod/tests/gtest_qt_printers.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tessary::pod;

namespace {
const QString kWebId = QStringLiteral("http://localhost:3000/alice/profile/card#me");
}

TEST(IndividualKeys, NewRecordsReEncryptionAndLazyDecryption)
{
    const QByteArray master = tessary::crypto::randomBytes(32);
    const QByteArray fileKey = tessary::crypto::randomBytes(32);
    const QByteArray folderKey = tessary::crypto::randomBytes(32);
    IndKeyRecords records = newIndividualRecords({{"tessary/data/a.ttl", fileKey}}, true, master, kWebId);
    records.insert(newIndividualRecords({{"tessary/data/photos/", folderKey}}, false, master, kWebId));
    ASSERT_EQ(records.keys(),
        (QStringList{
            "http://localhost:3000/alice/tessary/data/a.ttl", "http://localhost:3000/alice/tessary/data/photos/"}));
    EXPECT_EQ(records.first().resourcePath, "tessary/data/a.ttl");
    EXPECT_EQ(records.first().key, fileKey);
    EXPECT_NE(records.first().iv, records.last().iv);

    // As read from the file: no plain keys until first use.
    clearDecryptedKeys(records);
    EXPECT_FALSE(records.first().key.has_value());
    EXPECT_EQ(recordKey(records.first(), master), fileKey);
    EXPECT_EQ(records.first().key, fileKey);

    const QByteArray newMaster = tessary::crypto::randomBytes(32);
    const IndKeyRecords before = records;
    reEncryptRecords(records, master, newMaster);
    clearDecryptedKeys(records);
    EXPECT_NE(records.first().iv, before.first().iv);
    EXPECT_EQ(recordKey(records.first(), newMaster), fileKey);
    EXPECT_EQ(recordKey(records.last(), newMaster), folderKey);
    IndKeyRecord stale = before.last();
    stale.key.reset();
    EXPECT_EQ(recordKey(stale, master), folderKey) << "the old record still opens with the old master key only";
    clearDecryptedKeys(records);
    EXPECT_THROW(recordKey(records.first(), master), std::runtime_error);
}

TEST(IndividualKeys, RereadOnMissAfterFiveSeconds)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    EXPECT_TRUE(shouldRereadOnMiss(QDateTime(), now));
    EXPECT_TRUE(shouldRereadOnMiss(now.addMSecs(-5000), now));
    EXPECT_FALSE(shouldRereadOnMiss(now.addMSecs(-4999), now));
    EXPECT_FALSE(shouldRereadOnMiss(now, now));
}
