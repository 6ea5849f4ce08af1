#pragma once

#include "platform/run_sync.h"

#include <QCoroTask>
#include <QStringList>

// The Qt application of a pod test binary, made on first use with an in-memory secure store and
// preferences; from then on every log line is kept.
void ensureTestApp();
QStringList& capturedLog();

// runSync with the test application made first. A task runs up to its first wait when it is
// made, so call ensureTestApp() before making the first one.
template <typename T> T wait(QCoro::Task<T>&& task)
{
    ensureTestApp();
    return tessary::platform::runSync(std::move(task));
}
