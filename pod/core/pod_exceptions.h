#pragma once

#include <QString>

#include <stdexcept>

namespace tessary::pod {

// The pod library's typed errors. what() is the text form "TypeName: message"; failures without a
// type of their own are std::runtime_error carrying just the message.
class PodException : public std::runtime_error {
public:
    const char* typeName() const noexcept { return _typeName; }
    const QString& message() const noexcept { return _message; }

protected:
    PodException(const char* typeName, const QString& message);

private:
    const char* _typeName;
    QString _message;
};

#define TESSARY_POD_EXCEPTION(Name)                                                                                    \
    class Name : public PodException {                                                                                 \
    public:                                                                                                            \
        explicit Name(const QString& message) : PodException(#Name, message) { }                                       \
    };

TESSARY_POD_EXCEPTION(NotLoggedInException)
TESSARY_POD_EXCEPTION(AccessForbiddenException)
TESSARY_POD_EXCEPTION(ResourceNotExistException)
TESSARY_POD_EXCEPTION(AccessFailedException)
TESSARY_POD_EXCEPTION(ResourceNotDecryptableException)
// A resource the app holds a key for whose stored document cannot be read (torn, empty, garbage)...
TESSARY_POD_EXCEPTION(ResourceDamagedException)
// ... or reads as plain Turtle: written unencrypted by somebody else, never the app's own data.
TESSARY_POD_EXCEPTION(ResourceNotEncryptedException)
TESSARY_POD_EXCEPTION(SecurityKeyVerificationException)
TESSARY_POD_EXCEPTION(AppEncryptionNotSetupException)

#undef TESSARY_POD_EXCEPTION

} // namespace tessary::pod
