#include "host/notify/event_user.h"

#include <algorithm>
#include <vector>

namespace {

// UI thread only. Never destroyed: plug-ins may unregister from static destructors.
std::vector<EventUser*>& Users() {
    static auto* users = new std::vector<EventUser*>();
    return *users;
}

}  // namespace

namespace host {

void RegisterDeleteUser(EventUser* user) {
    auto& list = Users();
    if (user != nullptr && std::find(list.begin(), list.end(), user) == list.end())
        list.push_back(user);
}

void UnRegisterDeleteUser(EventUser* user) {
    auto& list = Users();
    list.erase(std::remove(list.begin(), list.end(), user), list.end());
}

void BroadcastDeleteEvent() {
    const std::vector<EventUser*> snapshot = Users();
    for (EventUser* user : snapshot) {
        const auto& list = Users();
        if (std::find(list.begin(), list.end(), user) != list.end()) user->Notify();
    }
}

std::size_t DeleteUserCount() {
    return Users().size();
}

}  // namespace host
