#pragma once

#include <QString>
#include <QTemporaryDir>

namespace tessary::testing {

// A pod server of a test's own (not the shared one), for tests that crash and restart it. It is
// seeded like the shared one; made before anything reads podServer(), it becomes the server that
// podServer() describes to this process and its children. Starting takes about 15 s.
class OwnPodServer {
public:
    OwnPodServer(); // throws std::runtime_error when it does not start
    ~OwnPodServer();
    OwnPodServer(const OwnPodServer&) = delete;
    OwnPodServer& operator=(const OwnPodServer&) = delete;

    // Kills the server process at once, as a crash would; writes in flight are left half done.
    void kill();
    // Starts it again on the same data folder and address.
    void start();
    // Stops the process where it stands: connections are accepted and never answered.
    void hang();
    void resume();
    // The data folder (the server's file store).
    QString dataFolder() const;

private:
    void run(const QString& script, const QStringList& args) const;

    QTemporaryDir _state;
    QString _info;
};

} // namespace tessary::testing
