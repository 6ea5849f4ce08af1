#pragma once

#include <QString>

#include <exception>

namespace tessary::cli {

// The app folder every pod command works in.
inline constexpr const char* kAppFolder = "tessary";

// Restores the saved login (from the keyring) for a pod command, on the facts kept with it while
// they are fresh; throws NotLoggedInException when there is no login to restore. True when it
// started on kept facts.
bool restorePodLogin();
// After a command failed with `error` on a login restored from kept facts: its facts learned afresh;
// true when they had changed (a moved storage, another provider key or clock), so the command may
// run again. A server out of reach says nothing about them: false at once.
bool relearnPodLogin(const std::exception& error);

// Runs a command body, turning any error into "error: " + its text form and exit 1.
template <class F> int runPodCommand(F&& body);

} // namespace tessary::cli

#include "cli/cli_command.h"

#include <exception>

namespace tessary::cli {

template <class F> int runPodCommand(F&& body)
{
    try {
        const bool fromKeptFacts = restorePodLogin();
        try {
            return body();
        } catch (const std::exception& error) {
            // Only a refusal that the facts explain is worth a second run; any other stands.
            if (!fromKeptFacts || !relearnPodLogin(error))
                throw;
        }
        return body();
    } catch (const std::exception& error) {
        return fail(errorText(error));
    }
}

} // namespace tessary::cli
