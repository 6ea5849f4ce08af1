#pragma once

#include "ui_kit/profile/solid_profile_service.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tessary::ui {

// Opens the profile editor over the window of `context` (with the preference sections when
// `withSettings`); completes when it closes.
QCoro::Task<void> showProfileEditor(QPointer<QQuickItem> context, bool withSettings = true);

// The profile editor's state: the name being typed, the picture chosen or marked for removal,
// the visibility; Save stores what differs from the notifier.
class SolidProfileEditor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by showProfileEditor")
    Q_PROPERTY(QString displayName READ displayName WRITE setDisplayName NOTIFY changed)
    Q_PROPERTY(QByteArray picture READ picture NOTIFY changed)
    Q_PROPERTY(bool hasPicture READ hasPicture NOTIFY changed)
    Q_PROPERTY(QString initial READ initial NOTIFY changed)
    Q_PROPERTY(QString uploadLabel READ uploadLabel NOTIFY changed)
    Q_PROPERTY(bool isPublic READ isPublic WRITE setPublic NOTIFY changed)
    Q_PROPERTY(QString visibilityText READ visibilityText NOTIFY changed)
    Q_PROPERTY(bool isLoggedIn READ isLoggedIn CONSTANT)
    Q_PROPERTY(bool withSettings READ withSettings CONSTANT)
    Q_PROPERTY(int maxWidth READ maxWidth CONSTANT)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString defaultTip READ defaultTip CONSTANT)
    Q_PROPERTY(QString deviceOnlyText READ deviceOnlyText CONSTANT)

public:
    static constexpr qint64 kMaxPictureBytes = 2097152;

    SolidProfileEditor(SolidProfileService& service, bool loggedIn, bool withSettings, QObject* parent = nullptr);

    QString displayName() const { return _name; }
    void setDisplayName(const QString& name);
    QByteArray picture() const;
    bool hasPicture() const { return !picture().isEmpty(); }
    QString initial() const;
    QString uploadLabel() const;
    bool isPublic() const { return _public; }
    void setPublic(bool isPublic);
    QString visibilityText() const;
    bool isLoggedIn() const { return _loggedIn; }
    bool withSettings() const { return _withSettings; }
    int maxWidth() const { return _withSettings ? 448 : 400; }
    bool saving() const { return _saving; }
    bool canSave() const;
    QString message() const { return _message; }
    QString defaultTip() const;
    QString deviceOnlyText() const;

    // The file-open dialog, then the crop dialog.
    Q_INVOKABLE void upload(QQuickItem* context);
    // A picture the user chose: refused above 2 MB, else cropped; true when it became the new one.
    QCoro::Task<bool> takePicture(QPointer<QQuickItem> context, QByteArray bytes);
    Q_INVOKABLE void removePicture();
    // The preference sections (an item with save() and restoreDefault()), or null.
    Q_INVOKABLE void restoreDefaults(QObject* sections);
    Q_INVOKABLE void save(QObject* sections);
    Q_INVOKABLE void cancel();
    // The profile part of Save; true when it was stored and the editor closes.
    QCoro::Task<bool> saveProfile();

Q_SIGNALS:
    void changed();
    void closeRequested();

private:
    QCoro::Task<void> uploadTask(QPointer<QQuickItem> context);
    void showMessage(const QString& text);
    void setSaving(bool saving);

    SolidProfileService& _service;
    bool _loggedIn;
    bool _withSettings;
    QString _name;
    bool _public;
    std::optional<QByteArray> _pendingPicture;
    bool _pictureRemoved = false;
    bool _saving = false;
    QString _message;
    QTimer _messageTimer;
};

} // namespace tessary::ui
