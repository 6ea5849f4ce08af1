#pragma once

#include "platform/secure_store.h"

#include <chrono>
#include <memory>

namespace tessary::auth {

// How long one keychain operation may take. A locked keyring holds its answer back behind an
// unlock prompt (that may never be shown); past this the operation fails as "locked".
inline constexpr std::chrono::milliseconds kKeychainAnswerLimit{5000};

// The desktop keychain through QtKeychain (the Secret Service on Linux). Items live under the
// keychain service "tessary"; a namespace becomes the service "tessary/<name>". While an operation
// that ran out of time is still unanswered, later ones fail at once with the same "locked" error.
std::shared_ptr<platform::SecureStore> makeKeychainSecureStore(
    std::chrono::milliseconds answerLimit = kKeychainAnswerLimit);

} // namespace tessary::auth
