// What the app and the CLI write with the user's data is the user's alone on this machine.
#include "platform/preferences_store.h"
#include "platform/private_files.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tessary::platform;

namespace {

int modeOf(const QString& path)
{
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

void writeWithMode(const QString& path, const QByteArray& bytes, int mode)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
}

TEST(PrivateFiles, FoldersWeMakeAndFilesWeWriteAreOwnerOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    // New files under a folder of the user's own: the folders made are 0700, the user's stays.
    const QString nested = dir.filePath("exports/2027/backup.solidbak");
    QSaveFile fresh(nested);
    ASSERT_TRUE(openPrivateForWriting(fresh));
    fresh.write("secret");
    ASSERT_TRUE(fresh.commit());
    EXPECT_EQ(modeOf(nested), 0600);
    EXPECT_EQ(modeOf(dir.filePath("exports/2027")), 0700);
    EXPECT_EQ(modeOf(dir.filePath("exports")), 0700);
    EXPECT_EQ(modeOf(dir.path()), 0755);

    // Over a file someone left readable by all, whether replaced atomically or written in place.
    const QString old = dir.filePath("old.json");
    writeWithMode(old, "public", 0644);
    QSaveFile replaced(old);
    ASSERT_TRUE(openPrivateForWriting(replaced));
    replaced.write("secret");
    ASSERT_TRUE(replaced.commit());
    EXPECT_EQ(modeOf(old), 0600);
    writeWithMode(old, "public", 0644);
    QFile inPlace(old);
    ASSERT_TRUE(openPrivateForWriting(inPlace));
    EXPECT_EQ(modeOf(old), 0600);
}

TEST(PrivateFiles, ThePreferencesFileAndItsFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char* label;
        bool existing;
    } cases[] = {{"made here", false}, {"left open by an older version", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString folder = dir.filePath(QString::fromLatin1(c.label) + "/tessary");
        const QString ini = folder + "/tessary.ini";
        if (c.existing) {
            ASSERT_TRUE(QDir().mkpath(folder));
            ::chmod(QFile::encodeName(folder).constData(), 0755);
            writeWithMode(ini, "[General]\nold=1\n", 0644);
        }
        const auto store = makeIniPreferencesStore(ini);
        ASSERT_TRUE(store->setString("defaultPodServer", "http://localhost:3000/"));
        EXPECT_EQ(modeOf(folder), 0700);
        EXPECT_EQ(modeOf(ini), 0600);
        ASSERT_TRUE(store->setString("second", "value")); // QSettings replaces the file on each save
        EXPECT_EQ(modeOf(ini), 0600);
        EXPECT_EQ(store->getString("defaultPodServer"), "http://localhost:3000/");
    }
}

} // namespace
