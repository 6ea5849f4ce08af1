/*
 * Joins type name and message into what(), keeping both apart for callers; the name's pointer is
 * not copied.
 */
#include "pod/core/pod_exceptions.h"

namespace tessary::pod {

PodException::PodException(const char* typeName, const QString& message)
        : std::runtime_error((QString::fromLatin1(typeName) + QStringLiteral(": ") + message).toStdString()),
          _typeName(typeName), _message(message)
{
}

} // namespace tessary::pod
