#pragma once

#include <QString>

namespace tessary::cli {

// The app folder every pod command works in.
inline constexpr const char* kAppFolder = "tessary";

// Restores the saved login (from the keyring) for a pod command; throws NotLoggedInException when
// there is no login to restore.
void restorePodLogin();

// Runs a command body, turning any error into "error: " + its text form and exit 1.
template <class F> int runPodCommand(F&& body);

} // namespace tessary::cli

#include "cli/cli_command.h"

#include <exception>

namespace tessary::cli {

template <class F> int runPodCommand(F&& body)
{
    try {
        restorePodLogin();
        return body();
    } catch (const std::exception& error) {
        return fail(errorText(error));
    }
}

} // namespace tessary::cli
