#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

namespace tessary::ui {

enum class SolidProfilePrivacy { private_, public_ };

QString privacyName(SolidProfilePrivacy privacy);

// The user's display name and round picture, process-wide, for every place that shows them.
class SolidProfileNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(QByteArray avatar READ avatar NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool isPublic READ isPublic NOTIFY changed)
    Q_PROPERTY(bool hasDisplayName READ hasDisplayName NOTIFY changed)
    Q_PROPERTY(bool hasAvatar READ hasAvatar NOTIFY changed)
    // The first letter of the name, upper case, for an avatar without a picture.
    Q_PROPERTY(QString initial READ initial NOTIFY changed)

public:
    SolidProfileNotifier() = default;
    static SolidProfileNotifier& instance();

    QByteArray avatar() const { return _avatar; }
    QString displayName() const { return _displayName; }
    bool isLoading() const { return _isLoading; }
    SolidProfilePrivacy privacy() const { return _privacy; }
    bool isPublic() const { return _privacy == SolidProfilePrivacy::public_; }
    bool hasDisplayName() const { return !_displayName.trimmed().isEmpty(); }
    bool hasAvatar() const { return !_avatar.isEmpty(); }
    QString initial() const;

    void setAvatar(const QByteArray& avatar);
    void setDisplayName(const QString& name);
    void setLoading(bool loading);
    void setPrivacy(SolidProfilePrivacy privacy);
    // Everything back to nothing, the privacy to private.
    void clear();

    // Opens the profile editor over the window of `context` (an item), with the preference
    // sections when `withSettings`. The UI part installs the opener; without one nothing opens.
    Q_INVOKABLE void openEditor(QObject* context, bool withSettings = true);
    using EditorOpener = std::function<void(QObject* context, bool withSettings)>;
    static void setEditorOpener(EditorOpener opener);

Q_SIGNALS:
    void changed();

private:
    QByteArray _avatar;
    QString _displayName;
    bool _isLoading = false;
    SolidProfilePrivacy _privacy = SolidProfilePrivacy::private_;
};

} // namespace tessary::ui
