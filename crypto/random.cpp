/*
 * Fills a new byte array from OpenSSL's random generator and throws instead of returning
 * uninitialised bytes; a count of 0 gives an empty array.
 */
#include "crypto/random.h"

#include <openssl/rand.h>

#include <stdexcept>

namespace tessary::crypto {

QByteArray randomBytes(int count)
{
    QByteArray out(count, Qt::Uninitialized);
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), count) != 1)
        throw std::runtime_error("secure random source failed");
    return out;
}

} // namespace tessary::crypto
