#include "host/notify/time_change_callback.h"

#include <algorithm>
#include <vector>

namespace {

// UI thread only. Never destroyed: plug-ins may unregister from static destructors.
std::vector<TimeChangeCallback*>& Callbacks() {
    static auto* callbacks = new std::vector<TimeChangeCallback*>();
    return *callbacks;
}

}  // namespace

namespace host {

void RegisterTimeChangeCallback(TimeChangeCallback* cb) {
    auto& list = Callbacks();
    if (cb != nullptr && std::find(list.begin(), list.end(), cb) == list.end()) list.push_back(cb);
}

void UnRegisterTimeChangeCallback(TimeChangeCallback* cb) {
    auto& list = Callbacks();
    list.erase(std::remove(list.begin(), list.end(), cb), list.end());
}

void BroadcastTimeChange(TimeValue t) {
    const std::vector<TimeChangeCallback*> snapshot = Callbacks();
    for (TimeChangeCallback* cb : snapshot) {
        const auto& list = Callbacks();
        if (std::find(list.begin(), list.end(), cb) != list.end()) cb->TimeChanged(t);
    }
}

std::size_t TimeChangeCallbackCount() {
    return Callbacks().size();
}

}  // namespace host
