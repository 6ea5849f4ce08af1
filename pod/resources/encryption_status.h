#pragma once

#include "pod/format/resource_types.h"

#include <QCoroTask>
#include <QString>

namespace tessary::pod {

// Probes the resource and, for an existing Turtle resource, reads it to see whether it is
// encrypted. Read problems answer `unknown` (logged); only a missing login raises
// (NotLoggedInException).
QCoro::Task<EncryptionStatus> getFileEncryptionStatus(QString path, PathType pathType);
QCoro::Task<bool> isFileEncrypted(QString path, PathType pathType = PathType::relativeToData);

} // namespace tessary::pod
