#pragma once

#include "platform/file_dialogs.h"

#include <QCoro/QCoroTimer>

#include <chrono>

#include <stdexcept>

// Stands in for the machine's file dialogs: answers a set location or file, or a cancel, and keeps
// what it was given. With `hold` set it answers only once released.
class FakeFileDialogs : public tessary::platform::FileDialogs {
public:
    std::optional<QString> saveAnswer;
    QString saveError;
    QByteArray savedBytes;
    QString proposedName;
    QString mediaType;
    int saves = 0;

    std::optional<QString> openName; // nothing: the user cancels
    QByteArray openBytes;
    QString openTitle;
    QStringList openFilters;

    bool hold = false;
    void release() { hold = false; }

    QCoro::Task<std::optional<QString>> saveFile(QByteArray bytes, QString fileName, QString type) override
    {
        ++saves;
        savedBytes = bytes;
        proposedName = fileName;
        mediaType = type;
        while (hold)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        if (!saveError.isEmpty())
            throw std::runtime_error(saveError.toStdString());
        co_return saveAnswer;
    }

    QCoro::Task<std::optional<tessary::platform::PickedFile>> openFile(QString title, QStringList filters) override
    {
        openTitle = title;
        openFilters = filters;
        while (hold)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        if (!openName)
            co_return std::nullopt;
        co_return tessary::platform::PickedFile{*openName, [bytes = openBytes] { return bytes; }};
    }
};
