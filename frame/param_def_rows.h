#pragma once
// Compact declarations of parameter-block rows that several classes share.

#include "host/pb2/param_block_desc2.h"

// An animatable float with a float spinner (edit and spinner controls) and a range.
inline ParamDef FloatParam(ParamID id, const wchar_t* name, float def, double low, double high,
                           int edit, int spinner, float scale, int label) {
    return {.id = id,
            .internalName = name,
            .type = TYPE_FLOAT,
            .flags = P_ANIMATABLE,
            .defaultValue = def,
            .range = {low, high},
            .ui = {.control = ParamControl::FloatSpinner, .ids = {edit, spinner}, .scale = scale},
            .labelId = label};
}

// An animatable switch with a check box.
inline ParamDef CheckParam(ParamID id, const wchar_t* name, bool def, int control, int label) {
    return {.id = id,
            .internalName = name,
            .type = TYPE_BOOL,
            .flags = P_ANIMATABLE,
            .defaultValue = def,
            .ui = {.control = ParamControl::CheckBox, .ids = {control}},
            .labelId = label};
}

// A non-animated integer that the rollout's own combo or radio buttons drive.
inline ParamDef ChoiceParam(ParamID id, const wchar_t* name, int def, int low, int high,
                            int label) {
    return {.id = id,
            .internalName = name,
            .type = TYPE_INT,
            .defaultValue = def,
            .range = {static_cast<double>(low), static_cast<double>(high)},
            .labelId = label};
}
