#include "frame/render_element_preset_filter.h"

#include "frame/lnt4_rend_elem_base.h"

bool IsPresetParamOfRenderElement(ParamID id) {
    return id > rendelem_bitmap;
}
