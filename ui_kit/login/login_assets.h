#pragma once

#include <QString>

#include <functional>

namespace tessary::ui {

// Which picture and icon the login page shows when the app's own are missing.
class SolidLoginAssetHelper {
public:
    using Exists = std::function<bool(const QString&)>;

    // The kit's own login picture and icon.
    static QString defaultPicture();
    static QString defaultIcon();

    // True when the asset loads: a resource ("qrc:/…" or ":/…") or a local file ("file:…" or a path).
    static bool assetExists(const QString& asset);

    // The configured asset when it exists; else the same name with the other of "png" and "jpg"
    // (whatever their case); else `kitDefault`.
    static QString resolveAssetWithFallback(
        const QString& configured, const QString& kitDefault, const Exists& exists = assetExists);
};

} // namespace tessary::ui
