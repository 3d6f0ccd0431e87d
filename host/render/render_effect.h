#pragma once
// Render effects and the common base of effects and render elements. The host applies
// the active effects of the scene's effect list to every rendered frame, in list order.

#include <string>

#include "host/base/max_types.h"
#include "host/plugin/superclass_ids.h"
#include "host/ref/reference_target.h"

class Bitmap;
class CheckAbortCallback;
class RenderGlobalContext;
class EffectParamDlg;
class IRendParams;

// Animatable flag: the user switched the effect off in the effect list.
inline constexpr DWORD A_ATMOS_DISABLED = 0x00100000;

class SpecialFX : public ReferenceTarget {
public:
    // The effect's name as the user sees it in the effect list; saved with the effect.
    std::wstring name;

    ~SpecialFX() override;
    virtual const MCHAR* GetName() { return L""; }
    // On unless the user switched the effect off.
    virtual BOOL Active(TimeValue /*t*/) { return TestAFlag(A_ATMOS_DISABLED) ? FALSE : TRUE; }
    void SetActive(bool on) { on ? ClearAFlag(A_ATMOS_DISABLED) : SetAFlag(A_ATMOS_DISABLED); }
    virtual void Update(TimeValue /*t*/, Interval& /*valid*/) {}
};

class Effect : public SpecialFX {
public:
    ~Effect() override;
    SClass_ID SuperClassID() override { return RENDER_EFFECT_CLASS_ID; }
    // Runs on the thread that renders, after the frame is shaded and element backgrounds
    // are filled. gc is null for a render without a render context.
    virtual void Apply(TimeValue /*t*/, Bitmap* /*bm*/, RenderGlobalContext* /*gc*/,
                       CheckAbortCallback* /*cb*/) {}
    // The effect's rollup in the effects dialog; none by default.
    virtual EffectParamDlg* CreateParamDialog(IRendParams* /*ip*/) { return nullptr; }
    // The host part of the stored data (the name in the effect list and whether the user
    // switched the effect off), as plain values; a class that writes chunks of its own saves
    // it inside one of them.
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;
};
