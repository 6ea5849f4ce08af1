/*
 * Supplies the texts and links of the about box, with fallbacks where the app has configured
 * nothing. Version and build come from the registered package info, the name and version otherwise
 * from QCoreApplication. Markdown texts pass through stripLineIndent before they are shown, and
 * both link methods go through launch.
 */
#include "ui_kit/scaffold/solid_about.h"

#include "platform/package_info.h"
#include "platform/platform_services.h"
#include "platform/url_launcher.h"

#include <QCoreApplication>
#include <QDate>
#include <QDebug>
#include <QStringList>
#include <QUrl>

namespace tessary::ui {

namespace {

// An empty or invalid address is ignored silently. A missing launcher or a refused launch is
// logged, and the caller is not told.
void launch(const QString& address)
{
    const QUrl url(address);
    if (address.isEmpty() || !url.isValid())
        return;
    if (!platform::PlatformServices::has<platform::UrlLauncher>()
        || !platform::PlatformServices::get<platform::UrlLauncher>()->openUrl(url))
        qWarning().noquote() << "Cannot launch URL:" << url.toString();
}

} // namespace

// Markdown reads a line indented by four spaces as a code block, so indented source text has to be
// stripped first. All leading whitespace goes, nested indentation included, while blank lines
// between paragraphs stay. For example "\n    **A**\n\n    B" becomes "**A**\n\nB".
QString stripLineIndent(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        qsizetype start = 0;
        while (start < line.size() && line.at(start).isSpace())
            ++start;
        line.remove(0, start);
    }
    return lines.join(QLatin1Char('\n')).trimmed();
}

SolidAboutModel::SolidAboutModel(QObject* parent) : QObject(parent) { }

// As in the other setters, an equal value returns early, so changed() is emitted only for a real
// change and bindings are not evaluated again for nothing.
void SolidAboutModel::setName(const QString& name)
{
    if (name == _name)
        return;
    _name = name;
    Q_EMIT changed();
}

void SolidAboutModel::setLegal(const QString& legal)
{
    if (legal == _legal)
        return;
    _legal = legal;
    Q_EMIT changed();
}

void SolidAboutModel::setDescription(const QString& description)
{
    if (description == _description)
        return;
    _description = description;
    Q_EMIT changed();
}

void SolidAboutModel::setMoreInfoUrl(const QString& url)
{
    if (url == _moreInfoUrl)
        return;
    _moreInfoUrl = url;
    Q_EMIT changed();
}

// Without registered package info this logs a warning on each call and falls back to the version
// set on the application, which may be empty.
QString SolidAboutModel::programVersion()
{
    if (platform::PlatformServices::has<platform::PackageInfo>())
        return platform::PlatformServices::get<platform::PackageInfo>()->version;
    qWarning().noquote() << "Error loading package info: no package information registered";
    return QCoreApplication::applicationVersion();
}

// Gives an empty text when there is no package info, which makes fullVersion leave out the "+"
// part.
QString SolidAboutModel::programBuild()
{
    if (platform::PlatformServices::has<platform::PackageInfo>())
        return platform::PlatformServices::get<platform::PackageInfo>()->buildNumber;
    return QString();
}

QString SolidAboutModel::displayName() const
{
    if (!_name.isEmpty())
        return _name;
    const QString program = QCoreApplication::applicationName();
    return program.isEmpty() ? QStringLiteral("Application") : program;
}

// Version "1.2.0" with build "7" gives "1.2.0+7". With an empty version the text is "1.0.0" and
// the build is not looked up.
QString SolidAboutModel::versionText() const
{
    const QString version = programVersion();
    return version.isEmpty() ? QStringLiteral("1.0.0") : fullVersion(version, programBuild());
}

QString SolidAboutModel::fullVersion(const QString& version, const QString& build)
{
    return build.isEmpty() ? version : version + QLatin1Char('+') + build;
}

// A configured text is returned unchanged. Otherwise the line is made on each call from the
// current year and displayName(), so it follows both.
QString SolidAboutModel::legalText() const
{
    if (!_legal.isEmpty())
        return _legal;
    return QStringLiteral("© ") + QString::number(QDate::currentDate().year()) + QLatin1Char(' ') + displayName()
        + QStringLiteral("\n\n");
}

QString SolidAboutModel::descriptionMarkdown() const
{
    return stripLineIndent(_description);
}

// The name is inserted before the indent is stripped, so the whole tip is cleaned in one pass and
// the outer blank lines are trimmed.
QString SolidAboutModel::buttonTip() const
{
    return stripLineIndent(QStringLiteral("\n    **About ") + displayName()
        + QStringLiteral("**\n\n    Click here to view details about this application including "
                         "version,\n    copyright, and licensing information.\n\n    "));
}

QString SolidAboutModel::moreInfoTip()
{
    return stripLineIndent(QStringLiteral(
        "\n          **More Information**\n\n          Open webpage in your browser for documentation and setup\n"
        "          instructions.\n\n          "));
}

QString SolidAboutModel::feedbackTip()
{
    return stripLineIndent(QStringLiteral(
        "\n      **Feedback**\n\n      Feedback is not yet wired up for this application.\n      A future release will "
        "let you share feedback from here.\n\n      "));
}

void SolidAboutModel::openMoreInfo() const
{
    launch(_moreInfoUrl);
}

void SolidAboutModel::openLink(const QString& url) const
{
    launch(url);
}

} // namespace tessary::ui
