#pragma once

#include "ui_kit/forms/security_key_ui.h"

#include <QCoro/QCoroTask>
#include <QJSEngine>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tessary::ui {

// Asks for the security key after a login when no verified key is held: shows the full-screen
// prompt and completes when it closes. True when a verified key is held afterwards. A pod without
// its key file gets the "Pod Not Initialised" dialog instead (false).
QCoro::Task<bool> getKeyFromUserIfRequired();

// The prompt as the window shows it: SecurityKeyPromptLayer (over every screen) binds to this and
// shows the card while one is open.
class SecurityKeyPrompt : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(tessary::ui::SecurityKeyUI* card READ card NOTIFY cardChanged)

public:
    static SecurityKeyPrompt& instance();
    static SecurityKeyPrompt* create(QQmlEngine*, QJSEngine*);

    SecurityKeyUI* card() const { return _card; }

    // The layer announces itself; without one nobody could answer a prompt, so none is opened.
    Q_INVOKABLE void attachLayer(QQuickItem* layer);
    Q_INVOKABLE void detachLayer(QQuickItem* layer);
    bool hasLayer() const { return _hasLayer; }

    // The last dialog shown by the prompt (title and text), for the flows' tests.
    QString lastNoticeTitle() const { return _lastNoticeTitle; }
    QString lastNoticeText() const { return _lastNoticeText; }

Q_SIGNALS:
    void cardChanged();

private:
    friend QCoro::Task<bool> getKeyFromUserIfRequired();
    SecurityKeyPrompt() = default;
    QCoro::Task<void> showNotice(QString title, QString text);
    void setCard(SecurityKeyUI* card);

    QPointer<SecurityKeyUI> _card;
    QPointer<QQuickItem> _layer;
    bool _hasLayer = false;
    QString _lastNoticeTitle;
    QString _lastNoticeText;
};

} // namespace tessary::ui
