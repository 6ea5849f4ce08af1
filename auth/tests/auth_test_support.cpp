/*
 * Gives the tests one shared Qt application and a recorder for what Qt logs. LogCapture objects
 * share one list and one installed handler: the first to appear empties the list and hooks in, and
 * the last to go restores the handler found before.
 */
#include "auth/tests/auth_test_support.h"

#include <QCoreApplication>
#include <QMutex>

#include <cstdio>

namespace tessary::auth::testing {
namespace {

QMutex logMutex;
QStringList captured;
int captures = 0;
QtMessageHandler previous = nullptr;

void collect(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    {
        QMutexLocker lock(&logMutex);
        captured << message;
    }
    // Passed on outside the lock, so the earlier handler does not run with logMutex held.
    if (previous)
        previous(type, context, message);
}

} // namespace

void ensureApp()
{
    if (QCoreApplication::instance())
        return;
    // Static because QCoreApplication refers to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "auth_tests";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}

LogCapture::LogCapture()
{
    QMutexLocker lock(&logMutex);
    if (captures++ == 0) {
        captured.clear();
        previous = qInstallMessageHandler(collect);
    }
}

LogCapture::~LogCapture()
{
    QMutexLocker lock(&logMutex);
    if (--captures == 0)
        qInstallMessageHandler(previous);
}

QStringList LogCapture::lines() const
{
    QMutexLocker lock(&logMutex);
    return captured;
}

bool LogCapture::contains(const QString& text) const
{
    for (const QString& line : lines())
        if (line.contains(text))
            return true;
    return false;
}

} // namespace tessary::auth::testing
