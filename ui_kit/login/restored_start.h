#pragma once

#include <QCoroTask>
#include <QStringList>

#include <optional>

// The start of a restored login to a pod found set up before: what the first screen needs is asked
// for at once, and the folder-structure check waits until that screen shows.
namespace tessary::ui {

// Opens the start's shared reads and asks at once for the key files and `firstReads` (paths below
// the app folder; a folder's ends with "/"). Answers whether both key files are there: false when
// one is missing, nothing when the pod did not answer for them.
QCoro::Task<std::optional<bool>> beginRestoredStart(QStringList firstReads);

// The structure check left for after the first screen, if the start left one; it ends the start's
// shared reads. A pod found incomplete ends the login, as a start that checked first does.
QCoro::Task<void> finishRestoredStart();

} // namespace tessary::ui
