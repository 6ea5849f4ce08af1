#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tessary::platform {

// A file the user picked to open: its name for messages and a way to read it (throws on failure).
struct PickedFile {
    QString name;
    std::function<QByteArray()> read;
};

// The machine's file-save and file-open dialogs. Tests register one that answers a path or a cancel.
class FileDialogs {
public:
    static constexpr const char* serviceName = "fileDialogs";
    virtual ~FileDialogs() = default;

    // Writes `bytes` where the user chooses, starting from `fileName`; answers the chosen location
    // (a file URI or a path), or nothing when cancelled. Throws when the file cannot be written.
    virtual QCoro::Task<std::optional<QString>> saveFile(QByteArray bytes, QString fileName, QString mediaType) = 0;

    // Answers the chosen file, or nothing when cancelled. An empty filter allows any file type.
    virtual QCoro::Task<std::optional<PickedFile>> openFile(QString title, QStringList nameFilters) = 0;
};

} // namespace tessary::platform
