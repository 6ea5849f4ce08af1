#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tessary::pod {

// Where a user's pod lives is a fact of their profile or their server, not of the WebID's shape:
// these hold what was found, for the session in force (the login's WebID, once resolved).
void rememberStorageRoot(const QString& webId, const QString& root);
std::optional<QString> rememberedStorageRoot(const QString& webId);
// The WebID whose remembered storage holds `url`, if any.
std::optional<QString> ownerOfRememberedStorage(const QString& url);
void forgetStorageRoots();

// The `pim:storage` the WebID's profile names (ending in "/"): one on the WebID's own origin
// first, else the first named; nothing when the profile names none.
std::optional<QString> storageFromProfile(const QString& profileTurtle, const QString& webId);

// The containers from the WebID's folder up to its origin's root, nearest first.
QStringList containersAboveWebId(const QString& webId);

} // namespace tessary::pod
