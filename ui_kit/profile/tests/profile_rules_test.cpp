// The profile's local rules: its preference keys in a real INI file, the local copy across a
// restart without a login, its two documents, the round crop, and the editor's picture limit,
// Save and accessible controls in a window.
#include "platform/preferences_store.h"
#include "platform/run_sync.h"
#include "ui_kit/elements/dialogs.h"
#include "ui_kit/profile/profile_documents.h"
#include "ui_kit/profile/solid_profile_cache.h"
#include "ui_kit/profile/solid_profile_crop_dialog.h"
#include "ui_kit/profile/solid_profile_editor.h"
#include "ui_kit/profile/solid_profile_service.h"
#include "ui_kit/tests/quick_fixture.h"
#include "ui_kit/tests/task_outcome.h"

#include <QAccessible>
#include <QBuffer>
#include <QImage>
#include <QJSEngine>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>

using namespace tessary;
using namespace tessary::ui;
namespace docs = tessary::ui::profile_documents;

namespace {

// The slashes, colon and # in this address are what make a WebID awkward as a settings key, since
// QSettings reads a slash as a group separator.
const QString kWebId = QStringLiteral("http://localhost:3000/ada/profile/card#me");

// An owner source that finishes at once with no WebID, which puts the service on its no-login path
// without a server.
QCoro::Task<std::optional<QString>> nobody()
{
    co_return std::nullopt;
}

// The buffer writes straight into bytes, so the array is complete once save returns. Tests compare
// these bytes exactly with what was stored.
QByteArray pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Left half red, right half blue.
QImage halves(int width, int height)
{
    // A new QImage holds uninitialised pixels, so the two fills together have to cover the whole
    // area.
    QImage image(width, height, QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height, Qt::red);
    // The right part takes the remainder, so an odd width leaves no unpainted column: width 5
    // gives 2 red and 3 blue.
    painter.fillRect(width / 2, 0, width - width / 2, height, Qt::blue);
    return image;
}

// The profile of one run of the program without a login, over one INI file.
struct LocalRun {
    explicit LocalRun(const QString& ini)
            : store(platform::makeIniPreferencesStore(ini)), cache(store), service(notifier, cache, &nobody)
    {
    }
    // Members are initialised in this order: the cache is built from the store, and the service
    // keeps references to the notifier and the cache. Moving the service up would hand it objects
    // not yet constructed, and would have them destroyed before it.
    std::shared_ptr<platform::PreferencesStore> store;
    SolidProfileNotifier notifier;
    SolidProfileCache cache;
    SolidProfileService service;
};

// The temporary directory belongs to one test and is removed with it, so runs inside a test share
// an INI file while separate tests do not.
class ProfileLocal : public ::testing::Test {
protected:
    QString ini() const { return dir.filePath(QStringLiteral("tessary.ini")); }
    QTemporaryDir dir;
};

// Writes through the cache, checks the raw keys with QSettings, then reads back through a second
// cache. The last part plants entries under the unencoded WebID and follows them through the move
// to encoded keys.
TEST_F(ProfileLocal, WebIdKeysSurviveTheIniFileAndOldKeysAreMovedOver)
{
    // The awkward cases are a doubled slash, which key normalisation would merge, and a literal
    // %2F, which would be confused with an encoded slash if the percent sign were not encoded too.
    const QStringList owners{kWebId, QStringLiteral("https://pod.example/x//y#me"),
        QStringLiteral("https://a.example/profile%2Fcard#me"), QStringLiteral("local")};
    {
        // The block ends this cache before the file is opened by other means, so the checks below
        // depend on what was stored and not on its memory.
        SolidProfileCache cache(platform::makeIniPreferencesStore(ini()));
        for (const QString& owner : owners)
            cache.writeDisplayName(QStringLiteral("name of ") + owner, owner);
    }
    QSettings raw(ini(), QSettings::IniFormat);
    // allKeys joins group and key names with a slash, so a slash in a listed key means that part
    // of a WebID became a group.
    for (const QString& key : raw.allKeys())
        EXPECT_FALSE(key.contains(QLatin1Char('/'))) << key.toStdString() << ": a WebID made INI groups";
    SolidProfileCache reread(platform::makeIniPreferencesStore(ini()));
    for (const QString& owner : owners)
        EXPECT_EQ(reread.displayName(owner), QStringLiteral("name of ") + owner) << owner.toStdString();

    // A copy kept under the WebID as written before the keys were encoded is still found, once.
    const QString other = QStringLiteral("http://localhost:3000/bea/profile/card#me");
    // Written through QSettings instead of the cache, because the cache would encode the WebID and
    // the old form would never exist.
    raw.setValue(QStringLiteral("veltrix_profile_name_") + other, QStringLiteral("Bea"));
    raw.setValue(QStringLiteral("veltrix_profile_privacy_") + other, QStringLiteral("public"));
    // Pushes the pending values out to the file, where the cache that is already open has to find
    // them.
    raw.sync();
    // Reading is what triggers the move: the value is returned from the old key and afterwards
    // sits under the encoded one, as the two contains checks show.
    EXPECT_EQ(reread.displayName(other), QStringLiteral("Bea"));
    EXPECT_EQ(reread.privacy(other), QStringLiteral("public"));
    // Picks up the changes made through the cache before the raw keys are examined.
    raw.sync();
    EXPECT_FALSE(raw.contains(QStringLiteral("veltrix_profile_name_") + other));
    EXPECT_TRUE(raw.contains(SolidProfileCache::key(QStringLiteral("veltrix_profile_name_"), other)));
    // Clearing has to leave nothing under either form of the key, or the next read would bring the
    // old name back.
    reread.clear(other);
    EXPECT_EQ(reread.displayName(other), std::nullopt);
}

// Three runs share one INI file: the first stores a name and picture, the second reads them and
// blanks them, and the third must find nothing.
TEST_F(ProfileLocal, WithoutALoginTheProfileLivesOnThisDeviceAcrossARestart)
{
    const QByteArray png = pngOf(halves(8, 8));
    {
        LocalRun run(ini());
        platform::runSync(run.service.loadProfile());
        platform::runSync(run.service.saveDisplayName(QStringLiteral("Ada")));
        platform::runSync(run.service.saveAvatar(png));
        // Settings of a login on this machine are not touched by a local profile.
        EXPECT_EQ(run.cache.displayName(kWebId), std::nullopt);
    }
    LocalRun next(ini());
    // Having no login is not a failed load: the device's own copy counts as everything there is to
    // read.
    EXPECT_TRUE(platform::runSync(next.service.loadProfile()));
    EXPECT_EQ(next.notifier.displayName(), "Ada");
    EXPECT_EQ(next.notifier.avatar(), png);
    EXPECT_EQ(next.notifier.initial(), "A");
    // No privacy was ever chosen here, so this checks that the default is private.
    EXPECT_FALSE(next.notifier.isPublic());

    // A name of nothing but spaces counts as blank, so it removes the stored entry instead of
    // saving three spaces.
    platform::runSync(next.service.saveDisplayName(QStringLiteral("   ")));
    platform::runSync(next.service.deleteAvatar());
    // The second run is still alive here, so its removals must reach a new run without waiting for
    // its destructor.
    LocalRun third(ini());
    platform::runSync(third.service.loadProfile());
    EXPECT_FALSE(third.notifier.hasDisplayName());
    EXPECT_FALSE(third.notifier.hasAvatar());
    QSettings raw(ini(), QSettings::IniFormat);
    // The filter matches the text anywhere in a key, so a leftover name, picture or privacy entry
    // would show up, encoded or not.
    EXPECT_TRUE(raw.allKeys().filter(QStringLiteral("veltrix_profile")).isEmpty()) << "blank values are removed";
}

// Each document is written and parsed back, then hand-written Turtle covers the choice between
// name properties and the values that must be ignored.
TEST(ProfileDocuments, NameAndPictureReadBackAndOddValuesReadAsNothing)
{
    // The inner quotes would end a Turtle string early if they were not escaped on writing and
    // unescaped on reading.
    const QString name = QStringLiteral("Ada \"the\" Lovelace");
    const QString nameDoc = docs::displayNameTurtle(kWebId, name);
    EXPECT_TRUE(nameDoc.contains(QStringLiteral("@prefix vcard:"))) << nameDoc.toStdString();
    EXPECT_EQ(docs::displayNameFrom(nameDoc), name);

    const QByteArray png = pngOf(halves(4, 4));
    // A missing photo becomes an empty string, so the test fails at the next expectation instead
    // of throwing here.
    const QString photo = docs::photoValueFrom(docs::avatarTurtle(kWebId, png)).value_or(QString());
    EXPECT_TRUE(photo.startsWith(QStringLiteral("data:image/png;base64,")));
    EXPECT_EQ(docs::avatarBytesFrom(photo), png);

    const QString prefixes = QStringLiteral("@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
                                            "@prefix vcard: <http://www.w3.org/2006/vcard/ns#> .\n");
    struct Case {
        const char* turtle;
        std::optional<QString> name;
    };
    // foaf:name wins over vcard:fn even when it comes later and on another subject: the third case
    // has Card on #a and Foaf on #b and gives Foaf. A blank name counts as absent, and text that
    // does not parse gives no name instead of an exception.
    const Case names[] = {
        {"<#a> vcard:fn \"Card name\" .", QStringLiteral("Card name")},
        {"<#a> foaf:name \"\" ; vcard:fn \"Card name\" .", QStringLiteral("Card name")},
        {"<#a> vcard:fn \"Card\" . <#b> foaf:name \"Foaf\" .", QStringLiteral("Foaf")},
        {"<#a> foaf:name \" \" .", std::nullopt},
        {"not turtle at all", std::nullopt},
    };
    for (const Case& c : names)
        EXPECT_EQ(docs::displayNameFrom(prefixes + QString::fromLatin1(c.turtle)), c.name) << c.turtle;

    // A web address or a data address without base64 is a value to ignore and gives empty bytes,
    // while one that declares base64 but does not decode throws. Callers have to handle both
    // outcomes.
    EXPECT_TRUE(docs::avatarBytesFrom(QStringLiteral("https://pics.example/me.png")).isEmpty());
    EXPECT_TRUE(docs::avatarBytesFrom(QStringLiteral("data:image/png,rawbytes")).isEmpty());
    EXPECT_ANY_THROW(docs::avatarBytesFrom(QStringLiteral("data:image/png;base64,***not base64***")));
}

TEST(ProfileCrop, TheVisibleSquareBecomesA512PixelCircle)
{
    // A wide picture fills the 300 px viewer by its height, centred: the middle square shows.
    SolidProfileCropDialog crop(pngOf(halves(400, 200)));
    // The square is in picture pixels. Covering 300 px with a height of 200 takes a scale of 1.5,
    // so 300 / 1.5 = 200 pixels show, starting at (400 - 200) / 2 = 100.
    EXPECT_EQ(crop.visibleSquare(), QRectF(100, 0, 200, 200));

    // A positive move drags the picture to the right and uncovers its left side, so the square's x
    // falls from 100 and is held at 0.
    crop.moveBy(10000, 0); // never past the picture's edge
    EXPECT_EQ(crop.visibleSquare(), QRectF(0, 0, 200, 200));
    crop.zoomBy(0.5); // never smaller than covering the viewer
    EXPECT_EQ(crop.zoom(), 1.0);
    // Doubling the zoom halves the visible side from 200 to 100, and the corner given as the fixed
    // point stays at 0, 0.
    crop.zoomBy(2.0, 0, 0); // about the top-left corner
    EXPECT_EQ(crop.visibleSquare(), QRectF(0, 0, 100, 100));
    crop.zoomBy(100.0);
    EXPECT_EQ(crop.zoom(), SolidProfileCropDialog::kMaxZoom);

    // The 200 pixel square is scaled by 2.56 to 512, which puts the colour border at source x 200
    // on output x 256.
    const QImage out = QImage::fromData(cropToCircle(halves(400, 200), QRectF(100, 0, 200, 200)), "PNG");
    ASSERT_EQ(out.size(), QSize(512, 512));
    // This pixel lies about 359 pixels from the centre at 256, 256, well beyond the radius of 256,
    // so smoothing at the rim cannot reach it.
    EXPECT_EQ(qAlpha(out.pixel(2, 2)), 0) << "outside the circle is transparent";
    EXPECT_EQ(qAlpha(out.pixel(509, 509)), 0);
    // Output x 128 maps to 100 + 128 / 2.56 = 150, in the red half, and 384 maps to 250, in the
    // blue half. Both are far from the blended border.
    EXPECT_EQ(QColor(out.pixel(128, 256)), QColor(Qt::red));
    EXPECT_EQ(QColor(out.pixel(384, 256)), QColor(Qt::blue));

    // Unreadable bytes do not throw on construction; confirming then sets the message and leaves
    // the result unset.
    SolidProfileCropDialog broken(QByteArray("not a picture"));
    broken.confirm();
    EXPECT_EQ(broken.message(), "Failed to crop image");
    EXPECT_FALSE(broken.result().has_value());
}

class ProfileEditorWindow : public QuickFixture {
protected:
    void SetUp() override
    {
        QuickFixture::SetUp();
        // Switched on before any QML is loaded, because Qt Quick Controls fill in their accessible
        // data while accessibility is active.
        QAccessible::setActive(true);
        run = std::make_unique<LocalRun>(dir.filePath(QStringLiteral("tessary.ini")));
        // An empty item is enough here: it gives the dialogs a place in the window to open from.
        context = load("import QtQuick\nItem {}");
        ASSERT_NE(context, nullptr);
    }
    void TearDown() override
    {
        // The base is torn down first, so the service and notifier behind the editor still exist
        // while the window goes away.
        QuickFixture::TearDown();
        run.reset();
    }

