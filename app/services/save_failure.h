#pragma once

#include <QString>

#include <optional>

namespace tessary {

// Why a change is not known to be in the pod. The page that asked turns it into words.
struct SaveFailure {
    enum class Kind {
        unreachable, // no answer came back (pod down, connection broken): the change may be there or not
        refused, // an answer came, and it was not "stored"
        unread, // the stored accounts could not be loaded, so nothing is written over them
        closing, // the application went away meanwhile
    };
    Kind kind = Kind::refused;
    QString detail; // the technical account, shown only on asking for details
    QString pod; // the pod's host and port, when known

    friend bool operator==(const SaveFailure&, const SaveFailure&) = default;
};

// A save's answer: empty when the change is stored.
using SaveResult = std::optional<SaveFailure>;

} // namespace tessary
