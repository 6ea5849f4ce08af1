#pragma once

#include <QCoroTask>
#include <QString>

namespace tessary::pod {

// Encrypts a resource where it stands with its own individual key; a resource without a key stays
// plaintext, one that is already encrypted is left alone (both logged).
QCoro::Task<void> encryptFileInPlace(QString url);

} // namespace tessary::pod
