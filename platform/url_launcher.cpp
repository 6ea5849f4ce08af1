#include "platform/url_launcher.h"

#include <QProcess>

namespace tessary::platform {
namespace {

class SystemUrlLauncher : public UrlLauncher {
public:
    bool openUrl(const QUrl& url) override
    {
        // The address goes as one argument, never through a shell.
        return QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
    }
};

} // namespace

std::shared_ptr<UrlLauncher> makeSystemUrlLauncher()
{
    return std::make_shared<SystemUrlLauncher>();
}

} // namespace tessary::platform
