// Linked into the libFuzzer builds only: the libraries' notices for every input slow a run down
// many times over and bury its reports.
#include <QtGlobal>

namespace {
void dropMessage(QtMsgType, const QMessageLogContext&, const QString&) { }
const QtMessageHandler installed = qInstallMessageHandler(dropMessage);
} // namespace
