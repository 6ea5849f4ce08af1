#pragma once

#include <QCoroTask>
#include <QString>

namespace tessary::pod {

// The root of the WebID's storage (ending in "/"): the one its profile names; else the nearest
// container above the WebID that says it is a storage (`Link: <…pim/space#Storage>; rel="type"`);
// else the first-segment guess. Asks the server only when the profile names none.
QCoro::Task<QString> discoverStorageRoot(QString webId, QString profileTurtle);

} // namespace tessary::pod
