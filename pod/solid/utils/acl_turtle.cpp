/*
 * Writes an access control document as Turtle text from a set of options, without any network
 * access. Agents first get short prefixes, with the owner at index 0, and the target becomes a
 * relative reference. Then each mode is visited in a fixed order, its agents, groups and agent
 * classes are gathered, and one authorisation is written if there are any.
 */
#include "pod/solid/utils/acl_turtle.h"

#include "pod/solid/constants/vocabularies.h"

#include <QStringList>
#include <QUrl>

namespace tessary::pod {
namespace {

const AccessModes kModeOrder{AccessMode::read, AccessMode::write, AccessMode::control, AccessMode::append};

// The name serves twice in a block: as its fragment, `:Read`, and as the mode it grants,
// `acl:Read`.
QString modeName(AccessMode mode)
{
    switch (mode) {
    case AccessMode::read: return QStringLiteral("Read");
    case AccessMode::write: return QStringLiteral("Write");
    case AccessMode::control: return QStringLiteral("Control");
    case AccessMode::append: return QStringLiteral("Append");
    }
    return {};
}

// An IRI as a Turtle IRI reference; characters Turtle forbids there are percent-encoded.
QString iriRef(const QString& iri)
{
    return QLatin1Char('<') + QString::fromLatin1(QUrl(iri).toEncoded()) + QLatin1Char('>');
}

// Deliberately narrower than Turtle's grammar: ASCII letters, digits, `_` and `-`. The code point
// test is needed because isLetterOrNumber also accepts letters of other scripts. `me` passes,
// while `a.b` and an empty name do not.
bool plainLocalName(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_') && c != QLatin1Char('-'))
            return false;
    return true;
}

// A WebID with a prefix of its own ("c0", "c1", …) for the part before its fragment.
struct PrefixedAgent {
    QString prefix;
    QString webId;

    // Keeps the `#`: for `card#me` the index is 4, so the first 5 characters, `card#`, are
    // returned. Without a `#` the index is -1 and the result is empty.
    QString namespaceIri() const { return webId.left(webId.indexOf(QLatin1Char('#')) + 1); }
    QString term() const
    {
        const int hash = webId.indexOf(QLatin1Char('#'));
        const QString local = hash < 0 ? QString() : webId.mid(hash + 1);
        // `card#me` under prefix `c0` becomes `c0:me`. A WebID without a fragment, or with one
        // that is not plain, is written as a full IRI.
        return plainLocalName(local) ? prefix + QLatin1Char(':') + local : iriRef(webId);
    }
};

} // namespace

QString genAclTurtle(const QString& resourceUrl, const QString& loggedInWebId, const AclOptions& options)
{
    const QString owner = options.externalWebId.isEmpty() ? loggedInWebId : options.externalWebId;
    QList<PrefixedAgent> agents{{QStringLiteral("c0"), owner}};
    // The list already holds the owner, so its size numbers the next agent: the first third party
    // gets `c1`.
    for (auto it = options.thirdPartyAccess.begin(); it != options.thirdPartyAccess.end(); ++it)
        agents.append({QStringLiteral("c%1").arg(agents.size()), it.key()});

    QString target;
    if (options.isFile) {
        // Only the last path segment is kept, still encoded: `/a/b.ttl` gives `<b.ttl>`, which a
        // reader resolves against the document's own URL.
        const QString path = QUrl(resourceUrl).path(QUrl::FullyEncoded);
        target = QLatin1Char('<') + path.mid(path.lastIndexOf(QLatin1Char('/')) + 1) + QLatin1Char('>');
    } else {
        target = QStringLiteral("<./>");
    }

    QString text = QStringLiteral("@prefix : <#>.\n@prefix acl: <") + vocab::kAcl + QStringLiteral(">.\n");
    // A WebID without `#` has no namespace to declare, and its term never uses the prefix.
    for (const PrefixedAgent& agent : agents)
        if (agent.webId.contains(QLatin1Char('#')))
            text += QStringLiteral("@prefix ") + agent.prefix + QStringLiteral(": ") + iriRef(agent.namespaceIri())
                    + QStringLiteral(".\n");

    for (const AccessMode mode : kModeOrder) {
        QStringList holders;
        QStringList agentTerms;
        if (options.ownerAccess.contains(mode))
            agentTerms.append(agents.first().term());
        for (int i = 1; i < agents.size(); ++i)
            if (options.thirdPartyAccess.value(agents[i].webId).contains(mode))
                agentTerms.append(agents[i].term());
        if (!agentTerms.isEmpty())
            holders.append(QStringLiteral("acl:agent ") + agentTerms.join(QStringLiteral(", ")));
        QStringList groups;
        for (auto it = options.groupAccess.begin(); it != options.groupAccess.end(); ++it)
            if (it.value().contains(mode))
                groups.append(iriRef(it.key()));
        if (!groups.isEmpty())
            holders.append(QStringLiteral("acl:agentGroup ") + groups.join(QStringLiteral(", ")));
        QStringList classes;
        // foaf:Agent stands for everybody, logged in or not; acl:AuthenticatedAgent below covers
        // only those who are logged in.
        if (options.publicAccess.contains(mode))
            classes.append(iriRef(vocab::kFoaf + QStringLiteral("Agent")));
        if (options.authUserAccess.contains(mode))
            classes.append(QStringLiteral("acl:AuthenticatedAgent"));
        if (!classes.isEmpty())
            holders.append(QStringLiteral("acl:agentClass ") + classes.join(QStringLiteral(", ")));
        if (holders.isEmpty())
            continue;
        const QString name = modeName(mode);
        text += QStringLiteral("\n:") + name + QStringLiteral("\n    a acl:Authorization;\n    acl:accessTo ") + target
                + QStringLiteral(";\n");
        // For a container, acl:default passes the same authorisation on to resources inside it
        // that have no document of their own.
        if (!options.isFile)
            text += QStringLiteral("    acl:default ") + target + QStringLiteral(";\n");
        for (const QString& holder : holders)
            text += QStringLiteral("    ") + holder + QStringLiteral(";\n");
        // Must stay last: its full stop closes the statement that the semicolons above keep open.
        text += QStringLiteral("    acl:mode acl:") + name + QStringLiteral(".\n");
    }
    return text;
}

} // namespace tessary::pod
