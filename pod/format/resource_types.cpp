/*
 * Gives the text for status values, reads path types from their names, and derives media types
 * from file names. mediaTypeFor answers the fixed types directly and passes auto_ on to
 * mediaTypeForName, which takes the extension of the last path segment and looks it up in
 * extensionTable. Nothing here keeps state beyond that constant table.
 */
#include "pod/format/resource_types.h"

#include <QHash>

namespace tessary::pod {
namespace {

const QHash<QString, QString>& extensionTable()
{
    // Built on the first call and shared afterwards. Keys must be in lower case without the dot,
    // because mediaTypeForName lowers the extension before the lookup.
    static const QHash<QString, QString> table{
        {"ttl", "text/turtle"},
        {"acl", "text/turtle"},
        {"n3", "text/n3"},
        {"nt", "application/n-triples"},
        {"nq", "application/n-quads"},
        {"trig", "application/trig"},
        {"jsonld", "application/ld+json"},
        {"rdf", "application/rdf+xml"},
        {"json", "application/json"},
        {"txt", "text/plain"},
        {"md", "text/markdown"},
        {"csv", "text/csv"},
        {"tsv", "text/tab-separated-values"},
        {"html", "text/html"},
        {"htm", "text/html"},
        {"css", "text/css"},
        {"js", "text/javascript"},
        {"xml", "application/xml"},
        {"pdf", "application/pdf"},
        {"zip", "application/zip"},
        {"gz", "application/gzip"},
        {"tar", "application/x-tar"},
        {"bin", "application/octet-stream"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},
        {"webp", "image/webp"},
        {"svg", "image/svg+xml"},
        {"ico", "image/vnd.microsoft.icon"},
        {"mp3", "audio/mpeg"},
        {"wav", "audio/wav"},
        {"mp4", "video/mp4"},
        {"webm", "video/webm"},
        {"ics", "text/calendar"},
        {"vcf", "text/vcard"},
    };
    return table;
}

// The path part of a URL or name: no query or fragment.
QStringView pathOf(const QString& nameOrUrl)
{
    // The result is a view into nameOrUrl and must not outlive it. A query comes before the
    // fragment in a URL, so cutting at "?" drops both: "a.ttl?x=1#me" becomes "a.ttl".
    QStringView view(nameOrUrl);
    const qsizetype cut
        = view.indexOf(QLatin1Char('?')) >= 0 ? view.indexOf(QLatin1Char('?')) : view.indexOf(QLatin1Char('#'));
    return cut >= 0 ? view.left(cut) : view;
}

} // namespace

QString resourceStatusName(ResourceStatus status)
{
    switch (status) {
    case ResourceStatus::exist:
        return QStringLiteral("exist");
    case ResourceStatus::notExist:
        return QStringLiteral("notExist");
    case ResourceStatus::unknown:
        return QStringLiteral("unknown");
    case ResourceStatus::forbidden:
        return QStringLiteral("forbidden");
    }
    // Reached only by a value outside the enum; the switch has no default, so compilers can warn
    // when a new status lacks a name.
    return {};
}

QString encryptionStatusName(EncryptionStatus status)
{
    switch (status) {
    case EncryptionStatus::encrypted:
        return QStringLiteral("encrypted");
    case EncryptionStatus::notEncrypted:
        return QStringLiteral("notEncrypted");
    case EncryptionStatus::notExist:
        return QStringLiteral("notExist");
    case EncryptionStatus::forbidden:
        return QStringLiteral("forbidden");
    case EncryptionStatus::unknown:
        return QStringLiteral("unknown");
    }
    return {};
}

std::optional<PathType> pathTypeFromName(const QString& name)
{
    // The match is exact, so "Data" or an empty name gives nothing.
    if (name == QLatin1String("data"))
        return PathType::relativeToData;
    if (name == QLatin1String("app"))
        return PathType::relativeToApp;
    if (name == QLatin1String("pod"))
        return PathType::relativeToPod;
    if (name == QLatin1String("url"))
        return PathType::absoluteUrl;
    return std::nullopt;
}

std::optional<QString> mediaTypeForName(const QString& nameOrUrl)
{
    const QStringView path = pathOf(nameOrUrl);
    // Without a slash this is -1 and the whole path counts as the last segment. Cutting at the
    // slash first keeps dots in folder names out: "v1.2/readme" has no extension, while
    // "docs/Photo.JPG?v=2" gives "jpg" and so "image/jpeg".
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QStringView last = path.mid(slash + 1);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return std::nullopt;
    const auto it = extensionTable().constFind(last.mid(dot + 1).toString().toLower());
    if (it == extensionTable().constEnd())
        return std::nullopt;
    return *it;
}

QString mediaTypeFor(ResourceContentType type, const QString& url)
{
    switch (type) {
    case ResourceContentType::turtleText:
        return QStringLiteral("text/turtle");
    case ResourceContentType::binary:
        return QStringLiteral("application/octet-stream");
    case ResourceContentType::directory:
        return QStringLiteral("text/turtle");
    case ResourceContentType::any:
        return QStringLiteral("*/*");
    case ResourceContentType::auto_:
        // The url matters in this case alone.
        return mediaTypeForName(url).value_or(QStringLiteral("*/*"));
    }
    return QStringLiteral("*/*");
}

bool hasTurtleExtension(const QString& url)
{
    // Looks at the end of the whole URL, so "a.ttl?x=1" is false here although mediaTypeForName
    // calls it "text/turtle".
    return url.endsWith(QLatin1String(".ttl"), Qt::CaseInsensitive);
}

} // namespace tessary::pod
