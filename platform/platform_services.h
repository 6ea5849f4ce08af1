#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace tessary::platform {

// Services the libraries need from the machine (preferences, secure store, URL launcher, dialogs…),
// looked up by name. The desktop host registers the real ones, the CLI its own, tests their doubles.
// Each interface names itself with `static constexpr const char* serviceName`.
class PlatformServices {
public:
    template <class T> static void provide(std::shared_ptr<T> service)
    {
        registry()[T::serviceName] = std::move(service);
    }

    template <class T> static std::shared_ptr<T> get()
    {
        auto it = registry().find(T::serviceName);
        if (it == registry().end() || !it->second)
            throw std::logic_error(std::string("platform service not registered: ") + T::serviceName);
        return std::static_pointer_cast<T>(it->second);
    }

    template <class T> static bool has()
    {
        auto it = registry().find(T::serviceName);
        return it != registry().end() && it->second;
    }

    template <class T> static void remove() { registry().erase(T::serviceName); }

private:
    static std::map<std::string, std::shared_ptr<void>>& registry();
};

} // namespace tessary::platform
