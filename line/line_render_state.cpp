#include "line/line_render_state.h"

#include <vector>

#include <bitmap.h>
#include <imtl.h>
#include <iparamb2.h>
#include <maxapi.h>
#include <plugapi.h>
#include <render.h>
#include <renderelements.h>

#include "frame/lnt4_class_desc.h"
#include "frame/module_seams.h"
#include "frame/notification_registration.h"
#include "frame/render_global_user.h"
#include "frame/trace_scene.h"
#include "line/lnt4_fileout.h"
#include "line/lnt4_frame_render_info.h"
#include "line/lnt4_line.h"
#include "line/lnt4_line_rend_elem.h"
#include "line/lnt4_line_xref.h"
#include "line/modeless_check_abort_callback.h"
#include "line/render_notifications.h"

namespace {

// The handlers are registered at load, before the state they keep is made, and removed
// at unload. Keeping them here means every module that uses the render state has them.
const NotificationRegistration renderStateRegistrations[] = {
    {OnRenderPhaseEnd, NOTIFY_RENDER_PHASE_CLOSE},   {OnRenderPhaseBegin, NOTIFY_RENDER_PHASE_OPEN},
    {OnRenderStateReset, NOTIFY_RENDER_STATE_RESET}, {OnPostRender, NOTIFY_POST_RENDER},
    {OnPostRenderFrame, NOTIFY_POST_RENDERFRAME},    {OnPreRender, NOTIFY_PRE_RENDER},
    {OnPreRenderFrame, NOTIFY_PRE_RENDERFRAME},      {OnSceneReset, NOTIFY_SYSTEM_PRE_NEW},
    {OnSceneReset, NOTIFY_SYSTEM_PRE_RESET},
};

LineRenderState state;

// Toon materials trace against the current info and skip the frame's own render phase.
[[maybe_unused]] const bool traceSceneSourceSet = [] {
    SetTraceSceneSource(
        {.currentScene = []() -> const Lnt4Lib::Scene* { return GetCurrentFrameRenderInfo(); },
         .outsideMainFrameRender = IsOutsideMainFrameRender});
    return true;
}();

bool IsLineEffect(Effect* effect) {
    return IsOfClass(effect, GetLnt4LineDesc());
}

bool IsLineXref(Effect* effect) {
    return IsOfClass(effect, GetLnt4LineXrefDesc());
}

// One 16-bit channel of a colour channel; NaN counts as 0.
WORD ToChannel16(float value) {
    const float clamped = !(value > 0.0f) ? 0.0f : value > 1.0f ? 1.0f : value;
    return static_cast<WORD>(clamped * 65535.0f);
}

// The abort callback of a reflection map's line drawing: no window; it stops when the
// user cancels.
class DummyCheckAbort : public CheckAbortCallback {
public:
    BOOL Check() override { return GetCOREInterface()->GetCancel(); }
    BOOL Progress(int /*done*/, int /*total*/) override { return FALSE; }
    void SetTitle(const MCHAR* /*title*/) override {}
};

}  // namespace

LineRenderState& GetLineRenderState() {
    return state;
}

bool IsRendering() {
    return state.rendering;
}

bool IsOutsideMainFrameRender() {
    return !state.renderPhase || GetCurrentFrameRenderInfo() != GetMainFrameRenderInfo();
}

std::shared_ptr<ModelessCheckAbortCallback> GetCheckAbortCallback(int threadCount,
                                                                  CheckAbortCallback* inner) {
    if (!state.abortCallback)
        state.abortCallback = std::make_shared<ModelessCheckAbortCallback>(threadCount, inner);
    else
        state.abortCallback->SetThreadCount(threadCount, inner);
    return state.abortCallback;
}

void ReleaseCheckAbortCallback() {
    state.abortCallback.reset();
}

void ResetLineRenderState() {
    GetMainFrameRenderInfo()->Clear();
    Interface* core = GetCOREInterface();
    for (int i = 0; i < core->NumEffects(); ++i) {
        Effect* effect = core->GetEffect(i);
        if (IsLineEffect(effect)) {
            ReleaseLineEffect(static_cast<Lnt4Line*>(effect));
        } else if (IsLineXref(effect)) {
            ReleaseXrefLineEffects(static_cast<Lnt4LineXref*>(effect));
        }
    }
}

