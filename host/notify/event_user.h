#pragma once
// Delete events: users told when the host deletes the selected nodes.

#include <cstddef>

class EventUser {
public:
    virtual ~EventUser() = default;
    virtual void Notify() = 0;
};

namespace host {
// The core interface forwards its Register/UnRegisterDeleteUser here.
// A user is registered at most once; unregistering an unknown one does nothing.
void RegisterDeleteUser(EventUser* user);
void UnRegisterDeleteUser(EventUser* user);
// Called by node deletion; delivery is in registration order and tolerates
// (un)registration from inside a user's Notify.
void BroadcastDeleteEvent();
std::size_t DeleteUserCount();
}  // namespace host
