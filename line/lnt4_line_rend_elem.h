#pragma once
// The line render element.

#include <span>
#include <string>

#include "engine/draw_settings.h"
#include "engine/geometry.h"
#include "frame/lnt4_class_desc.h"
#include "host/base/geom.h"
#include "host/render/render_element.h"
#include "line/lnt4_block_object_of.h"

class ParamBlockDesc2;

class CDescLnt4LineRendElem : public Lnt4ClassDesc {
public:
    CDescLnt4LineRendElem();
    void* Create(BOOL loading) override;
};

// The element's switches and background are plain members until its parameter block
// carries them.
class Lnt4LineRendElem : public Lnt4BlockObjectOf<BaseRenderElement> {
public:
    Lnt4LineRendElem();

    void SetEnabled(BOOL on) override { enabled = on != FALSE; }
    BOOL IsEnabled() override { return enabled ? TRUE : FALSE; }
    void SetFilterEnabled(BOOL on) override { filterEnabled = on != FALSE; }
    BOOL IsFilterEnabled() override { return filterEnabled ? TRUE : FALSE; }
    BOOL BlendOnMultipass() override { return FALSE; }
    BOOL AtmosphereApplied() override { return FALSE; }
    BOOL ShadowsApplied() override { return FALSE; }
    void SetElementName(const MCHAR* newName) override { elementName = newName ? newName : L""; }
    const MCHAR* ElementName() override { return elementName.c_str(); }
    void SetPBBitmap(PBBitmap* output) override { bitmap = output; }
    PBBitmap* GetPBBitmap() override { return bitmap; }

    // What the element's bitmap is cleared to before each frame's lines: the background
    // colour with alpha 0 when it is switched on, else transparent black.
    Lnt4Lib::ColorFloat GetBackgroundColor(TimeValue t);
    void SetBackground(bool enable, const Color& color);

private:
    bool enabled = true;
    bool filterEnabled = true;
    std::wstring elementName;
    PBBitmap* bitmap = nullptr;  // borrowed from the render
    bool backgroundEnable = false;
    Color backgroundColor{1.0f, 1.0f, 1.0f};
};

// The element's target for the line effect's drawing at t: its output bitmap. Its line set,
// edge-kind and visible/hidden filters arrive with the element's own parameters; until
// then it receives every line.
Lnt4Lib::RenderElementOutput BuildLineElementFilter(Lnt4LineRendElem& element, TimeValue t);

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4LineRendElemBlockDescs();
