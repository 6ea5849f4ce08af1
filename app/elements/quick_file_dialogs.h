#pragma once

#include "platform/file_dialogs.h"

#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>

#include <memory>

namespace tessary {

// The file dialogs of Qt Quick (QtQuick.Dialogs FileDialog) over `window`, made in `engine`, starting
// in `startFolder` (empty: the user's documents folder).
std::shared_ptr<platform::FileDialogs> makeQuickFileDialogs(
    QQmlEngine* engine, QQuickWindow* window, QString startFolder = {});

} // namespace tessary
