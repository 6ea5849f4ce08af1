#pragma once

#include <QUrl>

#include <memory>

namespace tessary::platform {

// Opens an address in the user's browser. Tests register a login agent in its place.
class UrlLauncher {
public:
    static constexpr const char* serviceName = "urlLauncher";
    virtual ~UrlLauncher() = default;

    // False when no browser could be started.
    virtual bool openUrl(const QUrl& url) = 0;
};

// The desktop's default browser through xdg-open.
std::shared_ptr<UrlLauncher> makeSystemUrlLauncher();

} // namespace tessary::platform
