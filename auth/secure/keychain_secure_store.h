#pragma once

#include "platform/secure_store.h"

#include <memory>

namespace tessary::auth {

// The desktop keychain through QtKeychain (the Secret Service on Linux). Items live under the
// keychain service "tessary"; a namespace becomes the service "tessary/<name>".
std::shared_ptr<platform::SecureStore> makeKeychainSecureStore();

} // namespace tessary::auth
