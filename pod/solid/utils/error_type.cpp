/*
 * Gives the name of an error's type: a PodException supplies its own, other errors get the
 * demangled name of their dynamic type.
 */
#include "pod/solid/utils/error_type.h"

#include "pod/solid/utils/pod_exceptions.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace tessary::pod {

QString errorTypeName(const std::exception& error)
{
    if (const auto* podError = dynamic_cast<const PodException*>(&error))
        return QString::fromLatin1(podError->typeName());
    int status = 0;
    // The demangled text is allocated with malloc, so it must be released with free.
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(typeid(error).name(), nullptr, nullptr, &status),
                                                     &std::free);
    return QString::fromLatin1(status == 0 && name ? name.get() : typeid(error).name());
}

} // namespace tessary::pod
