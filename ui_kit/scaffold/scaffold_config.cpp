/*
 * Implements the settings objects that QML fills in for the frame. Setters and list edits emit
 * changed() so that bindings read the values again. The title bar and the status bar each create a
 * default sub-object in their constructor, and their setters ignore null, so readers need not
 * handle an unset one.
 */
#include "ui_kit/scaffold/scaffold_config.h"

#include "ui_kit/login_services/web_id_parts.h"

namespace tessary::ui {

SolidNavTab SolidNavTab::fromMenuItem(const SolidMenuItem& item)
{
    return SolidNavTab{item.title(), item.icon(), item.tooltip()};
}

// The tabs are copies of the texts, so a later change to a menu item does not reach a list made
// earlier.
QVariantList SolidNavTab::fromMenu(const QList<QObject*>& menu)
{
    QVariantList tabs;
    for (const QObject* entry : menu)
        if (const auto* item = qobject_cast<const SolidMenuItem*>(entry))
            tabs.append(QVariant::fromValue(fromMenuItem(*item)));
    return tabs;
}

SolidAppBarConfig::SolidAppBarConfig(QObject* parent) : QObject(parent), _version(new SolidVersionConfig(this)) { }

// The callbacks are plain function pointers and cannot capture this, so each gets the config back
// from list->object. Append and clear emit changed(), as both alter the list.
QQmlListProperty<SolidAppBarAction> SolidAppBarConfig::actions()
{
    return QQmlListProperty<SolidAppBarAction>(
        this, nullptr,
        [](QQmlListProperty<SolidAppBarAction>* list, SolidAppBarAction* action) {
            auto* config = static_cast<SolidAppBarConfig*>(list->object);
            config->_actions.append(action);
            Q_EMIT config->changed();
        },
        [](QQmlListProperty<SolidAppBarAction>* list) {
            return qsizetype(static_cast<SolidAppBarConfig*>(list->object)->_actions.size());
        },
        [](QQmlListProperty<SolidAppBarAction>* list, qsizetype index) {
            return static_cast<SolidAppBarConfig*>(list->object)->_actions.at(index);
        },
        [](QQmlListProperty<SolidAppBarAction>* list) {
            auto* config = static_cast<SolidAppBarConfig*>(list->object);
            config->_actions.clear();
            Q_EMIT config->changed();
        });
}

// The replaced object is not deleted here; the one made in the constructor lives on as a child of
// this config.
void SolidAppBarConfig::setVersion(SolidVersionConfig* version)
{
    if (!version || version == _version)
        return;
    _version = version;
    Q_EMIT changed();
}

QString SolidServerInfo::textFor(const QString& serverUrl, const QString& displayText)
{
    return displayText.isEmpty() ? WebIdParts::formatForDisplay(serverUrl) : displayText;
}

std::unique_ptr<SolidServerInfo> SolidServerInfo::fromWebId(const QString& webId)
{
    auto info = std::make_unique<SolidServerInfo>();
    // The members are written directly, without changed(), because nothing can be connected to the
    // new object yet.
    info->_serverUrl = WebIdParts::serverOf(webId);
    info->_displayText = WebIdParts::formatForDisplay(webId);
    return info;
}

void SolidSecurityKeyStatus::setKeySaved(const QVariant& saved)
{
    // Both views are compared because either can change alone. Going from unknown to false changes
    // known() but leaves saved() false; going from false to true changes only saved().
    const bool wasKnown = known();
    const bool wasSaved = this->saved();
    _isKeySaved = saved.isValid() && !saved.isNull() ? QVariant(saved.toBool()) : QVariant();
    if (wasKnown != known() || wasSaved != this->saved())
        Q_EMIT changed();
}

SolidStatusBarConfig::SolidStatusBarConfig(QObject* parent)
        : QObject(parent), _serverInfo(new SolidServerInfo(this)) { }

void SolidStatusBarConfig::setServerInfo(SolidServerInfo* info)
{
    if (!info || info == _serverInfo)
        return;
    _serverInfo = info;
    Q_EMIT changed();
}

} // namespace tessary::ui
