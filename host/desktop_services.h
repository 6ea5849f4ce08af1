#pragma once

#include <QQmlEngine>
#include <QQuickWindow>

namespace tessary::host {

// Registers the machine's services for the libraries: browser, keychain, preferences, clipboard
// and what the program says about itself. Before the first screen loads.
void registerPlatformServices();
// The services that need the main window: file dialogs over it and the window manager.
void registerWindowServices(QQmlEngine* engine, QQuickWindow* window);

} // namespace tessary::host
