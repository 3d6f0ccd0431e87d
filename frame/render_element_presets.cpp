#include "frame/render_element_presets.h"

#include <hold.h>

#include "frame/language.h"
#include "frame/lnt4_rend_elem_base.h"
#include "frame/mem_ini_handler.h"
#include "frame/param_ini.h"

bool IsPresetParamOfRenderElement(ParamID id) {
    return id > rendelem_bitmap;
}

bool LoadRenderElementPreset(MemIniHandler* list, const wchar_t* name, IParamBlock2* block) {
    if (!list || !block) return false;
    theHold.Begin();
    LoadParamBlockFromIni(*list, name, block, IsPresetParamOfRenderElement);
    theHold.Accept(ParamChangeLabel().c_str());
    return true;
}

void SaveRenderElementPreset(MemIniHandler* list, const wchar_t* name, IParamBlock2* block) {
    if (list && block) SaveParamBlockToIni(*list, name, block, IsPresetParamOfRenderElement);
}
