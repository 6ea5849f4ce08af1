#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tessary::ui {

// The about box's texts from the app's settings and the program's package information.
class SolidAboutModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString legal READ legal WRITE setLegal NOTIFY changed)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY changed)
    Q_PROPERTY(QString moreInfoUrl READ moreInfoUrl WRITE setMoreInfoUrl NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(QString versionText READ versionText NOTIFY changed)
    Q_PROPERTY(QString legalText READ legalText NOTIFY changed)
    Q_PROPERTY(QString descriptionMarkdown READ descriptionMarkdown NOTIFY changed)
    Q_PROPERTY(QString buttonTip READ buttonTip NOTIFY changed)
    Q_PROPERTY(QString moreInfoTip READ moreInfoTip CONSTANT)
    Q_PROPERTY(QString feedbackTip READ feedbackTip CONSTANT)

public:
    explicit SolidAboutModel(QObject* parent = nullptr);

    QString name() const { return _name; }
    void setName(const QString& name);
    QString legal() const { return _legal; }
    void setLegal(const QString& legal);
    QString description() const { return _description; }
    void setDescription(const QString& description);
    QString moreInfoUrl() const { return _moreInfoUrl; }
    void setMoreInfoUrl(const QString& url);

    // The configured name, else the program's, else "Application".
    QString displayName() const;
    // fullVersion() of the program's, else "1.0.0".
    QString versionText() const;
    QString legalText() const;
    QString descriptionMarkdown() const;
    QString buttonTip() const;
    static QString moreInfoTip();
    static QString feedbackTip();

    Q_INVOKABLE void openMoreInfo() const;
    Q_INVOKABLE void openLink(const QString& url) const;

    // The program's version and build number (empty when there is no package information).
    static QString programVersion();
    static QString programBuild();
    // The one version string the program shows: version + "+" + build (no "+" without a build).
    static QString fullVersion(const QString& version, const QString& build);

Q_SIGNALS:
    void changed();

private:
    QString _name;
    QString _legal;
    QString _description;
    QString _moreInfoUrl;
};

// Every line's leading white space removed and the whole trimmed, so Markdown takes no indented
// line for code.
QString stripLineIndent(const QString& text);

} // namespace tessary::ui
