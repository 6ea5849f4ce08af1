/*
 * Holds a draft of the profile while the dialog is open and stores it on Save. The draft starts
 * from the notifier; edits change the draft alone and emit changed so that the bound properties
 * are read again. Save first runs the preference sections' own save, then saveProfile passes the
 * differences to SolidProfileService, which updates the notifier. showProfileEditor creates the
 * editor, waits for the dialog to close and then deletes it. The editor can vanish during a wait,
 * so the coroutines hold a QPointer to it and test that before touching members again.
 */
#include "ui_kit/profile/solid_profile_editor.h"

#include "platform/file_dialogs.h"
#include "platform/platform_services.h"
#include "ui_kit/elements/dialogs.h"
#include "ui_kit/login_services/login_status_notifier.h"
#include "ui_kit/profile/solid_profile_crop_dialog.h"

#include <QDebug>
#include <QJSEngine>
#include <QMetaObject>

namespace tessary::ui {
namespace {

// A QML function's answer: a declared bool, or a variant from an untyped function.
bool callSave(QObject* sections)
{
    // invokeMethod refuses a return type that does not match the declared one, so the second form
    // is tried only after the first was turned down.
    QVariant answer;
    if (QMetaObject::invokeMethod(sections, "save", Q_RETURN_ARG(QVariant, answer)))
        return answer.toBool();
    bool typed = false;
    if (QMetaObject::invokeMethod(sections, "save", Q_RETURN_ARG(bool, typed)))
        return typed;
    qWarning().noquote() << "SolidProfileEditor: the preference sections have no save()";
    // Counts as a refusal: save() then stops before the profile is stored.
    return false;
}

} // namespace

// The name and visibility are copied once, here, while picture() asks the notifier at each call
// until a picture is chosen or removed.
SolidProfileEditor::SolidProfileEditor(SolidProfileService& service, bool loggedIn, bool withSettings, QObject* parent)
        : QObject(parent), _service(service), _loggedIn(loggedIn), _withSettings(withSettings),
          _name(service.notifier().displayName()), _public(service.notifier().isPublic())
{
    _messageTimer.setSingleShot(true);
    _messageTimer.setInterval(4000);
    connect(&_messageTimer, &QTimer::timeout, this, [this] {
        _message.clear();
        Q_EMIT changed();
    });
}

void SolidProfileEditor::setDisplayName(const QString& name)
{
    if (name == _name)
        return;
    _name = name;
    Q_EMIT changed();
}

QByteArray SolidProfileEditor::picture() const
{
    // A removal hides both the chosen and the stored picture. takePicture and removePicture undo
    // each other's mark, so the last action wins.
    if (_pictureRemoved)
        return {};
    if (_pendingPicture)
        return *_pendingPicture;
    return _service.notifier().avatar();
}

QString SolidProfileEditor::initial() const
{
    const QString name = _name.trimmed();
    return name.isEmpty() ? QString() : name.left(1).toUpper();
}

QString SolidProfileEditor::uploadLabel() const
{
    return hasPicture() ? QStringLiteral("Change Photo") : QStringLiteral("Upload Photo");
}

void SolidProfileEditor::setPublic(bool isPublic)
{
    if (isPublic == _public)
        return;
    _public = isPublic;
    Q_EMIT changed();
}

QString SolidProfileEditor::visibilityText() const
{
    return _public ? QStringLiteral("Stored as plaintext linked data; readable by anyone with the URL.")
                   : QStringLiteral("Encrypted on your Pod; only you can read it.");
}

QString SolidProfileEditor::deviceOnlyText() const
{
    return QStringLiteral("Saved on this device. Log in to keep a profile on your Pod.");
}

QString SolidProfileEditor::defaultTip() const
{
    return QStringLiteral("\n                      **Default**\n\n"
                          "                      Put the settings below the profile back to their\n"
                          "                      defaults, ready to Save. The profile itself is left as\n"
                          "                      it is.\n\n                      ");
}

bool SolidProfileEditor::canSave() const
{
    if (_saving)
        return false;
    // The editor does not ask the sections whether they changed, so with them Save is open
    // whenever no save is running.
    if (_withSettings)
        return true;
    const SolidProfileNotifier& current = _service.notifier();
    // The name is compared trimmed, as saveProfile stores it: "Ada " over a stored "Ada" is no
    // change. Marking a removal counts only when there is a stored picture to remove.
    return _name.trimmed() != current.displayName() || _pendingPicture || (_pictureRemoved && current.hasAvatar())
        || _public != current.isPublic();
}

void SolidProfileEditor::showMessage(const QString& text)
{
    _message = text;
    // Starting a running timer restarts it, so a second message gets its full four seconds.
    _messageTimer.start();
    Q_EMIT changed();
}

void SolidProfileEditor::setSaving(bool saving)
{
    if (saving == _saving)
        return;
    _saving = saving;
    Q_EMIT changed();
}

void SolidProfileEditor::upload(QQuickItem* context)
{
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    uploadTask(QPointer<QQuickItem>(context));
}

QCoro::Task<void> SolidProfileEditor::uploadTask(QPointer<QQuickItem> context)
{
    QPointer<SolidProfileEditor> self(this);
    if (!platform::PlatformServices::has<platform::FileDialogs>()) {
        qWarning().noquote() << "SolidProfileEditor: no file dialog in this program";
        co_return;
    }
    const std::shared_ptr<platform::FileDialogs> dialogs = platform::PlatformServices::get<platform::FileDialogs>();
    const QStringList filters{QStringLiteral("Images (*.png *.jpg *.jpeg)")};
    std::optional<platform::PickedFile> picked;
    QByteArray bytes;
    try {
        picked = co_await dialogs->openFile(QStringLiteral("Upload Photo"), filters);
        if (picked)
            bytes = picked->read();
    } catch (const std::exception& error) {
        qWarning().noquote() << "Profile photo error: " + QString::fromUtf8(error.what());
        // A failed dialog or read is logged and then ends like a cancelled choice.
        picked.reset();
    }
    if (!picked || !self)
        co_return;
    co_await takePicture(context, bytes);
}

QCoro::Task<bool> SolidProfileEditor::takePicture(QPointer<QQuickItem> context, QByteArray bytes)
{
    QPointer<SolidProfileEditor> self(this);
    // The limit applies to the file's bytes before cropping; exactly 2097152 bytes still pass.
    if (bytes.size() > kMaxPictureBytes) {
        showMessage(QStringLiteral("Image must be smaller than 2 MB"));
        co_return false;
    }
    const std::optional<QByteArray> cropped = co_await SolidProfileCropDialog::show(context, bytes);
    // Cancelling the crop leaves the earlier draft picture, or its removal mark, as it was.
    if (!self || !cropped)
        co_return false;
    _pendingPicture = *cropped;
    _pictureRemoved = false;
    Q_EMIT changed();
    co_return true;
}

void SolidProfileEditor::removePicture()
{
    _pendingPicture.reset();
    // This only marks the draft; the stored picture is deleted by saveProfile.
    _pictureRemoved = true;
    Q_EMIT changed();
}

void SolidProfileEditor::restoreDefaults(QObject* sections)
{
    if (sections)
        QMetaObject::invokeMethod(sections, "restoreDefault");
}

void SolidProfileEditor::save(QObject* sections)
{
    if (_saving)
        return;
    // When the sections refuse, the profile is not stored either and the editor stays open.
    if (sections && !callSave(sections))
        return;
    saveProfile();
}

void SolidProfileEditor::cancel()
{
    Q_EMIT closeRequested();
}

QCoro::Task<bool> SolidProfileEditor::saveProfile()
{
    QPointer<SolidProfileEditor> self(this);
    setSaving(true);
    SolidProfileService& service = _service; // the editor may close while the pod answers
    const SolidProfileNotifier& current = service.notifier();
    // The draft is copied into locals before the first wait, because the editor's members may be
    // gone afterwards.
    const SolidProfilePrivacy privacy = _public ? SolidProfilePrivacy::public_ : SolidProfilePrivacy::private_;
    const QString name = _name.trimmed();
    const bool removePicture = _pictureRemoved;
    const std::optional<QByteArray> newPicture = _pendingPicture;
    try {
        // The privacy goes first, since the service picks plain or encrypted storage for the
        // picture and name from the notifier's current privacy. Without a login the visibility is
        // not stored.
        if (_loggedIn && privacy != current.privacy())
            co_await service.setPrivacy(privacy);
        if (removePicture)
            co_await service.deleteAvatar();
        else if (newPicture)
            co_await service.saveAvatar(*newPicture);
        if (name != current.displayName())
            co_await service.saveDisplayName(name);
    } catch (const std::exception& error) {
        // Steps completed before the failure are not rolled back. The draft is kept and the editor
        // stays open for another attempt.
        const QString text = QString::fromUtf8(error.what());
        qWarning().noquote() << "Profile save error: " + text;
        if (self) {
            setSaving(false);
            showMessage(QStringLiteral("Failed to save profile: ") + text);
        }
        co_return false;
    }
    // The profile was stored even though the editor has gone, so the answer is still true.
    if (!self)
        co_return true;
    setSaving(false);
    Q_EMIT closeRequested();
    co_return true;
}

QCoro::Task<void> showProfileEditor(QPointer<QQuickItem> context, bool withSettings)
{
    // A WebID means logged in; the editor keeps that answer for as long as it is open.
    const std::optional<QString> webId = co_await SolidLoginStatusNotifier::instance().refreshStatus();
    QPointer<SolidProfileEditor> editor(
        new SolidProfileEditor(SolidProfileService::instance(), webId.has_value(), withSettings));
    // The editor has no parent, so C++ must keep ownership until the deleteLater below.
    QJSEngine::setObjectOwnership(editor.data(), QJSEngine::CppOwnership);
    QVariantMap properties;
    properties.insert(QStringLiteral("editor"), QVariant::fromValue<QObject*>(editor.data()));
    co_await showDialog(context, QStringLiteral("ProfileEditorDialog"), properties);
    if (editor)
        editor->deleteLater();
}

} // namespace tessary::ui
