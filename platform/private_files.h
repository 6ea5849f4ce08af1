#pragma once

#include <QFileDevice>
#include <QString>

// Files holding the user's data are for the user's eyes only: 0600, in folders of ours at 0700.
namespace tessary::platform {

inline constexpr QFileDevice::Permissions kPrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
inline constexpr QFileDevice::Permissions kPrivateFolder
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Creates the folder and any missing parents at 0700; a folder that exists keeps its mode (it may
// be the user's own, such as the home folder). False when it cannot be made.
bool makePrivateFolder(const QString& path);

// The folder is ours alone: created as above, and set to 0700 when it was there already.
bool ensureOwnPrivateFolder(const QString& path);

// Opens `file` for writing and makes it 0600 before a byte is written (a QSaveFile's temporary
// file takes that mode into the file's place). Missing parent folders are made private.
bool openPrivateForWriting(QFileDevice& file);

} // namespace tessary::platform
