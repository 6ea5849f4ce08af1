#include "pod/tests/test_event_loop.h"

#include <QCoreApplication>

QStringList& capturedLog()
{
    static QStringList lines;
    return lines;
}

void ensureTestApp()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "pod_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
        capturedLog().append(message);
    });
}
