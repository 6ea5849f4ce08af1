#pragma once

#include <QCoroTask>
#include <QNetworkInterface>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

namespace tessary::ui {

enum class NetworkStatus { offline, unknownHost, unreachable, reachable, unknown };

// What the diagnosis asks of the machine; tests give their own.
class NetworkProbe {
public:
    virtual ~NetworkProbe() = default;
    // An interface that is up and not the loopback; a failure to list counts as connected.
    virtual QCoro::Task<bool> hasConnectedInterface() = 0;
    virtual QCoro::Task<bool> lookUp(QString host, std::chrono::milliseconds timeout) = 0;
    virtual QCoro::Task<bool> connectTo(QString host, quint16 port, std::chrono::milliseconds timeout) = 0;
};

// An interface that can carry traffic off this machine: up, running, not the loopback.
bool countsAsConnected(QNetworkInterface::InterfaceFlags flags);

// The machine's interfaces, name lookup and TCP connections.
std::unique_ptr<NetworkProbe> makeSystemNetworkProbe();

// The two public resolvers whose port 443 answers when the internet is reachable: the preference
// "internetCheckHosts" (comma-separated), else two well-known public DNS resolvers.
QStringList internetCheckHosts();

// Why the address in `text` could not be reached (a text without a host gets "https://" in front).
QCoro::Task<NetworkStatus> diagnoseConnection(QString text, NetworkProbe& probe);
QCoro::Task<NetworkStatus> diagnoseConnection(QString text);

// `prefix`, a space, and the status in words about the host of `text`.
QString connectionFailureMessage(const QString& prefix, const QString& text, NetworkStatus status);

} // namespace tessary::ui
