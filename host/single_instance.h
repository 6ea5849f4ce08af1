#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <functional>

namespace tessary::host {

// One running program per desktop session: the first start listens on a local socket in the
// session's runtime folder; a later start reaches it, asks it to come forward and leaves. (The
// login listens on a fixed loopback port, which two programs could not share.)
class SingleInstance : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(QString name = defaultName(), QObject* parent = nullptr);

    // True when another instance answered (and was asked to come forward).
    bool signalRunning(int timeoutMs = 1000);
    // Starts listening; `onRaise` runs for every later start. False when the name cannot be taken.
    bool listen(std::function<void()> onRaise);

    // $XDG_RUNTIME_DIR/tessary.socket; tessary-<uid> in the temporary folder without that folder.
    static QString defaultName();

private:
    QString _name;
    QLocalServer _server;
    std::function<void()> _onRaise;
};

} // namespace tessary::host
