/*
 * Turns HTTP "Link" header values into a flat list of targets with their relation types, then
 * answers questions on that list. parseLinkHeaders hands each value to parseOne, which cuts it
 * into links and leaves the parameters to relsOf. Relation types are stored in lower case, so
 * callers of linkTarget and hasLinkTo must ask in lower case.
 */
#include "pod/format/link_header.h"

#include <QUrl>

namespace tessary::pod {
namespace {

// `rel="a b"` or `rel=a`: the relation types, in lower case as the header grammar allows.
QStringList relsOf(QStringView params)
{
    QStringList rels;
    for (QStringView param : params.split(QLatin1Char(';'))) {
        param = param.trimmed();
        if (!param.startsWith(QLatin1String("rel"), Qt::CaseInsensitive))
            continue;
        // After "rel" and optional blanks an "=" must follow, so a longer name such as
        // "relation=x" is passed over.
        QStringView value = param.mid(3).trimmed();
        if (!value.startsWith(QLatin1Char('=')))
            continue;
        value = value.mid(1).trimmed();
        if (value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')) && value.size() >= 2)
            value = value.mid(1, value.size() - 2);
        for (QStringView rel : value.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            rels.append(rel.toString().toLower());
    }
    return rels;
}

void parseOne(const QString& value, QList<HeaderLink>& links)
{
    qsizetype at = 0;
    while (true) {
        const qsizetype open = value.indexOf(QLatin1Char('<'), at);
        if (open < 0)
            return;
        const qsizetype close = value.indexOf(QLatin1Char('>'), open + 1);
        // An unclosed target ends the value; links already found stay in the list.
        if (close < 0)
            return;
        // Parameters run to the next comma outside quotes.
        qsizetype end = close + 1;
        bool quoted = false;
        // In rel="x,y", the first comma is quoted and passed over, and the second one ends the
        // link.
        for (; end < value.size(); ++end) {
            if (value[end] == QLatin1Char('"'))
                quoted = !quoted;
            else if (value[end] == QLatin1Char(',') && !quoted)
                break;
        }
        links.append(
            {value.mid(open + 1, close - open - 1), relsOf(QStringView(value).mid(close + 1, end - close - 1))});
        at = end;
    }
}

} // namespace

QList<HeaderLink> parseLinkHeaders(const QList<QByteArray>& values)
{
    QList<HeaderLink> links;
    for (const QByteArray& value : values)
        parseOne(QString::fromUtf8(value), links);
    return links;
}

QString linkTarget(const QList<HeaderLink>& links, const QString& rel, const QString& base)
{
    for (const HeaderLink& link : links)
        if (link.rels.contains(rel))
            return QUrl(base).resolved(QUrl(link.target)).toString(QUrl::FullyEncoded);
    return {};
}

bool hasLinkTo(const QList<HeaderLink>& links, const QString& rel, const QString& target)
{
    // Targets are compared as written, without the resolving that linkTarget does.
    for (const HeaderLink& link : links)
        if (link.target == target && link.rels.contains(rel))
            return true;
    return false;
}

} // namespace tessary::pod
