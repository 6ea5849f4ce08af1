/*
 * Builds the Turtle text of access-control documents. genAclTurtle turns "holder has modes" into
 * "mode has holders", one subject per mode, and hands the result to tripleMapToTurtle.
 * defaultAclTurtle picks the options from the resource's URL and goes through genAclTurtle, while
 * ownerOnlyAcpTurtle fills a fixed template. Targets are written relative to the document, so the
 * text suits the place it is stored in.
 */
#include "pod/format/acl_documents.h"

#include "pod/address/pod_paths.h"
#include "pod/format/turtle_writer.h"
#include "pod/format/vocabularies.h"

#include <stdexcept>
#include <vector>

namespace tessary::pod {
namespace {

struct ModeName {
    AccessMode mode;
    const char* name;
};
// The order the authorisations are written in.
constexpr ModeName kModes[] = {{AccessMode::read, "Read"}, {AccessMode::write, "Write"},
    {AccessMode::control, "Control"}, {AccessMode::append, "Append"}};

QString withoutFragment(const QString& iri)
{
    const qsizetype hash = iri.indexOf(QLatin1Char('#'));
    return hash < 0 ? iri : iri.left(hash);
}

QString lastSegment(const QString& url)
{
    QString trimmed = url;
    // Trailing slashes go first, so "a/b/" gives "b" and not an empty name. Without a slash
    // lastIndexOf is -1 and the whole text is returned.
    while (trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

QString genAclTurtle(const QString& resourceUrl, const AclOptions& options)
{
    const QString owner = options.externalWebId.isEmpty() ? currentWebId() : options.externalWebId;
    const QString target = options.isFile ? lastSegment(resourceUrl) : QStringLiteral("./");
    const QString acl = vocab::kAcl;

    TurtlePrefixes prefixes{{QString(), QStringLiteral("#")}, {QStringLiteral("acl"), acl},
        {QStringLiteral("c0"), withoutFragment(owner) + QLatin1Char('#')}};
    for (qsizetype i = 0; i < options.thirdPartyAccess.size(); ++i)
        prefixes.emplace_back(
            QStringLiteral("c%1").arg(i + 1), withoutFragment(options.thirdPartyAccess[i].first) + QLatin1Char('#'));

    std::vector<TurtleSubject> authorisations;
    // Each pass collects everyone who holds one mode, so a holder of three modes appears in three
    // authorisations.
    for (const ModeName& mode : kModes) {
        QList<TurtleTerm> agents;
        if (options.ownerAccess.count(mode.mode))
            agents.append(TurtleTerm::iri(owner));
        for (const auto& [webId, modes] : options.thirdPartyAccess)
            if (modes.count(mode.mode))
                agents.append(TurtleTerm::iri(webId));
        QList<TurtleTerm> groups;
        for (const auto& [group, modes] : options.groupAccess)
            if (modes.count(mode.mode))
                groups.append(TurtleTerm::iri(group));
        // foaf:Agent stands for everybody, logged in or not; acl:AuthenticatedAgent for anybody
        // who is logged in.
        QList<TurtleTerm> classes;
        if (options.publicAccess.count(mode.mode))
            classes.append(TurtleTerm::iri(vocab::kFoaf + QStringLiteral("Agent")));
        if (options.authUserAccess.count(mode.mode))
            classes.append(TurtleTerm::iri(acl + QStringLiteral("AuthenticatedAgent")));
        // With the default options nobody holds Append, so no "#Append" subject is written.
        if (agents.isEmpty() && groups.isEmpty() && classes.isEmpty())
            continue;

        TurtleSubject authorisation{QStringLiteral("#") + QLatin1String(mode.name), {}};
        authorisation.add(vocab::kRdfType, TurtleTerm::iri(acl + QStringLiteral("Authorization")))
            .add(acl + QStringLiteral("accessTo"), TurtleTerm::iri(target));
        // acl:default passes the rule on to the folder's contents that have no document of their
        // own. A file has no contents, so it gets none.
        if (!options.isFile)
            authorisation.add(acl + QStringLiteral("default"), TurtleTerm::iri(target));
        if (!agents.isEmpty())
            authorisation.add(acl + QStringLiteral("agent"), agents);
        if (!groups.isEmpty())
            authorisation.add(acl + QStringLiteral("agentGroup"), groups);
        if (!classes.isEmpty())
            authorisation.add(acl + QStringLiteral("agentClass"), classes);
        authorisation.add(acl + QStringLiteral("mode"), TurtleTerm::iri(acl + QLatin1String(mode.name)));
        authorisations.push_back(std::move(authorisation));
    }
    return tripleMapToTurtle(authorisations, prefixes);
}

QString defaultAclTurtle(const QString& aclUrl, const std::optional<QString>& ownerWebId)
{
    if (!aclUrl.endsWith(QLatin1String(".acl")))
        throw std::invalid_argument("not an access-control resource: " + aclUrl.toStdString());
    // Relies on the check above, since ".acl" is four characters: "x/shared/.acl" becomes
    // "x/shared/".
    const QString resource = aclUrl.chopped(4);
    AclOptions options;
    // An empty owner makes genAclTurtle fall back to the logged-in user.
    options.externalWebId = ownerWebId.value_or(QString());
    const QString name = lastSegment(aclUrl);
    if (name == QLatin1String("public-key.ttl.acl")) {
        options.publicAccess = {AccessMode::read};
    } else if (name == QLatin1String("permissions-log.ttl.acl")) {
        options.publicAccess = {AccessMode::append};
    } else {
        // A folder's document is named just ".acl", so it matches neither file name above and
        // lands here.
        options.isFile = false;
        // The whole path is searched, so folders nested below these two match as well, and
        // notifications wins when both names occur.
        if (aclUrl.contains(QLatin1String("/notifications/")))
            options.publicAccess = {AccessMode::append};
        else if (aclUrl.contains(QLatin1String("/shared/")))
            // Append, not Write: a granting client adds its entries with a PATCH, and nobody but
            // the user may overwrite or delete the user's shared keys.
            options.publicAccess = {AccessMode::read, AccessMode::append};
    }
    return genAclTurtle(resource, options);
}

QString ownerOnlyAcpTurtle(const QString& ownerWebId)
{
    // Both control properties point at the same node: accessControl covers the folder itself,
    // memberAccessControl what lies below it.
    return QStringLiteral("@prefix acl: <http://www.w3.org/ns/auth/acl#>.\n"
                          "@prefix acp: <http://www.w3.org/ns/solid/acp#>.\n"
                          "<#owner> a acp:AccessControlResource; acp:resource <./>;\n"
                          "  acp:accessControl <#ownerAccess>; acp:memberAccessControl <#ownerAccess>.\n"
                          "<#ownerAccess> a acp:AccessControl; acp:apply [ a acp:Policy;\n"
                          "  acp:allow acl:Read, acl:Write, acl:Control;\n"
                          "  acp:anyOf [ a acp:Matcher; acp:agent <%1> ] ].\n")
        .arg(ownerWebId);
}

} // namespace tessary::pod
