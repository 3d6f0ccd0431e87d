#pragma once
// Render elements: extra images of a render (one per element), filled from the shade
// outputs' element values and by effects. The scene's render element manager lists them
// in order; element i of the manager receives the shade output's element value i.

#include "host/base/max_types.h"
#include "host/pb2/function_publishing.h"
#include "host/render/render_effect.h"

class PBBitmap;
class ShadeContext;
class IllumParams;
class EffectParamDlg;
class IRendParams;

// GetInterface(ULONG) with this id answers the element as IRenderElement.
inline constexpr ULONG IREND_ELEM_INTERFACE = 0xEFFEEFFE;

class IRenderElement : public SpecialFX {
public:
    ~IRenderElement() override;
    SClass_ID SuperClassID() override { return RENDER_ELEMENT_CLASS_ID; }
    void* GetInterface(ULONG id) override = 0;
    using SpecialFX::GetInterface;

    virtual void SetEnabled(BOOL enabled) = 0;
    virtual BOOL IsEnabled() const = 0;
    virtual void SetFilterEnabled(BOOL filterEnabled) = 0;
    virtual BOOL IsFilterEnabled() = 0;
    virtual BOOL BlendOnMultipass() = 0;
    virtual BOOL AtmosphereApplied() = 0;
    virtual BOOL ShadowsApplied() = 0;
    virtual void SetElementName(const MCHAR* newName) = 0;
    virtual const MCHAR* ElementName() = 0;
    // The element-name setter the 2015 and 2016 hosts have beside SetElementName. Elements
    // built for the later hosts leave it alone.
    virtual void SetElementNameOlder(MCHAR* /*newName*/) {}
    // The element's output bitmap record (borrowed; null when the element has none).
    virtual void SetPBBitmap(PBBitmap* bitmap) = 0;
    virtual void GetPBBitmap(PBBitmap*& bitmap) const = 0;
    // The element's rollup in the render dialog's element panel; none by default.
    virtual EffectParamDlg* CreateParamDialog(IRendParams* /*ip*/) { return nullptr; }
};

class MaxRenderElement : public IRenderElement {
public:
    ~MaxRenderElement() override;
    void* GetInterface(ULONG id) override {
        return id == IREND_ELEM_INTERFACE ? this : SpecialFX::GetInterface(id);
    }
    using IRenderElement::GetInterface;
    // Index of this element's value in a shade output's element values; the render loop
    // sets it before shading.
    int ShadeOutputIndex() const { return shadeOutputIndex; }
    void SetShadeOutputIndex(int index) { shadeOutputIndex = index; }
    // Called by materials after their illumination, so an element can write its value
    // for surfaces it does not otherwise handle.
    virtual void PostIllum(ShadeContext& /*sc*/, IllumParams& /*illum*/) {}

private:
    int shadeOutputIndex = -1;
};

class BaseRenderElement : public MaxRenderElement {
public:
    ~BaseRenderElement() override;
};

// The scene's ordered list of render elements, implemented by the host
// (host::HostRenderElementMgr).
class IRenderElementMgr : public FPMixinInterface {
public:
    // Appends; refuses (FALSE) null, a target that is not a render element, or one that
    // is listed already.
    virtual BOOL AddRenderElement(ReferenceTarget* element) = 0;
    virtual BOOL RemoveRenderElement(ReferenceTarget* element) = 0;
    virtual void RemoveAllRenderElements() = 0;
    virtual int NumRenderElements() = 0;
    // Null outside the list or for a listed target that is not a render element.
    virtual IRenderElement* GetRenderElement(int index) = 0;
};

namespace host {
// The element's output bitmap record, as a value (null when the element has none).
inline PBBitmap* ElementBitmap(const IRenderElement& element) {
    PBBitmap* bitmap = nullptr;
    element.GetPBBitmap(bitmap);
    return bitmap;
}
}  // namespace host
