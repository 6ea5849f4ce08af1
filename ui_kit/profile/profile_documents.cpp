/*
 * Turns a display name or a picture into a small Turtle document and gets them back from one.
 * Reading is looser than writing: it takes values from any subject, not just the WebID. A picture
 * travels as Base64 inside a data address, and reading it takes two steps, photoValueFrom for the
 * address and avatarBytesFrom for its bytes.
 */
#include "ui_kit/profile/profile_documents.h"

#include "pod/format/turtle_reader.h"
#include "pod/format/turtle_writer.h"
#include "pod/format/vocabularies.h"

#include <stdexcept>

namespace tessary::ui::profile_documents {
namespace {

const QString kFoafName = pod::vocab::kFoaf + QStringLiteral("name");
const QString kVcardFn = kVcard + QStringLiteral("fn");
const QString kVcardPhoto = kVcard + QStringLiteral("hasPhoto");
const QString kDataPng = QStringLiteral("data:image/png;base64,");

pod::TurtlePrefixes prefixes()
{
    return {{QString(), QStringLiteral("#")}, {QStringLiteral("foaf"), pod::vocab::kFoaf},
        {QStringLiteral("vcard"), kVcard}};
}

QString subjectOf(const QString& webId)
{
    return webId.isEmpty() ? QStringLiteral("#me") : webId;
}

// Blank values are passed over, but the value found is returned untrimmed.
std::optional<QString> firstValue(const pod::TripleMap& triples, const QString& predicate)
{
    for (const pod::TripleMap::Subject& subject : triples.subjects())
        for (const QString& value : pod::subjectValues(subject, predicate))
            if (!value.trimmed().isEmpty())
                return value;
    return std::nullopt;
}

} // namespace

QString displayNameTurtle(const QString& webId, const QString& name)
{
    pod::TurtleSubject me{subjectOf(webId), {}};
    // Written under both predicates, so a reader that knows just one of the vocabularies finds the
    // name.
    me.add(kFoafName, pod::TurtleTerm::literal(name)).add(kVcardFn, pod::TurtleTerm::literal(name));
    return pod::tripleMapToTurtle({me}, prefixes());
}

QString avatarTurtle(const QString& webId, const QByteArray& png)
{
    pod::TurtleSubject me{subjectOf(webId), {}};
    me.add(kVcardPhoto, pod::TurtleTerm::iri(kDataPng + QString::fromLatin1(png.toBase64())));
    return pod::tripleMapToTurtle({me}, prefixes());
}

std::optional<QString> displayNameFrom(const QString& turtle)
{
    const pod::TripleMap triples = pod::turtleToTripleMap(turtle);
    // All subjects are searched for the FOAF name first, so it wins even over a vCard name on an
    // earlier subject.
    if (std::optional<QString> name = firstValue(triples, kFoafName))
        return name;
    return firstValue(triples, kVcardFn);
}

std::optional<QString> photoValueFrom(const QString& turtle)
{
    const pod::TripleMap triples = pod::turtleToTripleMap(turtle);
    for (const pod::TripleMap::Subject& subject : triples.subjects()) {
        const QStringList values = pod::subjectValues(subject, kVcardPhoto);
        // Unlike with the names, a blank value is not passed over here.
        if (!values.isEmpty())
            return values.first();
    }
    return std::nullopt;
}

QByteArray avatarBytesFrom(const QString& photoValue)
{
    const qsizetype marker = photoValue.indexOf(QLatin1String(";base64,"));
    // Empty bytes mean the value is no Base64 data address, such as a plain web address; text that
    // fails to decode throws below instead.
    if (!photoValue.startsWith(QLatin1String("data:")) || marker < 0)
        return {};
    // 8 is the length of the marker: in data:image/png;base64,AAAA it is found at 14, so the text
    // starts at 22.
    const QByteArray encoded = photoValue.mid(marker + 8).trimmed().toLatin1();
    auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw std::runtime_error("the picture's Base64 text does not decode");
    return *decoded;
}

} // namespace tessary::ui::profile_documents