    QTemporaryDir dir;
    std::unique_ptr<LocalRun> run;
    QQuickItem* context = nullptr;
};

TEST_F(ProfileEditorWindow, APictureOfExactly2MBIsCroppedAndOneByteMoreIsRefused)
{
    SolidProfileEditor editor(run->service, false, false);
    QByteArray limit = pngOf(halves(64, 32));
    // Zero bytes after the end of the PNG data bring the file to the exact limit, and the picture
    // still decodes because a PNG reader stops at its end chunk.
    limit.append(QByteArray(SolidProfileEditor::kMaxPictureBytes - limit.size(), '\0'));
    ASSERT_EQ(limit.size(), 2097152);

    std::optional<bool> taken;
    QString error;
    // With one byte over the limit the call ends by itself: the message is set and no crop dialog
    // opens.
    auto tooLarge = keepOutcome(editor.takePicture(context, limit + 'x'), taken, error);
    ASSERT_TRUE(waitUntil([&] { return taken.has_value(); }));
    EXPECT_FALSE(*taken);
    EXPECT_EQ(editor.message(), "Image must be smaller than 2 MB");
    EXPECT_EQ(openPopups(), 0);

    // Without the reset the next wait would see the first answer and return at once.
    taken.reset();
    // This call stays pending until the crop dialog is answered, so the test has to find the
    // dialog and confirm it before waiting.
    auto accepted = keepOutcome(editor.takePicture(context, limit), taken, error);
    QObject* crop = openPopup("profileCropDialog");
    ASSERT_NE(crop, nullptr);
    click(crop, "cropConfirmButton");
    ASSERT_TRUE(waitUntil([&] { return taken.has_value(); }));
    EXPECT_TRUE(*taken) << error.toStdString();
    EXPECT_EQ(QImage::fromData(editor.picture(), "PNG").size(), QSize(512, 512));
    EXPECT_EQ(editor.uploadLabel(), "Change Photo");
    EXPECT_TRUE(editor.canSave());

    editor.removePicture();
    EXPECT_FALSE(editor.hasPicture());
    EXPECT_EQ(editor.uploadLabel(), "Upload Photo");
    EXPECT_FALSE(editor.canSave()) << "removing a picture that was never stored changes nothing";
}

// Drives one open editor through a refused save and then a successful one, comparing the notifier
// before and after.
TEST_F(ProfileEditorWindow, SaveStopsAtTheSectionsThenStoresTheTrimmedName)
{
    // A stored name gives the refused save something to leave unchanged.
    platform::runSync(run->service.saveDisplayName(QStringLiteral("Ada")));
    // Without the preference sections in the dialog; the sections' part is driven by hand below.
    auto* editor = new SolidProfileEditor(run->service, false, false);
    // Keeps the QML engine from garbage collecting the parentless editor; the test disposes of it
    // at the end.
    QJSEngine::setObjectOwnership(editor, QJSEngine::CppOwnership);
    QVariantMap properties;
    properties.insert(QStringLiteral("editor"), QVariant::fromValue<QObject*>(editor));
    std::optional<QVariant> answer;
    QString error;
    auto shown = keepOutcome(showDialog(context, QStringLiteral("ProfileEditorDialog"), properties), answer, error);
    const auto closed = [&] { return answer.has_value(); };
    QObject* dialog = openPopup("profileEditorDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->property("title").toString(), "Edit Profile");

    // Every control is named for a screen reader.
    const QStringList controls{"uploadPhotoButton", "displayNameFieldInput", "profileDefaultButton",
        "profileCancelButton", "profileSaveButton", "profileEditorAvatar"};
    for (const QString& name : controls) {
        QQuickItem* item = findItem(window->contentItem(), name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(item);
        ASSERT_NE(iface, nullptr) << name.toStdString();
        EXPECT_FALSE(iface->text(QAccessible::Name).isEmpty()) << name.toStdString();
    }
    EXPECT_EQ(findItem(window->contentItem(), "displayNameFieldInput")->property("text").toString(), "Ada");
    // With no login there is nobody to share with, so the device-only note shows and the
    // visibility choice is hidden.
    QQuickItem* deviceOnly = findItem(window->contentItem(), "profileDeviceOnlyText");
    ASSERT_NE(deviceOnly, nullptr);
    EXPECT_TRUE(deviceOnly->isVisible());
    EXPECT_FALSE(findItem(window->contentItem(), "profileVisibilityBox")->isVisible());

    // Sections whose window size does not read keep the dialog open and store nothing.
    QQmlComponent refusing(engine.get());
    refusing.setData("import QtQuick\nItem { property int saves: 0\n function save() { saves++; return false }\n"
                     " property int defaults: 0\n function restoreDefault() { defaults++ } }",
        QUrl(QStringLiteral("file:///test/Sections.qml")));
    std::unique_ptr<QObject> sections(refusing.create());
    ASSERT_NE(sections, nullptr) << refusing.errorString().toStdString();
    // The spaces on both sides let the final comparison show that the name is trimmed when stored.
    editor->setDisplayName(QStringLiteral("  Ada Lovelace  "));
    editor->restoreDefaults(sections.get());
    EXPECT_EQ(sections->property("defaults").toInt(), 1);
    // The sections are asked first, and their false ends the save before the profile is touched,
    // so the notifier keeps Ada and the dialog stays open.
    editor->save(sections.get());
    EXPECT_EQ(sections->property("saves").toInt(), 1);
    EXPECT_EQ(run->notifier.displayName(), "Ada");
    EXPECT_TRUE(dialog->property("opened").toBool());

    click(dialog, "profileSaveButton"); // no sections loaded: straight to the profile
    ASSERT_TRUE(waitUntil(closed));
    // The notifier and the cache are checked separately, because a save has to update what is
    // shown as well as what survives a restart.
    EXPECT_EQ(run->notifier.displayName(), "Ada Lovelace");
    EXPECT_EQ(run->cache.displayName(SolidProfileCache::kLocalOwner), "Ada Lovelace");
    editor->deleteLater();
}

} // namespace
