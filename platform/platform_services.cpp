/*
 * Keeps one process-wide service map, built on first call, whatever the static initialisation
 * order.
 */
#include "platform/platform_services.h"

namespace tessary::platform {

std::map<std::string, std::shared_ptr<void>>& PlatformServices::registry()
{
    static std::map<std::string, std::shared_ptr<void>> services;
    return services;
}

} // namespace tessary::platform
