/*
 * Works out why a server could not be reached and puts the answer into words. diagnoseConnection
 * takes the host from the text and asks a NetworkProbe for three things in turn: a connected
 * interface, the host's name, a TCP connection. A later step runs only when the one before it
 * succeeded, so the first failure decides the status. A failed lookup or connection is followed by
 * a try at the check hosts, which tells a lost internet connection from a wrong name or a silent
 * server. The waits are coroutine waits, so they need a running Qt event loop.
 */
#include "ui_kit/login/connection_diagnosis.h"

#include "platform/preferences_store.h"

#include <QCoroAbstractSocket>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace tessary::ui {
namespace {

using namespace std::chrono_literals;

QUrl parse(const QString& text)
{
    QUrl url(text.trimmed());
    if (url.host().isEmpty())
        url = QUrl(QStringLiteral("https://") + text.trimmed());
    return url;
}

class SystemNetworkProbe : public NetworkProbe {
public:
    QCoro::Task<bool> hasConnectedInterface() override
    {
        const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
        if (interfaces.isEmpty())
            co_return true; // listing failed: do not claim offline
        for (const QNetworkInterface& i : interfaces)
            if (countsAsConnected(i.flags()))
                co_return true;
        co_return false;
    }

    QCoro::Task<bool> lookUp(QString host, std::chrono::milliseconds timeout) override
    {
        // A numeric address needs no name lookup and counts as found.
        QHostAddress literal;
        if (literal.setAddress(host))
            co_return true;
        // The lookup's handler is bound to this object. If the coroutine ends first, the object
        // goes with it and the handler cannot write to locals that no longer exist.
        QObject context;
        bool done = false;
        bool found = false;
        QTimer timer;
        timer.setSingleShot(true);
        const int id = QHostInfo::lookupHost(host, &context, [&](const QHostInfo& info) {
            done = true;
            found = info.error() == QHostInfo::NoError && !info.addresses().isEmpty();
            timer.start(0); // wakes the wait below at once
        });
        // One timer serves both the answer and the time limit: the handler restarts it with 0, so
        // the same timeout signal ends the wait early. If the handler has already run, there is
        // nothing to wait for.
        if (!done) {
            timer.start(timeout);
            co_await qCoro(&timer, &QTimer::timeout);
        }
        // The limit ran out without an answer; found is still false, so a slow lookup counts as a
        // failed one.
        if (!done)
            QHostInfo::abortHostLookup(id);
        co_return found;
    }

    QCoro::Task<bool> connectTo(QString host, quint16 port, std::chrono::milliseconds timeout) override
    {
        QTcpSocket socket;
        socket.connectToHost(host, port);
        const bool connected = co_await qCoro(&socket).waitForConnected(timeout);
        // Only the completed connection matters, so the socket is dropped at once without a
        // closing exchange.
        socket.abort();
        co_return connected;
    }
};

// Two tries one second apart.
template <class Attempt> QCoro::Task<bool> twice(Attempt attempt)
{
    // The attempt is a callable rather than a task because a second try needs a newly started
    // task.
    const bool first = co_await attempt();
    if (first)
        co_return true;
    QTimer pause;
    pause.setSingleShot(true);
    pause.start(1s);
    co_await pause;
    co_return co_await attempt();
}

QCoro::Task<bool> internetReachable(NetworkProbe& probe)
{
    // The hosts are tried one after another and the first that answers ends the loop. With two
    // hosts and no answer this takes up to 6 seconds.
    for (const QString& host : internetCheckHosts()) {
        const bool reached = co_await probe.connectTo(host, 443, 3s);
        if (reached)
            co_return true;
    }
    co_return false;
}

} // namespace

bool countsAsConnected(QNetworkInterface::InterfaceFlags flags)
{
    return flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning)
        && !flags.testFlag(QNetworkInterface::IsLoopBack);
}

