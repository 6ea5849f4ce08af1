#include "ui_kit/backup/backup_qml.h"

#include "ui_kit/backup/solid_backup_dialog.h"

namespace tessary::ui {

void SolidBackupOpener::open(QQuickItem* context)
{
    // The dialog reports its own outcome; nothing waits for it here.
    showBackupDialog(QPointer<QQuickItem>(context));
}

} // namespace tessary::ui
