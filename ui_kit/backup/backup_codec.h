#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <optional>

// The bulk steps of a backup file (Base64, gzip) split over several threads: a backup is mostly
// one string of a hundred megabytes or more, and one core takes seconds over it.
namespace tessary::ui {

// Runs work(begin, end) over [0, size) in pieces of about `grain` (a multiple of `align`), the
// first on the calling thread and the rest on threads of their own; the first exception is raised
// again here once all pieces have ended.
void inParallel(
    qsizetype size, qsizetype grain, qsizetype align, const std::function<void(qsizetype begin, qsizetype end)>& work);

QByteArray toBase64Parallel(QByteArrayView bytes);
// Nothing for text that is not strict Base64 (padding only at the end, no white space).
std::optional<QByteArray> fromBase64Parallel(QByteArrayView text);

// One ordinary gzip member whose deflate blocks were made side by side: any gzip reader opens it.
QByteArray gzipParallel(QByteArrayView bytes);

} // namespace tessary::ui
