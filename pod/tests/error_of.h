#pragma once

#include <exception>
#include <functional>
#include <string>

namespace tessary::pod::testing {

// The text of what `action` throws, or "(no error)".
inline std::string errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

} // namespace tessary::pod::testing
