#pragma once

#include <QByteArray>

namespace tessary::crypto {

// Bytes from the operating system's secure random source; throws std::runtime_error if it fails.
QByteArray randomBytes(int count);

} // namespace tessary::crypto
