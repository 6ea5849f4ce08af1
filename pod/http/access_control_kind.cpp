/*
 * Finds out which kind of access rules a pod server uses, by sending a HEAD request and reading
 * the "acl" link in the answer. The kind found is kept per origin in the active session, so later
 * questions about the same server need no request. requireWebAccessControl builds on this to stop
 * sharing where it is not supported.
 */
#include "pod/http/access_control_kind.h"

#include "pod/core/pod_session.h"
#include "pod/format/link_header.h"
#include "pod/http/pod_http_client.h"

#include <QHash>

#include <stdexcept>

namespace tessary::pod {
namespace {

struct KnownAccessControl {
    QHash<QString, AccessControlKind> byOrigin;
};

QString originOf(const QString& url)
{
    return QUrl(url).adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

// Made outside the coroutine: g++ 12 mishandles braced initialisers inside them.
PodRequest headOf(const QString& url)
{
    return PodRequest{"HEAD", QUrl(url), {{"Accept", "text/turtle"}}, {}, {}};
}

} // namespace

AccessControlKind accessControlKindOfRules(const QString& rulesUrl)
{
    // Only the ending decides; an address with any other ending counts as Web Access Control.
    return rulesUrl.endsWith(QLatin1String(".acr")) ? AccessControlKind::accessControlPolicies
                                                    : AccessControlKind::webAccessControl;
}

QCoro::Task<AccessControlKind> accessControlKindOf(QString url)
{
    const QString origin = originOf(url);
    {
        // The block ends the reference into the session's table before the wait below, during
        // which the session may change. The table is looked up again for the insert.
        const auto& known = PodSession::active().part<KnownAccessControl>().byOrigin;
        if (const auto found = known.constFind(origin); found != known.cend())
            co_return *found;
    }
    PodRequest head = headOf(url);
    const PodResponse answer = co_await PodHttpClient::instance().send(std::move(head));
    QList<QByteArray> links;
    // A server may spread its links over several Link headers, so all are gathered before parsing.
    for (const auto& [name, value] : answer.headers)
        if (name.compare("link", Qt::CaseInsensitive) == 0)
            links.append(value);
    const QString rules = linkTarget(parseLinkHeaders(links), QStringLiteral("acl"), url);
    // Not stored: this answer speaks for one address only, and another on the same server may
    // still name its rules.
    if (rules.isEmpty())
        co_return AccessControlKind::webAccessControl;
    const AccessControlKind kind = accessControlKindOfRules(rules);
    PodSession::active().part<KnownAccessControl>().byOrigin.insert(origin, kind);
    co_return kind;
}

QCoro::Task<void> requireWebAccessControl(QString url)
{
    // A HEAD request that fails throws from here, so callers can also meet connection errors.
    const AccessControlKind kind = co_await accessControlKindOf(url);
    if (kind == AccessControlKind::accessControlPolicies)
        throw std::runtime_error("This pod server controls access with Access Control Policies, not Web Access "
                                 "Control documents: sharing is not supported on it.");
}

} // namespace tessary::pod
