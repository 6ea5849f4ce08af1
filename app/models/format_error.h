#pragma once

#include <stdexcept>
#include <string>

namespace tessary {

// A portfolio text or record that does not follow the JSON form; what() names the problem.
class FormatError : public std::runtime_error {
public:
    explicit FormatError(const std::string& message) : std::runtime_error(message) { }
};

} // namespace tessary
