#pragma once

#include <optional>
#include <string>

namespace tessary {

struct NodeJsonTimes {
    double parseMs = 0;
    double stringifyMs = 0;
};

// Node's JSON.parse and JSON.stringify of the same text, best of `runs`; absent without Node.
std::optional<NodeJsonTimes> nodeJsonTimes(const std::string& text, int runs);

} // namespace tessary
