#pragma once
// The handlers of the host's render and scene notifications, registered while the module
// is loaded. They reset cached engine results, build each frame's render info and motion
// data, let toon materials prepare for specific transparency and clear line render
// elements to their background.

#include <notify.h>

void OnPreRender(void* param, NotifyInfo* info);         // 20
void OnPostRender(void* param, NotifyInfo* info);        // 21
void OnPreRenderFrame(void* param, NotifyInfo* info);    // 22, the render context or none
void OnPostRenderFrame(void* param, NotifyInfo* info);   // 23, the render context or none
void OnRenderPhaseBegin(void* param, NotifyInfo* info);  // 93
void OnRenderPhaseEnd(void* param, NotifyInfo* info);    // 94, the render context or none
void OnRenderStateReset(void* param, NotifyInfo* info);  // 173, a pointer to an int32
void OnSceneReset(void* param, NotifyInfo* info);        // 5 and 7
