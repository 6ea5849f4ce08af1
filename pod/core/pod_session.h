#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <typeindex>
#include <unordered_map>
#include <utility>

namespace tessary::pod {

// Headers that authorise one request ("Authorization" and "DPoP"), asked for with the exact URL
// and method about to be sent; it throws when nobody is logged in.
using PodRequestSigner
    = std::function<QCoro::Task<QList<std::pair<QByteArray, QByteArray>>>(QUrl url, QByteArray method)>;

// The WebID the session works for, asked at each use: nothing while nobody is logged in.
using WebIdSource = std::function<std::optional<QString>()>;

struct PodSessionSetup {
    PodRequestSigner signer;
    WebIdSource webId;
    // The app folder below the pod root; empty: the application's canonical name.
    QString appDirName;
};

// Everything the pod library keeps between calls for one program or one test: how requests are
// signed, whose pod it is, the app folder, the HTTP client and the key caches. Built by whoever
// owns the login (the program's start, a test fixture) and in force while it lives; when several
// live, the newest is in force. Its end closes the HTTP client (requests in flight end with a
// connection error) and drops every cached key.
class PodSession {
public:
    explicit PodSession(PodSessionSetup setup);
    ~PodSession();
    PodSession(const PodSession&) = delete;
    PodSession& operator=(const PodSession&) = delete;

    // The session in force; NotLoggedInException when there is none.
    static PodSession& active();
    static PodSession* activeOrNull();

    const PodRequestSigner& signer() const { return _setup.signer; }
    std::optional<QString> webId() const;
    QString appDirName() const;
    // The app folder chosen after the session was made (the login screen's setting).
    void setAppDirName(QString name) { _setup.appDirName = std::move(name); }

    // One layer's state in this session, made on first use. A coroutine that holds it across a
    // suspension must keep the shared pointer, not a reference: a part can be dropped meanwhile.
    template <typename Part> std::shared_ptr<Part> share()
    {
        std::shared_ptr<void>& slot = _parts[std::type_index(typeid(Part))];
        if (!slot)
            slot = std::make_shared<Part>();
        return std::static_pointer_cast<Part>(slot);
    }
    template <typename Part> Part& part() { return *share<Part>(); }
    template <typename Part> bool holds() const { return _parts.count(std::type_index(typeid(Part))) != 0; }
    // Drops one part; whoever still shares it keeps it until done.
    template <typename Part> void drop() { _parts.erase(std::type_index(typeid(Part))); }

private:
    PodSessionSetup _setup;
    std::unordered_map<std::type_index, std::shared_ptr<void>> _parts;
};

} // namespace tessary::pod
