#pragma once

// Shared by the service tests: one application object, the debug log as a list of lines,
// and a memory preferences store registered for the duration of a test.

#include "platform/platform_services.h"
#include "platform/preferences_store.h"

#include <QCoreApplication>
#include <QStringList>

namespace tessary::testing {

inline void ensureApplication()
{
    static int argc = 1;
    static char name[] = "tessary-tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// Collects every debug line written while it lives.
class LogCapture {
public:
    LogCapture()
    {
        _previous = qInstallMessageHandler(&LogCapture::handle);
        lines().clear();
    }
    ~LogCapture() { qInstallMessageHandler(_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    static QStringList& lines()
    {
        static QStringList all;
        return all;
    }
    // The lines that begin with the prefix.
    static QStringList startingWith(const QString& prefix)
    {
        QStringList out;
        for (const QString& line : lines())
            if (line.startsWith(prefix))
                out.append(line);
        return out;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) { lines().append(message); }
    QtMessageHandler _previous = nullptr;
};

// A fresh in-memory preferences store for each test.
inline std::shared_ptr<platform::PreferencesStore> freshPreferences()
{
    auto store = platform::makeMemoryPreferencesStore();
    platform::PlatformServices::provide<platform::PreferencesStore>(store);
    return store;
}

} // namespace tessary::testing
