/*
 * Runs the file dialogs made by makeQuickFileDialogs in a window and answers them by calling
 * accept or reject on the dialog object. The two coroutine helpers start a dialog and store its
 * answer, with a flag for completion, while the test goes on to find the dialog. Files go to a
 * temporary folder that each test has to itself.
 */
#include "quick_fixture.h"

#include "app/elements/quick_file_dialogs.h"

#include <QFile>
#include <QTemporaryDir>

using namespace tessary;

namespace {

// Runs up to its first wait as soon as it is called and carries on although callers drop the task.
// dialogs, out and done are references, so they must live until done is set, which happens after
// out is written.
QCoro::Task<void> saveInto(platform::FileDialogs& dialogs, QByteArray bytes, std::optional<QString>& out, bool& done)
{
    out = co_await dialogs.saveFile(
        bytes, QStringLiteral("tessary_backup_20250701_0905.json"), QStringLiteral("application/json"));
    done = true;
}

QCoro::Task<void> openInto(platform::FileDialogs& dialogs, std::optional<platform::PickedFile>& out, bool& done)
{
    out = co_await dialogs.openFile(QStringLiteral("Select Tessary JSON backup"), {});
    done = true;
}

} // namespace

// Qt Quick's own FileDialog, answered the way a user would: a file chosen and accepted, or rejected.
class QuickFileDialogsTest : public QuickFixture {
protected:
    // Looks again on each pass until the dialog is visible. If time runs out it returns the last
    // one found, or null.
    QObject* shownDialog()
    {
        QObject* found = nullptr;
        waitUntil([&] {
            found = window->findChild<QObject*>(QStringLiteral("fileDialog"));
            return found && found->property("visible").toBool();
        });
        return found;
    }

    QTemporaryDir dir;
};

TEST_F(QuickFileDialogsTest, SavesTheBytesUnderTheProposedNameAndAnswersTheLocation)
{
    auto dialogs = makeQuickFileDialogs(engine.get(), window.get(), dir.path());
    std::optional<QString> location;
    bool done = false;
    saveInto(*dialogs, "[\n  {}\n]", location, done);

    QObject* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    // No file is picked, so accepting takes the proposed name in the starting folder.
    QMetaObject::invokeMethod(dialog, "accept");
    ASSERT_TRUE(waitUntil([&] { return done; }));

    const QString path = dir.filePath("tessary_backup_20250701_0905.json");
    ASSERT_TRUE(location.has_value());
    // The answer is a URL, so it is turned into a local path before comparing.
    EXPECT_EQ(QUrl(*location).toLocalFile(), path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("[\n  {}\n]"));
}

TEST_F(QuickFileDialogsTest, RejectedDialogsAnswerNothing)
{
    auto dialogs = makeQuickFileDialogs(engine.get(), window.get(), dir.path());
    // Starts with a value, so that an empty result proves the rejection was written.
    std::optional<platform::PickedFile> picked = platform::PickedFile{};
    bool opened = false;
    openInto(*dialogs, picked, opened);
    QObject* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->property("title").toString(), "Select Tessary JSON backup");
    QMetaObject::invokeMethod(dialog, "reject");
    ASSERT_TRUE(waitUntil([&] { return opened; }));
    EXPECT_FALSE(picked.has_value());

    std::optional<QString> location = QString("unset");
    bool saved = false;
    saveInto(*dialogs, "[]", location, saved);
    // The first dialog may still exist, hidden and with the same object name. So every match is
    // checked, and the visible one is rejected once.
    ASSERT_TRUE(waitUntil([&] {
        for (QObject* d : window->findChildren<QObject*>(QStringLiteral("fileDialog")))
            if (d->property("visible").toBool()) {
                QMetaObject::invokeMethod(d, "reject");
                return true;
            }
        return false;
    }));
    ASSERT_TRUE(waitUntil([&] { return saved; }));
    EXPECT_FALSE(location.has_value());
    EXPECT_FALSE(QFile::exists(dir.filePath("tessary_backup_20250701_0905.json")));
}
