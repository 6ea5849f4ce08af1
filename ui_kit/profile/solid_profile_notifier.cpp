/*
 * Keeps the profile values that the UI shows, together with a replaceable function that opens the
 * editor. The setters of the profile values return early on an equal value, so they emit changed()
 * only for real changes, while clear() emits it regardless.
 */
#include "ui_kit/profile/solid_profile_notifier.h"

#include <QDebug>

namespace tessary::ui {
namespace {

SolidProfileNotifier::EditorOpener& editorOpener()
{
    // Built on first use, so an opener can be installed even during static initialisation.
    static SolidProfileNotifier::EditorOpener opener;
    return opener;
}

} // namespace

QString privacyName(SolidProfilePrivacy privacy)
{
    return privacy == SolidProfilePrivacy::public_ ? QStringLiteral("public") : QStringLiteral("private");
}

SolidProfileNotifier& SolidProfileNotifier::instance()
{
    // Never deleted, so it stays usable while other statics are destroyed at exit.
    static SolidProfileNotifier* notifier = new SolidProfileNotifier;
    return *notifier;
}

QString SolidProfileNotifier::initial() const
{
    const QString name = _displayName.trimmed();
    return name.isEmpty() ? QString() : name.left(1).toUpper();
}

void SolidProfileNotifier::setAvatar(const QByteArray& avatar)
{
    if (avatar == _avatar)
        return;
    _avatar = avatar;
    Q_EMIT changed();
}

void SolidProfileNotifier::setDisplayName(const QString& name)
{
    if (name == _displayName)
        return;
    _displayName = name;
    Q_EMIT changed();
}

void SolidProfileNotifier::setLoading(bool loading)
{
    if (loading == _isLoading)
        return;
    _isLoading = loading;
    Q_EMIT changed();
}

void SolidProfileNotifier::setPrivacy(SolidProfilePrivacy privacy)
{
    if (privacy == _privacy)
        return;
    _privacy = privacy;
    Q_EMIT changed();
}

void SolidProfileNotifier::clear()
{
    _avatar.clear();
    _displayName.clear();
    _isLoading = false;
    _privacy = SolidProfilePrivacy::private_;
    // One signal follows after all four fields are reset, so listeners do not see a half-cleared
    // profile.
    Q_EMIT changed();
}

void SolidProfileNotifier::openEditor(QObject* context, bool withSettings)
{
    // Calling an empty std::function would throw.
    if (!editorOpener()) {
        qWarning().noquote() << "SolidProfileNotifier.openEditor: no editor in this program";
        return;
    }
    editorOpener()(context, withSettings);
}

void SolidProfileNotifier::setEditorOpener(EditorOpener opener)
{
    editorOpener() = std::move(opener);
}

} // namespace tessary::ui
