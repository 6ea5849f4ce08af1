/*
 * Keeps the live sessions in one process-wide list: construction appends, destruction removes, and
 * the lookups answer with the newest one left.
 */
#include "pod/core/pod_session.h"

#include "pod/core/pod_exceptions.h"

#include <algorithm>
#include <vector>

namespace tessary::pod {
namespace {

// Sessions alive, oldest first. Only the program's thread makes and ends them.
std::vector<PodSession*> alive;

} // namespace

PodSession::PodSession(PodSessionSetup setup) : _setup(std::move(setup))
{
    alive.push_back(this);
}

PodSession::~PodSession()
{
    // Removal is by value, so sessions may end in any order: with A then B alive, ending A leaves
    // B in force.
    alive.erase(std::remove(alive.begin(), alive.end(), this), alive.end());
}

PodSession* PodSession::activeOrNull()
{
    return alive.empty() ? nullptr : alive.back();
}

PodSession& PodSession::active()
{
    if (PodSession* session = activeOrNull())
        return *session;
    throw NotLoggedInException(QStringLiteral("User is not logged in"));
}

std::optional<QString> PodSession::webId() const
{
    if (!_setup.webId)
        return std::nullopt;
    // An unset source and an empty WebID both come back as nothing.
    std::optional<QString> id = _setup.webId();
    if (id && id->isEmpty())
        return std::nullopt;
    return id;
}

QString PodSession::appDirName() const
{
    return _setup.appDirName;
}

} // namespace tessary::pod
