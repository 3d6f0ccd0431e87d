#pragma once
// Broadcast notifications: plug-ins register (callback, parameter, code) triples and the
// host calls them, in registration order, when it broadcasts that code.

#include <cstddef>

#include "host/base/win_types.h"

struct NotifyInfo {
    int intcode = 0;
    void* callParam = nullptr;  // what the broadcast carries; null for most codes
};

using NOTIFYPROC = void (*)(void* param, NotifyInfo* info);

// Codes the host broadcasts. Where the host gives no name of its own, the name says what the
// event means to its receivers.
inline constexpr int NOTIFY_SYSTEM_PRE_RESET = 5;
inline constexpr int NOTIFY_SYSTEM_PRE_NEW = 7;
inline constexpr int NOTIFY_FILE_PRE_OPEN = 9;  // callParam: pointer to the file type (0 = scene)
inline constexpr int NOTIFY_FILE_POST_OPEN = 10;
inline constexpr int NOTIFY_FILE_PRE_MERGE = 11;   // callParam: none, or a merge parameter
inline constexpr int NOTIFY_FILE_POST_MERGE = 12;  // callParam: as for the pre-merge event
inline constexpr int NOTIFY_FILE_PRE_SAVE = 13;
inline constexpr int NOTIFY_FILE_POST_SAVE = 14;
// After NOTIFY_FILE_PRE_OPEN when the open fails; callParam: pointer to the file type.
inline constexpr int NOTIFY_FILE_OPEN_FAILED = 15;
inline constexpr int NOTIFY_PRE_RENDER = 20;
inline constexpr int NOTIFY_POST_RENDER = 21;
inline constexpr int NOTIFY_PRE_RENDERFRAME = 22;   // callParam: the render global context, or none
inline constexpr int NOTIFY_POST_RENDERFRAME = 23;  // callParam: the render global context, or none
// 59 and 60 both tell object lists that the scene's contents changed.
inline constexpr int NOTIFY_OBJECT_LIST_CHANGED = 59;
inline constexpr int NOTIFY_OBJECT_LIST_REPLACED = 60;
inline constexpr int NOTIFY_SCENE_PRE_DELETED_NODE = 68;  // callParam: the node leaving the scene
inline constexpr int NOTIFY_SYSTEM_SHUTDOWN = 73;
inline constexpr int NOTIFY_SYSTEM_STARTUP = 80;
inline constexpr int NOTIFY_SYSTEM_SHUTDOWN_FINAL =
    82;                                         // last call before unload; free shared pictures
inline constexpr int NOTIFY_COLOR_CHANGE = 85;  // the UI colour scheme changed
inline constexpr int NOTIFY_RENDER_PHASE_OPEN = 93;
inline constexpr int NOTIFY_RENDER_PHASE_CLOSE =
    94;  // callParam: the render global context, or none
inline constexpr int NOTIFY_SCENE_UNDO = 97;
inline constexpr int NOTIFY_SCENE_REDO = 98;
inline constexpr int NOTIFY_EXTERNAL_MERGED_NODE =
    102;  // callParam: the node merged content sits under
inline constexpr int NOTIFY_EXTERNAL_MERGED = 104;
inline constexpr int NOTIFY_PRE_MODIFIER_DELETED = 115;  // callParam: the node and the modifier
inline constexpr int NOTIFY_MTL_EVENT = 154;             // callParam: a material
// 159/160 and 161/162 bracket the cloning of nodes; 162 also asks object modifiers to rebind.
inline constexpr int NOTIFY_PRE_NODES_CLONED = 159;
inline constexpr int NOTIFY_POST_NODES_CLONED = 160;
inline constexpr int NOTIFY_PRE_CLONE_PASS = 161;
inline constexpr int NOTIFY_POST_CLONE_PASS = 162;
inline constexpr int NOTIFY_RENDER_STATE_RESET = 173;  // callParam: pointer to an int32 (acts on 1)

// Answer 1 on success, 0 for a null callback.
int RegisterNotification(NOTIFYPROC proc, void* param, int code);
// Removes one matching registration (the earliest); answers 1 when one was removed, else 0.
int UnRegisterNotification(NOTIFYPROC proc, void* param, int code);
// Calls every registration of the code in registration order on the calling thread.
// Handlers may register or unregister during delivery: a registration made during a
// broadcast is not called by it, one removed before its turn is skipped.
void BroadcastNotification(int code);
void BroadcastNotification(int code, void* callParam);

namespace host {
std::size_t NotificationRegistrationCount();
std::size_t NotificationRegistrationCount(int code);
}  // namespace host