std::unique_ptr<NetworkProbe> makeSystemNetworkProbe()
{
    return std::make_unique<SystemNetworkProbe>();
}

QStringList internetCheckHosts()
{
    const QString stored = platform::preferences()->getString(QStringLiteral("internetCheckHosts")).value_or(QString());
    QStringList hosts;
    // SkipEmptyParts keeps entries made of spaces, hence the second test: "a, ,b" gives a and b. A
    // stored "," leaves nothing and falls through to the built-in pair, so the list is never
    // empty.
    for (const QString& host : stored.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!host.trimmed().isEmpty())
            hosts << host.trimmed();
    if (hosts.isEmpty())
        hosts = {QStringLiteral("1.1.1.1"), QStringLiteral("8.8.8.8")};
    return hosts;
}

QCoro::Task<NetworkStatus> diagnoseConnection(QString text, NetworkProbe& probe)
{
    // The probe is held by reference and must outlive the task. With the system probe and two
    // check hosts, the longest run is about 28 seconds: 11 for the lookups (5 + 1 + 5), 11 for the
    // connections and 6 for the check hosts.
    const QUrl url = parse(text);
    const QString host = url.host();
    if (host.isEmpty())
        co_return NetworkStatus::unknown;
    const bool connected = co_await probe.hasConnectedInterface();
    if (!connected)
        co_return NetworkStatus::offline;
    const auto lookUp = [&] { return probe.lookUp(host, 5s); };
    const bool found = co_await twice(lookUp);
    // Names also fail to resolve when the internet is down, so the failure is blamed on the name
    // only if a check host answers. The built-in check hosts are numeric and need no lookup
    // themselves.
    if (!found) {
        const bool internet = co_await internetReachable(probe);
        co_return internet ? NetworkStatus::unknownHost : NetworkStatus::offline;
    }
    // A port in the address wins; otherwise http means 80 and any other scheme 443.
    const quint16 port = quint16(url.port(url.scheme() == QLatin1String("http") ? 80 : 443));
    const auto connect = [&] { return probe.connectTo(host, port, 5s); };
    const bool reached = co_await twice(connect);
    if (reached)
        co_return NetworkStatus::reachable;
    const bool internet = co_await internetReachable(probe);
    co_return internet ? NetworkStatus::unreachable : NetworkStatus::offline;
}

QCoro::Task<NetworkStatus> diagnoseConnection(QString text)
{
    // This frame owns the probe, so the inner task is awaited here rather than handed back to the
    // caller, which would leave it with a destroyed probe.
    auto probe = makeSystemNetworkProbe();
    co_return co_await diagnoseConnection(std::move(text), *probe);
}

QString connectionFailureMessage(const QString& prefix, const QString& text, NetworkStatus status)
{
    // Parsed by the same rule as the diagnosis, so the message names the host that was tested,
    // without scheme, port or path. A text that yields no host is quoted whole.
    QString host = parse(text).host();
    if (host.isEmpty())
        host = text;
    QString reason;
    switch (status) {
    case NetworkStatus::offline:
        reason
            = QStringLiteral("This device is not connected to the internet — check your Wi-Fi or cable and try again.");
        break;
    case NetworkStatus::unknownHost:
        reason = QStringLiteral(
            "The internet is reachable but the server name %1 cannot be found — check that the address "
            "is correct.")
                     .arg(host);
        break;
    case NetworkStatus::unreachable:
        reason = QStringLiteral("%1 is not responding — the server may be down, or blocked by a firewall.").arg(host);
        break;
    case NetworkStatus::reachable:
        reason = QStringLiteral("%1 is reachable, so the connection is fine. The sign-in did not complete — the login "
                                "window may have been closed, or the server refused the request. Please try again.")
                     .arg(host);
        break;
    case NetworkStatus::unknown:
        reason = QStringLiteral("The server may be inaccessible or down.");
        break;
    }
    return prefix + QLatin1Char(' ') + reason;
}

} // namespace tessary::ui
