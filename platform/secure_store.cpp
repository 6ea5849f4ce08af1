/*
 * Keeps secrets in a map in memory behind the coroutine interface; the operations have nothing to
 * wait for. Views for different namespaces share one map, where an entry is found by namespace and
 * key together.
 */
#include "platform/secure_store.h"

#include <map>
#include <utility>

namespace tessary::platform {
namespace {

using Entries = std::map<std::pair<QString, QString>, QString>; // (namespace, key) -> value

class MemorySecureStore : public SecureStore {
public:
    MemorySecureStore(std::shared_ptr<Entries> entries, QString space)
            : _entries(std::move(entries)), _space(std::move(space))
    {
    }

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        auto it = _entries->find({_space, key});
        co_return it == _entries->end() ? std::nullopt : std::optional<QString>(it->second);
    }
    QCoro::Task<void> write(QString key, QString value) override
    {
        (*_entries)[{_space, key}] = value;
        co_return;
    }
    QCoro::Task<bool> contains(QString key) override { co_return _entries->count({_space, key}) > 0; }
    QCoro::Task<void> remove(QString key) override
    {
        _entries->erase({_space, key});
        co_return;
    }
    std::shared_ptr<SecureStore> inNamespace(const QString& name) override
    {
        // The name replaces the current namespace and does not nest under it: asking for "a" and
        // then "b" from that gives plain "b". Two views with the same name see the same entries.
        return std::make_shared<MemorySecureStore>(_entries, name);
    }

private:
    // Shared ownership keeps the entries alive for a namespaced view after the store it came from
    // is gone.
    std::shared_ptr<Entries> _entries;
    QString _space;
};

} // namespace

std::shared_ptr<SecureStore> makeMemorySecureStore()
{
    // Each call starts a fresh map, so two stores made here share nothing.
    return std::make_shared<MemorySecureStore>(std::make_shared<Entries>(), QString());
}

} // namespace tessary::platform
