#pragma once

#include <QByteArray>

namespace tessary::crypto {

QByteArray sha224(const QByteArray& data);
QByteArray sha256(const QByteArray& data);
QByteArray hmacSha256(const QByteArray& key, const QByteArray& data);

} // namespace tessary::crypto
