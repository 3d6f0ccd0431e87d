#include "host/notify/notify.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

namespace {

struct Registration {
    NOTIFYPROC proc = nullptr;
    void* param = nullptr;
    int code = 0;
    std::uint64_t serial = 0;  // tells a registration apart from a later identical one
};

struct NotifyRegistry {
    std::mutex mutex;
    std::vector<Registration> entries;  // in registration order; guarded by mutex
    std::uint64_t nextSerial = 1;
};

// Never destroyed: plug-ins may unregister from their own static destructors at exit.
NotifyRegistry& TheNotifyRegistry() {
    static NotifyRegistry* registry = new NotifyRegistry();
    return *registry;
}

}  // namespace

int RegisterNotification(NOTIFYPROC proc, void* param, int code) {
    if (proc == nullptr) return 0;
    NotifyRegistry& r = TheNotifyRegistry();
    std::lock_guard lock(r.mutex);
    r.entries.push_back({proc, param, code, r.nextSerial++});
    return 1;
}

int UnRegisterNotification(NOTIFYPROC proc, void* param, int code) {
    NotifyRegistry& r = TheNotifyRegistry();
    std::lock_guard lock(r.mutex);
    auto it = std::find_if(r.entries.begin(), r.entries.end(), [&](const Registration& e) {
        return e.proc == proc && e.param == param && e.code == code;
    });
    if (it == r.entries.end()) return 0;
    r.entries.erase(it);
    return 1;
}

void BroadcastNotification(int code) {
    BroadcastNotification(code, nullptr);
}

void BroadcastNotification(int code, void* callParam) {
    NotifyRegistry& r = TheNotifyRegistry();
    std::vector<Registration> snapshot;
    {
        std::lock_guard lock(r.mutex);
        for (const Registration& e : r.entries)
            if (e.code == code) snapshot.push_back(e);
    }
    for (const Registration& e : snapshot) {
        {
            // Skip a registration a previous handler removed.
            std::lock_guard lock(r.mutex);
            bool present = std::any_of(r.entries.begin(), r.entries.end(),
                                       [&](const Registration& x) { return x.serial == e.serial; });
            if (!present) continue;
        }
        NotifyInfo info{code, callParam};
        e.proc(e.param, &info);
    }
}

namespace host {

std::size_t NotificationRegistrationCount() {
    NotifyRegistry& r = TheNotifyRegistry();
    std::lock_guard lock(r.mutex);
    return r.entries.size();
}

std::size_t NotificationRegistrationCount(int code) {
    NotifyRegistry& r = TheNotifyRegistry();
    std::lock_guard lock(r.mutex);
    return static_cast<std::size_t>(std::count_if(
        r.entries.begin(), r.entries.end(), [&](const Registration& e) { return e.code == code; }));
}

}  // namespace host
