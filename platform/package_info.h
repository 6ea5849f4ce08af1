#pragma once

#include <QString>

namespace tessary::platform {

// What the running program says about itself.
struct PackageInfo {
    static constexpr const char* serviceName = "packageInfo";

    QString appName; // "tessary"
    QString version; // "0.1.0"
    QString buildNumber; // increases with every build of a version; may be empty
};

} // namespace tessary::platform
