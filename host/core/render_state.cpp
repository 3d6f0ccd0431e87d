#include "host/core/render_state.h"

#include <atomic>
#include <cmath>
#include <vector>

#include "host/core/core_interface.h"
#include "host/core/interface.h"
#include "host/ref/reference_maker.h"
#include "host/render/host_render_element_mgr.h"
#include "host/render/render_effect.h"
#include "host/render/render_element.h"

namespace {

constexpr float DefaultImageAspect = 4.0f / 3.0f;

// The scene's render effects, in the order they are applied. Each entry is a reference,
// so an effect lives while the list or anyone else holds it.
class EffectList final : public ReferenceMaker {
public:
    ~EffectList() override { Clear(); }

    int Count() const { return static_cast<int>(effects.size()); }
    Effect* At(int i) const {
        if (i < 0 || i >= Count() || !effects[i]) return nullptr;
        return static_cast<Effect*>(effects[i]);
    }
    void Append(Effect* effect) {
        effects.push_back(nullptr);
        if (ReplaceReference(Count() - 1, effect) != REF_SUCCEED) effects.pop_back();
    }
    void Delete(int i) {
        if (i < 0 || i >= Count()) return;
        // Release first: the host deletes an effect that nothing else holds.
        ReplaceReference(i, nullptr);
        effects.erase(effects.begin() + i);
    }
    void Clear() {
        while (!effects.empty())
            Delete(Count() - 1);
    }

    int NumRefs() override { return Count(); }
    RefTargetHandle GetReference(int i) override {
        return i >= 0 && i < Count() ? effects[i] : nullptr;
    }
    void SetReference(int i, RefTargetHandle target) override {
        if (i >= 0 && i < Count()) effects[i] = target;
    }
    void GetClassName(MSTR& s) override { s = L"EffectList"; }

private:
    std::vector<RefTargetHandle> effects;
};

struct RenderState {
    std::atomic<int> timeType{REND_TIMESINGLE};
    std::atomic<float> imageAspect{DefaultImageAspect};
    std::atomic<bool> abortRequested{false};  // render threads and effects ask
    std::atomic<bool> cancel{false};
};

RenderState& TheRenderState() {
    static RenderState state;
    return state;
}

EffectList& Effects() {
    static EffectList list;
    return list;
}

}  // namespace

int host::CoreInterface::NumEffects() {
    return Effects().Count();
}

Effect* host::CoreInterface::GetEffect(int i) {
    return Effects().At(i);
}

void host::CoreInterface::AddEffect(Effect* effect) {
    if (effect && effect->SuperClassID() == RENDER_EFFECT_CLASS_ID) Effects().Append(effect);
}

void host::CoreInterface::DeleteEffect(int i) {
    Effects().Delete(i);
}

int host::CoreInterface::GetRendTimeType() {
    return TheRenderState().timeType.load();
}

float host::CoreInterface::GetRendImageAspect() {
    return TheRenderState().imageAspect.load();
}

BOOL host::CoreInterface::CheckForRenderAbort() {
    return TheRenderState().abortRequested.load() ? TRUE : FALSE;
}

void host::CoreInterface::AbortRender() {
    TheRenderState().abortRequested.store(true);
}

BOOL host::CoreInterface::GetCancel() {
    return TheRenderState().cancel.load() ? TRUE : FALSE;
}

namespace host {

bool SetRendTimeType(int type) {
    if (type < REND_TIMESINGLE || type > REND_TIMEPICKUP) return false;
    TheRenderState().timeType.store(type);
    return true;
}

bool SetRendImageAspect(float aspect) {
    if (!std::isfinite(aspect) || aspect <= 0.0f) return false;
    TheRenderState().imageAspect.store(aspect);
    return true;
}

void SetCancel(bool cancel) {
    TheRenderState().cancel.store(cancel);
}

bool RenderAbortRequested() {
    return TheRenderState().abortRequested.load();
}

void ClearRenderAbort() {
    TheRenderState().abortRequested.store(false);
}

void ResetRenderState() {
    Effects().Clear();
    RenderElementManager()->RemoveAllRenderElements();
    RenderState& s = TheRenderState();
    s.timeType.store(REND_TIMESINGLE);
    s.imageAspect.store(DefaultImageAspect);
    s.abortRequested.store(false);
    s.cancel.store(false);
}

}  // namespace host
