#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tessary::ui {

// When snap confinement keeps the program from the keyring, the dialog gives the one command
// that allows it, with the words around it.
struct SnapKeyringNotice {
    QString intro;
    QString command;
    QString outro;
};
// Only for a program running as a snap whose error names AppArmor and the Secret Service.
std::optional<SnapKeyringNotice> snapKeyringNotice(const QString& error, const QString& snapName);

// The command line of that dialog: copied to the clipboard on request, with a short notice.
class SecureStorageCommand : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString command MEMBER _command NOTIFY commandChanged)
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
    Q_PROPERTY(QString copyTip READ copyTip CONSTANT)

public:
    static constexpr int noticeMs = 4000;

    explicit SecureStorageCommand(QObject* parent = nullptr);

    QString notice() const { return _notice; }
    static QString copyTip();
    // Puts the command on the clipboard and says so for a few seconds.
    Q_INVOKABLE void copy();

Q_SIGNALS:
    void commandChanged();
    void noticeChanged();

private:
    void setNotice(const QString& notice);

    QString _command;
    QString _notice;
    QTimer _noticeTimer;
};

// The snap form of "Cannot access secure storage" over the window of `context`.
QCoro::Task<void> showSnapKeyringDialog(QPointer<QQuickItem> context, SnapKeyringNotice notice);

} // namespace tessary::ui
