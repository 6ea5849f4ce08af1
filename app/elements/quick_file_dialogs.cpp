/*
 * Shows Qt Quick's FileDialog for saving or opening a file and lets a coroutine wait for the
 * choice. saveFile and openFile gather the dialog's properties; ask builds the dialog from the QML
 * text above them, opens it and waits until the QML handlers answer through the DialogReply. A
 * cancelled dialog comes back as an empty URL, which both callers turn into nullopt, while a
 * dialog that cannot be made and a file that cannot be written or read raise std::runtime_error.
 */
#include "app/elements/quick_file_dialogs.h"

#include "platform/private_files.h"
#include "ui_kit/elements/dialogs.h"

#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include <memory>
#include <stdexcept>

namespace tessary {
namespace {

// FileDialog answers through the reply object: the chosen file's URL, or nothing when rejected.
const QByteArray kDialog = R"(
import QtQuick
import QtQuick.Dialogs
FileDialog {
    objectName: "fileDialog"
    required property QtObject reply
    onAccepted: reply.answer(selectedFile)
    onRejected: reply.answer(undefined)
}
)";

constexpr int kOpenFile = 0; // FileDialog.OpenFile
constexpr int kSaveFile = 2; // FileDialog.SaveFile

// Media types other than JSON get an empty list, which leaves the dialog without a filter.
QStringList filtersFor(const QString& mediaType)
{
    if (mediaType == QStringLiteral("application/json"))
        return {QStringLiteral("JSON files (*.json)"), QStringLiteral("All files (*)")};
    return {};
}

class QuickFileDialogs : public platform::FileDialogs {
public:
    QuickFileDialogs(QQmlEngine* engine, QQuickWindow* window, QString startFolder)
            : _engine(engine), _window(window), _folder(std::move(startFolder))
    {
    }

    QCoro::Task<std::optional<QString>> saveFile(QByteArray bytes, QString fileName, QString mediaType) override
    {
        const QString folder = startFolder();
        QVariantMap properties;
        properties.insert(QStringLiteral("fileMode"), kSaveFile);
        properties.insert(QStringLiteral("currentFolder"), QUrl::fromLocalFile(folder));
        // Proposes a full path: folder `/docs` and name `a.json` start the dialog on
        // `/docs/a.json`.
        properties.insert(QStringLiteral("selectedFile"), QUrl::fromLocalFile(folder + QLatin1Char('/') + fileName));
        properties.insert(QStringLiteral("nameFilters"), filtersFor(mediaType));
        const QUrl chosen = co_await ask(properties);
        if (chosen.isEmpty())
            co_return std::nullopt;
        QSaveFile file(chosen.toLocalFile());
        // The steps run left to right and stop at the first failure, whose errorString goes into
        // the message. QSaveFile replaces the target only in commit, so a failed or short write
        // leaves an existing file as it was.
        if (!platform::openPrivateForWriting(file) || file.write(bytes) != bytes.size() || !file.commit())
            throw std::runtime_error(
                ("could not write " + chosen.toLocalFile() + ": " + file.errorString()).toStdString());
        co_return chosen.toString();
    }

    QCoro::Task<std::optional<platform::PickedFile>> openFile(QString title, QStringList nameFilters) override
    {
        QVariantMap properties;
        properties.insert(QStringLiteral("fileMode"), kOpenFile);
        properties.insert(QStringLiteral("title"), title);
        properties.insert(QStringLiteral("currentFolder"), QUrl::fromLocalFile(startFolder()));
        if (!nameFilters.isEmpty())
            properties.insert(QStringLiteral("nameFilters"), nameFilters);
        const QUrl chosen = co_await ask(properties);
        if (chosen.isEmpty())
            co_return std::nullopt;
        const QString path = chosen.toLocalFile();
        // Reading is put off until this function is called. It holds its own copy of the path, so
        // it works after the coroutine has ended; a file removed in the meantime raises at that
        // point, not here.
        platform::PickedFile picked{chosen.fileName(), [path] {
                                        QFile file(path);
                                        if (!file.open(QIODevice::ReadOnly))
                                            throw std::runtime_error(
                                                ("could not read " + path + ": " + file.errorString()).toStdString());
                                        return file.readAll();
                                    }};
        co_return picked;
    }

private:
    // The documents folder unless told otherwise; the home folder when there is none.
    QString startFolder() const
    {
        QString folder
            = _folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) : _folder;
        // Tested at every call, so a given start folder that no longer exists also gives way to
        // the home folder.
        return QDir(folder).exists() ? folder : QDir::homePath();
    }

    // The chosen file, or an empty URL when cancelled or when the window has gone.
    QCoro::Task<QUrl> ask(QVariantMap properties)
    {
        // The QPointers turn null when the engine or window is destroyed, so a late call stops
        // here instead of using a dead object.
        if (!_engine || !_window)
            throw std::runtime_error("no window for the file dialog");
        QQmlComponent component(_engine.data());
        component.setData(kDialog, QUrl(QStringLiteral("qrc:/Tessary/App/FileDialog.qml")));
        // Freed by deleteLater because the coroutine can be resumed from the reply's own signal,
        // and deleting an object while it is still emitting is not allowed.
        std::unique_ptr<ui::DialogReply, void (*)(ui::DialogReply*)> reply(
            new ui::DialogReply, [](ui::DialogReply* r) { r->deleteLater(); });
        // The QML declares `reply` as required, so it has to be among the initial properties;
        // creation does not succeed without it.
        properties.insert(QStringLiteral("reply"), QVariant::fromValue<QObject*>(reply.get()));
        properties.insert(QStringLiteral("parentWindow"), QVariant::fromValue<QObject*>(_window.data()));
        QObject* dialog = component.createWithInitialProperties(properties);
        if (!dialog)
            throw std::runtime_error(("file dialog: " + component.errorString()).toStdString());
        dialog->setParent(_window.data());
        // A dialog can go without being accepted or rejected, for instance together with its
        // parent window. This answers in its place; without it the wait below would never end.
        QObject::connect(dialog, &QObject::destroyed, reply.get(), [r = reply.get()] { r->answer(QVariant()); });
        QMetaObject::invokeMethod(dialog, "open");
        const QVariant answer = co_await qCoro(reply.get(), &ui::DialogReply::answered);
        QObject::disconnect(dialog, nullptr, reply.get(), nullptr);
        dialog->deleteLater();
        // An invalid QVariant, as given on rejection, converts to an empty QUrl.
        co_return answer.toUrl();
    }

    QPointer<QQmlEngine> _engine;
    QPointer<QQuickWindow> _window;
    QString _folder;
};

} // namespace

// The result keeps neither the engine nor the window alive; both stay with their owner.
std::shared_ptr<platform::FileDialogs> makeQuickFileDialogs(
    QQmlEngine* engine, QQuickWindow* window, QString startFolder)
{
    return std::make_shared<QuickFileDialogs>(engine, window, std::move(startFolder));
}

} // namespace tessary
