#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>

#include <functional>

namespace tessary::ui {

// The busy dialog over the window of `context`: a looping animation, the message and "Cancel",
// which closes it and runs `onCancel`. It cannot be dismissed any other way. Nothing without a
// window. The dialog lives until close() or the window goes.
class SolidBusyDialog : public QObject {
    Q_OBJECT
public:
    static QPointer<SolidBusyDialog> show(
        QPointer<QQuickItem> context, const QString& message, std::function<void()> onCancel);
    void close();
    // Shows `address` with "Copy the link", which puts it on the clipboard.
    void offerLink(const QString& address);

private Q_SLOTS:
    void onCancelled();
    void onCopyLink();

private:
    SolidBusyDialog(QObject* popup, std::function<void()> onCancel);
    QPointer<QObject> _popup;
    std::function<void()> _onCancel;
};

} // namespace tessary::ui
