/*
 * Builds one QIcon from PNG resources, such as :/tessary/icons/tessary-32.png for 32 px.
 */
#include "host/window_icon.h"

namespace tessary::host {

QIcon windowIcon()
{
    QIcon icon;
    for (const int size : {16, 32, 64, 128})
        icon.addFile(QStringLiteral(":/tessary/icons/tessary-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace tessary::host
