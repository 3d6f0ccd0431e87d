#pragma once
// The line render element: an extra image of a render into which the line effect draws a
// second copy of its lines, restricted to the visible or hidden half, to chosen edge kinds
// and to chosen line set ids, over a background colour of its own.

#include <span>

#include "engine/draw_settings.h"
#include "engine/geometry.h"
#include "frame/lnt4_class_desc.h"
#include "frame/lnt4_rend_elem_base.h"

class MemIniHandler;
class ParamBlockDesc2;

// Parameters of the element's block beyond the shared ids 0 to 3 (RendElemParamId); id 8 is
// not used.
enum LineRendElemParamId {
    lineelem_lineBackgroundColorEnable = 4,
    lineelem_lineBackgroundColor = 5,
    lineelem_visibleLineEnable = 6,
    lineelem_hiddenLineEnable = 7,
    lineelem_outlineEnable = 9,
    lineelem_objectEnable = 10,
    lineelem_isectEnable = 11,
    lineelem_smoothEnable = 12,
    lineelem_matidEnable = 13,
    lineelem_normalEnable = 14,
    lineelem_linesetID = 15,  // 8 switches; entry i stands for line set id i + 1
    lineelem_selEnable = 16,
    lineelem_wireEnable = 17,
};

class CDescLnt4LineRendElem : public Lnt4ClassDesc {
public:
    CDescLnt4LineRendElem();
    void* Create(BOOL loading) override;
};

class Lnt4LineRendElem : public Lnt4RendElemBase {
public:
    // Named after the effect name, so a new element is called "Lintra 4 Line" in English.
    Lnt4LineRendElem();

    const MCHAR* GetName() override;
    // A new element with the remap's clone of the block; nothing else is copied.
    ReferenceTarget* Clone(RemapDir& remap) override;
    // The automatic rollout of the block, run by a Lnt4LineRendElemDlgProc with the module's
    // element presets.
    EffectParamDlg* CreateParamDialog(IRendParams* ip) override;

    // What the element's bitmap is cleared to before each frame's lines: the background
    // colour with alpha 0 when it is switched on at t, else transparent black.
    Lnt4Lib::ColorFloat GetBackgroundColor(TimeValue t);
};

// Fills the element's target for the line effect's drawing at t: its output bitmap as a
// raster, the halves it skips, and the edge kinds and line set ids it leaves out, appended
// in kind and id order to the lists handed in.
void BuildLineElementFilter(Lnt4LineRendElem& element, TimeValue t,
                            Lnt4Lib::RenderElementOutput& output);

// The module's presets of line render elements, "lintra4_preset_lineelem.txt" in the Presets
// folder; from module start-up to unload.
MemIniHandler& GetLineElementPresetList();
// Points the list at its file and reads it; a missing or unreadable file leaves it empty.
// Run once when the library initialises.
void LoadLineElementPresets();

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4LineRendElemBlockDescs();
