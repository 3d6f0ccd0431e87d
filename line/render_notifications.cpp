#include "line/render_notifications.h"

#include <cstdint>

#include <bitmap.h>
#include <inode.h>
#include <iparamb2.h>
#include <render.h>
#include <windows.h>

#include "frame/object_motion_detector.h"
#include "frame/render_global_user.h"
#include "line/line_render_state.h"
#include "line/lnt4_frame_render_info.h"
#include "line/lnt4_line.h"
#include "line/lnt4_line_rend_elem.h"

namespace {

RenderGlobalContext* ContextOf(NotifyInfo* info) {
    return info ? static_cast<RenderGlobalContext*>(info->callParam) : nullptr;
}

bool IsMtlEditorRender(const RenderGlobalContext* context) {
    return context && context->inMtlEdit;
}

}  // namespace

void OnPreRender(void* /*param*/, NotifyInfo* /*info*/) {
    LineRenderState& state = GetLineRenderState();
    state.rendering = true;
    ResetLineRenderState();
    ClearObjectMotionDetectors(GetObjectMotionDetectors());
    state.materials.Empty();
    state.materialsGathered = false;
}

void OnPostRender(void* /*param*/, NotifyInfo* /*info*/) {
    LineRenderState& state = GetLineRenderState();
    ReleaseCheckAbortCallback();
    state.materials.Empty();
    ClearObjectMotionDetectors(GetObjectMotionDetectors());
    state.rendering = false;
}

void OnPreRenderFrame(void* /*param*/, NotifyInfo* info) {
    RenderGlobalContext* context = ContextOf(info);
    if (IsMtlEditorRender(context)) return;
    ResetLineRenderState();
    if (!context || context->NumRenderInstances() <= 0) return;

    LineRenderState& state = GetLineRenderState();
    const TimeValue t = context->time;
    if (!state.materialsGathered) {
        for (int i = 0; i < context->NumRenderInstances(); ++i) {
            RenderInstance* instance = context->GetRenderInstance(i);
            INode* node = instance ? instance->GetINode() : nullptr;
            if (node) CollectMaterials(state.materials, node->GetMtl());
        }
        state.materialsGathered = true;
    }

    // Everyone is asked both questions, whatever the others answered.
    bool infoNeeded = false;
    bool motionNeeded = false;
    auto ask = [&](Lnt4RenderGlobalUser& user) {
        if (user.NeedsFrameRenderInfo(t)) infoNeeded = true;
        if (user.NeedsObjectMotion(t)) motionNeeded = true;
    };
    const Tab<Lnt4Line*> lines = GetActiveLineEffects(t);
    for (int i = 0; i < lines.Count(); ++i)
        ask(*lines[i]);
    const Tab<Lnt4RenderGlobalMaterial*> materials = GetRenderGlobalMaterials();
    for (int i = 0; i < materials.Count(); ++i)
        ask(*materials[i]);
    if (!infoNeeded && !motionNeeded) return;

    Lnt4FrameRenderInfo* frameInfo = GetMainFrameRenderInfo();
    if (!frameInfo->Initialize(*context, 0, nullptr, Matrix3())) {
        OutputDebugStringW(L"Lnt4FrameRenderInfo::Initialize() error.\n");
        return;
    }
    if (motionNeeded) UpdateObjectMotionDetectors(GetObjectMotionDetectors(), *frameInfo);
}

void OnPostRenderFrame(void* /*param*/, NotifyInfo* info) {
    RenderGlobalContext* context = ContextOf(info);
    if (IsMtlEditorRender(context)) return;
    const Tab<Lnt4LineRendElem*> elements = GetLineRenderElements(context);
    for (int i = 0; i < elements.Count(); ++i) {
        Lnt4LineRendElem* element = elements[i];
        PBBitmap* output = nullptr;
        element->GetPBBitmap(output);
        FillBitmapWithColor(output->bm, element->GetBackgroundColor(context->time));
    }
}

void OnRenderPhaseBegin(void* /*param*/, NotifyInfo* /*info*/) {
    GetLineRenderState().renderPhase = true;
}

void OnRenderPhaseEnd(void* /*param*/, NotifyInfo* info) {
    GetLineRenderState().renderPhase = false;
    RenderGlobalContext* context = ContextOf(info);
    if (IsMtlEditorRender(context)) return;
    PrepareSpecificTranspTables(context);
}

void OnRenderStateReset(void* /*param*/, NotifyInfo* info) {
    const auto* value = info ? static_cast<const std::int32_t*>(info->callParam) : nullptr;
    if (value && *value == 1) ResetLineRenderState();
}

void OnSceneReset(void* /*param*/, NotifyInfo* /*info*/) {
    ResetLineRenderState();
}
