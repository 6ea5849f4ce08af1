/*
 * Turns the bytes of a statement file into a Statement: the size is checked, the bytes are decoded
 * to text, the format is taken from the options or found from the text, and the matching reader
 * parses it. Reading by path goes through the same steps, after checks on the file itself, and
 * puts the path in front of every StatementError.
 */
#include "app/statements/statement_reader.h"

#include "app/statements/ofx_reader.h"
#include "app/statements/qif_reader.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace tessary {
namespace {

QString tooLarge(qint64 size)
{
    return QStringLiteral("the file is %1 MB; no statement is larger than %2 MB")
        .arg(size / (1024 * 1024))
        .arg(kMaxStatementBytes / (1024 * 1024));
}

} // namespace

// Older OFX and QIF files are in a single-byte code page.
QString decodedStatementText(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The result must be a QString here: decode() returns a lazy object, and the error flag is set
    // only once that is converted. Being stateless, the decoder also counts a sequence cut off at
    // the end as an error.
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // Latin-1 gives each byte one character, so this cannot fail.
    return QString::fromLatin1(bytes.data(), bytes.size());
}

StatementFormat detectStatementFormat(QStringView text)
{
    const QStringView start = text.trimmed().left(200);
    if (start.startsWith(QLatin1String("OFXHEADER"), Qt::CaseInsensitive)
        || start.startsWith(QLatin1String("<?xml"), Qt::CaseInsensitive)
        || start.startsWith(QLatin1String("<OFX"), Qt::CaseInsensitive))
        return StatementFormat::ofx;
    if (start.startsWith(QLatin1Char('!')))
        return StatementFormat::qif;
    return StatementFormat::csv;
}

Statement readStatement(QByteArrayView bytes, const StatementReadOptions& options)
{
    if (bytes.size() > kMaxStatementBytes)
        throw StatementError(tooLarge(bytes.size()));
    const QString text = decodedStatementText(bytes);
    switch (options.format.value_or(detectStatementFormat(text))) {
    case StatementFormat::ofx:
        return readOfx(text);
    case StatementFormat::qif:
        return readQif(text, options.csv.dateOrder);
    case StatementFormat::csv:
        break;
    }
    return readCsv(text, options.csv);
}

Statement readStatementFile(const QString& path, const StatementReadOptions& options)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw StatementError(path + QStringLiteral(": no such file"));
    if (!info.isFile())
        throw StatementError(path + QStringLiteral(": not a file"));
    if (info.size() > kMaxStatementBytes)
        throw StatementError(path + QStringLiteral(": ") + tooLarge(info.size()));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw StatementError(path + QStringLiteral(": ") + file.errorString());
    // One byte over the limit is asked for, so a file that grew after the size check is still
    // refused by readStatement.
    const QByteArray bytes = file.read(kMaxStatementBytes + 1);
    try {
        return readStatement(bytes, options);
    } catch (const StatementError& e) {
        throw StatementError(path + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
}

} // namespace tessary
