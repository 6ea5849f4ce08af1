/*
 * Chooses the picture and icon for the login page. resolveAssetWithFallback tries the configured
 * name, then its png or jpg twin, then returns the kit's default without testing it. The existence
 * test is passed in, and assetExists is the one used when the caller gives none.
 */
#include "ui_kit/login/login_assets.h"

#include <QFile>
#include <QUrl>

namespace tessary::ui {

QString SolidLoginAssetHelper::defaultPicture()
{
    return QStringLiteral("qrc:/Tessary/UiKit/login/assets/default_picture.svg");
}

QString SolidLoginAssetHelper::defaultIcon()
{
    return QStringLiteral("qrc:/Tessary/UiKit/login/assets/default_icon.svg");
}

bool SolidLoginAssetHelper::assetExists(const QString& asset)
{
    if (asset.isEmpty())
        return false;
    // QFile reads resources as ":/a.svg", so "qrc:/a.svg" is rewritten to that form; plain paths
    // go through unchanged.
    QString path = asset;
    const QUrl url(asset);
    if (url.scheme() == QLatin1String("qrc"))
        path = QLatin1Char(':') + url.path();
    else if (url.isLocalFile())
        path = url.toLocalFile();
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}

QString SolidLoginAssetHelper::resolveAssetWithFallback(
    const QString& configured, const QString& kitDefault, const Exists& exists)
{
    if (exists(configured))
        return configured;
    const qsizetype dot = configured.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = configured.lastIndexOf(QLatin1Char('/'));
    // The dot must belong to the file name and have something before it: "a.b/logo" (dot 1, slash
    // 3) and ".png" (dot 0, slash -1) are left alone.
    if (dot > slash + 1) {
        const QString extension = configured.mid(dot + 1);
        QString other;
        if (extension.compare(QLatin1String("png"), Qt::CaseInsensitive) == 0)
            other = QStringLiteral("jpg");
        else if (extension.compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0)
            other = QStringLiteral("png");
        if (!other.isEmpty()) {
            // Capitals are kept for file systems that tell case apart: "logo.PNG" looks for
            // "logo.JPG".
            if (extension == extension.toUpper())
                other = other.toUpper();
            const QString sibling = configured.left(dot + 1) + other;
            if (exists(sibling))
                return sibling;
        }
    }
    return kitDefault;
}

} // namespace tessary::ui
