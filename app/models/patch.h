#pragma once

#include <optional>

namespace tessary {

// A copyWith argument for an optional field: not engaged keeps the value, engaged with a value
// sets it, engaged without a value clears it. Plain std::optional<T> arguments only keep or set.
template <class T> using Patch = std::optional<std::optional<T>>;

template <class T> Patch<T> cleared()
{
    return Patch<T>(std::in_place, std::nullopt);
}

template <class T> void applyPatch(std::optional<T>& field, const Patch<T>& patch)
{
    if (patch)
        field = *patch;
}

} // namespace tessary
