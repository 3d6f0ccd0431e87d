#pragma once
// Post-load callbacks: registered while a file loads, run once after the whole file has
// loaded, lowest priority number first.

#include <cstddef>

class ILoad;  // host/scenefile

class PostLoadCallback {
public:
    virtual ~PostLoadCallback() = default;
    virtual void proc(ILoad* iload) = 0;
    virtual int Priority() { return 5; }  // 0 first .. 10 last
};

namespace host {
// The loader's RegisterPostLoadCallback lands here. The caller keeps ownership.
void RegisterPostLoadCallback(PostLoadCallback* cb);
// Runs every registered callback once, by priority (registration order within one
// priority), then forgets them. Callbacks registered meanwhile run in the same pass.
void RunPostLoadCallbacks(ILoad* iload);
std::size_t PendingPostLoadCallbackCount();
void ClearPostLoadCallbacks();
}  // namespace host
