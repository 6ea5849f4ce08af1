#pragma once

#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <string>

namespace tessary {

struct NodeJsonTimes {
    double parseMs = 0;
    double stringifyMs = 0;
};

// Node's JSON.parse and JSON.stringify of one text, a round at a time, so that a benchmark can take
// its own runs in turns with Node's. The text is read once, when Node starts.
class NodeJson {
public:
    // Absent without Node.
    static std::unique_ptr<NodeJson> start(const std::string& text);
    ~NodeJson();

    // One round's times; absent when Node stopped answering.
    std::optional<NodeJsonTimes> round();

    // The best of every round taken so far.
    NodeJsonTimes best() const { return _best; }

private:
    NodeJson() = default;

    QTemporaryDir _dir;
    QProcess _node;
    NodeJsonTimes _best{1e300, 1e300};
};

} // namespace tessary
