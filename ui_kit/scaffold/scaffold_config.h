#pragma once

#include <QObject>
#include <QQmlComponent>
#include <QQmlListProperty>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

// The settings the embedding app gives the frame (SolidScaffold), one type per part of it.
namespace tessary::ui {

// One page: its title, Material icon, Markdown tip and the component that makes it.
class SolidMenuItem : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title MEMBER _title NOTIFY changed)
    Q_PROPERTY(QString icon MEMBER _icon NOTIFY changed)
    Q_PROPERTY(QString tooltip MEMBER _tooltip NOTIFY changed)
    Q_PROPERTY(QQmlComponent* child MEMBER _child NOTIFY changed)

public:
    using QObject::QObject;
    QString title() const { return _title; }
    QString icon() const { return _icon; }
    QString tooltip() const { return _tooltip; }

Q_SIGNALS:
    void changed();

private:
    QString _title;
    QString _icon;
    QString _tooltip;
    QQmlComponent* _child = nullptr;
};

// What the rail, the drawer and the bottom bar show of a page.
struct SolidNavTab {
    Q_GADGET
    QML_VALUE_TYPE(solidNavTab)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QString tooltip MEMBER tooltip)

public:
    QString title;
    QString icon;
    QString tooltip;

    static SolidNavTab fromMenuItem(const SolidMenuItem& item);
    // The tabs of a list of SolidMenuItem (other entries are left out).
    static QVariantList fromMenu(const QList<QObject*>& menu);
};

// A title-bar button of the app; pressing it emits pressed() (onPressed in QML).
class SolidAppBarAction : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString icon MEMBER _icon NOTIFY changed)
    Q_PROPERTY(QString label MEMBER _label NOTIFY changed)

public:
    using QObject::QObject;
    QString icon() const { return _icon; }
    QString label() const { return _label; }

Q_SIGNALS:
    void changed();
    void pressed();

private:
    QString _icon;
    QString _label;
};

// The version item: shown or not, and the change log it opens.
class SolidVersionConfig : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString changeLogUrl MEMBER _changeLogUrl NOTIFY changed)
    Q_PROPERTY(bool shown MEMBER _shown NOTIFY changed)

public:
    using QObject::QObject;

Q_SIGNALS:
    void changed();

private:
    QString _changeLogUrl;
    bool _shown = true;
};

// The title bar: its title, the app's actions and the version item.
class SolidAppBarConfig : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title MEMBER _title NOTIFY changed)
    Q_PROPERTY(QQmlListProperty<tessary::ui::SolidAppBarAction> actions READ actions NOTIFY changed)
    Q_PROPERTY(SolidVersionConfig* version READ version WRITE setVersion NOTIFY changed)

public:
    explicit SolidAppBarConfig(QObject* parent = nullptr);
    QString title() const { return _title; }
    QQmlListProperty<SolidAppBarAction> actions();
    const QList<SolidAppBarAction*>& actionList() const { return _actions; }
    SolidVersionConfig* version() const { return _version; }
    void setVersion(SolidVersionConfig* version);

Q_SIGNALS:
    void changed();

private:
    QString _title;
    QList<SolidAppBarAction*> _actions;
    SolidVersionConfig* _version;
};

// The pod server the status bar names: its address and the text shown (empty: the address as
// WebIdParts shows it).
class SolidServerInfo : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString serverUrl MEMBER _serverUrl NOTIFY changed)
    Q_PROPERTY(QString displayText MEMBER _displayText NOTIFY changed)

public:
    using QObject::QObject;
    QString serverUrl() const { return _serverUrl; }
    QString displayText() const { return _displayText; }
    // The text shown: the configured one, else the address for display.
    QString shownText() const { return textFor(_serverUrl, _displayText); }
    static QString textFor(const QString& serverUrl, const QString& displayText);
    // The server of a logged-in WebID: serverUri, shown as formatForDisplay of the WebID.
    static std::unique_ptr<SolidServerInfo> fromWebId(const QString& webId);

Q_SIGNALS:
    void changed();

private:
    QString _serverUrl;
    QString _displayText;
};

// The security-key item: whether a key is saved (true, false, or undefined while unknown), the
// key manager's title, and keyStatusChanged(saved) when the manager changed it.
class SolidSecurityKeyStatus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant isKeySaved READ isKeySaved WRITE setKeySaved NOTIFY changed)
    Q_PROPERTY(bool known READ known NOTIFY changed)
    Q_PROPERTY(bool saved READ saved NOTIFY changed)
    Q_PROPERTY(QString title MEMBER _title NOTIFY changed)

public:
    using QObject::QObject;
    QVariant isKeySaved() const { return _isKeySaved; }
    void setKeySaved(const QVariant& saved);
    bool known() const { return _isKeySaved.isValid() && !_isKeySaved.isNull(); }
    bool saved() const { return known() && _isKeySaved.toBool(); }
    QString title() const { return _title; }

Q_SIGNALS:
    void changed();
    void keyStatusChanged(bool saved);

private:
    QVariant _isKeySaved;
    QString _title;
};

// The status bar: the server and, when given, the security-key status.
class SolidStatusBarConfig : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SolidServerInfo* serverInfo READ serverInfo WRITE setServerInfo NOTIFY changed)
    Q_PROPERTY(SolidSecurityKeyStatus* securityKeyStatus MEMBER _securityKeyStatus NOTIFY changed)

public:
    explicit SolidStatusBarConfig(QObject* parent = nullptr);
    SolidServerInfo* serverInfo() const { return _serverInfo; }
    void setServerInfo(SolidServerInfo* info);

Q_SIGNALS:
    void changed();

private:
    SolidServerInfo* _serverInfo;
    SolidSecurityKeyStatus* _securityKeyStatus = nullptr;
};

// Whether the title bar has the theme button.
class SolidThemeToggleConfig : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool enabled MEMBER _enabled NOTIFY changed)

public:
    using QObject::QObject;

Q_SIGNALS:
    void changed();

private:
    bool _enabled = true;
};

// The about box: the app's name, its icon (a Material icon, drawn iconSize square), the legal
// line, the Markdown description and the address of further information.
class SolidAboutConfig : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString applicationName MEMBER _applicationName NOTIFY changed)
    Q_PROPERTY(QString icon MEMBER _icon NOTIFY changed)
    Q_PROPERTY(int iconSize MEMBER _iconSize NOTIFY changed)
    Q_PROPERTY(QString applicationLegalese MEMBER _applicationLegalese NOTIFY changed)
    Q_PROPERTY(QString description MEMBER _description NOTIFY changed)
    Q_PROPERTY(QString moreInfoUrl MEMBER _moreInfoUrl NOTIFY changed)

public:
    using QObject::QObject;

Q_SIGNALS:
    void changed();

private:
    QString _applicationName;
    QString _icon;
    int _iconSize = 64;
    QString _applicationLegalese;
    QString _description;
    QString _moreInfoUrl;
};

} // namespace tessary::ui
