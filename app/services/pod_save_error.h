#pragma once

#include "app/services/save_failure.h"

#include <stdexcept>

namespace tessary {

// A change that could not be saved to the pod, raised by the commands for the page that asked.
// what() is the technical detail; the words for the user come from the failure's kind.
class PodSaveError : public std::runtime_error {
public:
    explicit PodSaveError(SaveFailure failure)
            : std::runtime_error(failure.detail.toStdString()), _failure(std::move(failure))
    {
    }

    const SaveFailure& failure() const noexcept { return _failure; }

private:
    SaveFailure _failure;
};

} // namespace tessary
