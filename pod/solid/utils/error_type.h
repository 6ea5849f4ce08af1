#pragma once

#include <QString>

#include <exception>

namespace tessary::pod {

// The readable type name of an error, for log lines that must not carry the error's values.
QString errorTypeName(const std::exception& error);

} // namespace tessary::pod
