#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace tessary::pod {

// One link of an HTTP "Link" header: its target as written and its relation types.
struct HeaderLink {
    QString target;
    QStringList rels;
};

// Every link of one or several "Link" header values (a server may send one line per link or
// many links on one line).
QList<HeaderLink> parseLinkHeaders(const QList<QByteArray>& values);

// The target of the first link with relation `rel`, resolved against `base`; empty when none.
QString linkTarget(const QList<HeaderLink>& links, const QString& rel, const QString& base);
bool hasLinkTo(const QList<HeaderLink>& links, const QString& rel, const QString& target);

} // namespace tessary::pod
