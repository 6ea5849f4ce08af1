// The encrypted documents written for fixed inputs, key and IV, byte for byte: whatever the writer
// becomes, what it stores must not change.
#include "crypto/sha.h"
#include "pod/keys/encryption.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace tessary::pod;

namespace {

const QString kUrl = QStringLiteral("http://localhost:3000/alice/tessary/data/accounts.ttl");

QByteArray fixedBytes(int size, char start)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(start + i * 7);
    return bytes;
}

QByteArray golden(const char* name)
{
    QFile file(qEnvironmentVariable("POD_TESTDATA") + QStringLiteral("/encrypted-golden/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing golden file " << name;
    return file.readAll();
}

// Some megabyte-sized text with every width of UTF-8, quotes, backslashes and line breaks.
QString largeText()
{
    const QString line = QString::fromUtf8("{\"note\":\"a \\\"b\\\" — ☃ 𝄞 \\\\ end\",\"amount\":1500.0}\n");
    QString text;
    for (int i = 0; text.size() < 1'200'000; ++i)
        text += QString::number(i) + line;
    return text;
}

} // namespace

TEST(EncryptedDocumentGolden, SameInputsAndIvGiveTheSameBytes)
{
    const QByteArray key = fixedBytes(32, 3);
    const QByteArray iv = fixedBytes(kIvBytes, 11);
    struct Case {
        const char* file;
        QString text;
        QString url;
        std::optional<QString> inheritFrom;
    };
    const Case cases[] = {
        {"short.ttl", QString::fromUtf8("Accounts:\n  \"Everyday\" 1,500.00 AUD — ☃ # not a comment\n"), kUrl, {}},
        {"empty.ttl", QString(), kUrl, {}},
        {"inherited.ttl", QStringLiteral("[]"), QStringLiteral("http://localhost:3000/alice/tessary/data/shared/x.ttl"),
            QStringLiteral("http://localhost:3000/alice/tessary/data/shared/")},
        {"odd-url.ttl", QStringLiteral("x"), QStringLiteral("http://localhost:3000/alice/tessary/data/a%20b\"c.ttl"),
            {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(getEncTTLStr(c.text, c.url, iv, key, c.inheritFrom).toUtf8(), golden(c.file));
    }
    // The large one by its digest: the file itself would be megabytes.
    const QByteArray large = getEncTTLStr(largeText(), kUrl, iv, key).toUtf8();
    EXPECT_EQ(large.size(), golden("large.size").trimmed().toLongLong());
    EXPECT_EQ(tessary::crypto::sha256(large).toHex(), golden("large.sha256").trimmed());
}
