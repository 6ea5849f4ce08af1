#pragma once

#include <QStringList>

// tessary-cli pod put-large|get-large|rm-large, dispatched by the "pod" group.
namespace tessary::cli {

int putLarge(const QStringList& args);
int getLarge(const QStringList& args);
int rmLarge(const QStringList& args);

} // namespace tessary::cli
