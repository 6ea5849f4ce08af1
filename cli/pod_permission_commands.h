#pragma once

#include <QStringList>

namespace tessary::cli {

// pod rm NAME: deletes a resource of the data folder (or a URL) after revoking what was shared of it.
int podRemoveCommand(const QStringList& args);
// pod permissions NAME: who holds which modes on it, as JSON.
int podPermissionsCommand(const QStringList& args);

} // namespace tessary::cli