void CollectMaterials(MtlList& list, Mtl* mtl) {
    if (!mtl || list.FindMtl(mtl) >= 0) return;
    list.AddMtl(mtl, FALSE);
    for (int i = 0; i < mtl->NumSubMtls(); ++i)
        CollectMaterials(list, mtl->GetSubMtl(i));
}

Tab<Lnt4RenderGlobalMaterial*> GetRenderGlobalMaterials() {
    Tab<Lnt4RenderGlobalMaterial*> result;
    for (int i = 0; i < state.materials.Count(); ++i) {
        auto* user = dynamic_cast<Lnt4RenderGlobalMaterial*>(state.materials[i]);
        if (user) result.Append(1, &user);
    }
    return result;
}

void PrepareSpecificTranspTables(RenderGlobalContext* context) {
    const Tab<Lnt4RenderGlobalMaterial*> users = GetRenderGlobalMaterials();
    for (int i = 0; i < users.Count(); ++i)
        users[i]->PrepareSpecificTranspTable(context);
}

Tab<Lnt4Line*> GetActiveLineEffects(TimeValue t) {
    Tab<Lnt4Line*> result;
    Interface* core = GetCOREInterface();
    for (int i = 0; i < core->NumEffects(); ++i) {
        Effect* effect = core->GetEffect(i);
        if (!effect || !effect->Active(t)) continue;
        if (IsLineEffect(effect)) {
            Lnt4Line* line = static_cast<Lnt4Line*>(effect);
            result.Append(1, &line);
        } else if (IsLineXref(effect)) {
            // A reference's line effects draw at its place, active or not.
            const Tab<Lnt4Line*> referenced = static_cast<Lnt4LineXref*>(effect)->GetLineEffects();
            for (int k = 0; k < referenced.Count(); ++k) {
                Lnt4Line* line = referenced[k];
                if (line) result.Append(1, &line);
            }
        }
    }
    return result;
}

Tab<Lnt4FileOut*> GetActiveFileOutputs(TimeValue t) {
    Tab<Lnt4FileOut*> result;
    Interface* core = GetCOREInterface();
    for (int i = 0; i < core->NumEffects(); ++i) {
        Effect* effect = core->GetEffect(i);
        if (!effect || !effect->Active(t) || !IsOfClass(effect, GetLnt4FileoutDesc())) {
            continue;
        }
        Lnt4FileOut* output = static_cast<Lnt4FileOut*>(effect);
        result.Append(1, &output);
    }
    return result;
}

Tab<Lnt4LineRendElem*> GetLineRenderElements(RenderGlobalContext* context) {
    Tab<Lnt4LineRendElem*> result;
    if (!context) return result;
    const int count = context->NRenderElements();
    for (int i = 0; i < count; ++i) {
        IRenderElement* element = context->GetRenderElement(i);
        if (!IsOfClass(element, GetLnt4LineRendElemDesc())) continue;
        if (!element->IsEnabled()) continue;
        PBBitmap* output = nullptr;
        element->GetPBBitmap(output);
        if (!output || !output->bm) continue;
        Lnt4LineRendElem* line = static_cast<Lnt4LineRendElem*>(element);
        result.Append(1, &line);
    }
    return result;
}

void FillBitmapWithColor(Bitmap* bitmap, const Lnt4Lib::ColorFloat& color) {
    if (!bitmap) return;
    const int width = bitmap->Width();
    const int height = bitmap->Height();
    if (width <= 0) return;
    const BMM_Color_64 pixel{ToChannel16(color.r), ToChannel16(color.g), ToChannel16(color.b),
                             ToChannel16(color.a)};
    std::vector<BMM_Color_64> row(static_cast<std::size_t>(width), pixel);
    for (int y = 0; y < height; ++y)
        bitmap->PutPixels(0, y, width, row.data());
}

void DrawLnt4LineForRefMap(Lnt4RefMap* map, Bitmap* bitmap, RenderGlobalContext* context,
                           TimeValue t, BOOL mirror, Point4* clipPlanes, int clipPlaneCount) {
    const Tab<Lnt4Line*> lines = GetActiveLineEffects(t);
    if (lines.Count() == 0) return;
    DummyCheckAbort abort;
    for (int i = 0; i < lines.Count(); ++i) {
        lines[i]->DrawForReferenceMap(map, t, bitmap, context, &abort, mirror, clipPlanes,
                                      clipPlaneCount);
        ReleaseLineEffect(lines[i]);
    }
}
