#pragma once
// Parameter rows several classes declare alike, in the descriptor's own argument form: each
// expands to one parameter of a ParamBlockDesc2 declaration, through its p_end. The values
// are cast to what the declaration reads for the type, so an int written for a float
// default still arrives as one.

#include <iparamb2.h>

// An animatable float with a float spinner (edit and spinner controls) and a range.
#define LNT4_FLOAT_PARAM(id, name, def, low, high, edit, spinner, scale, label)                  \
    id, name, TYPE_FLOAT, P_ANIMATABLE, label, p_default, static_cast<float>(def), p_range,      \
        static_cast<double>(low), static_cast<double>(high), p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, \
        edit, spinner, static_cast<float>(scale), p_end

// An animatable switch with a check box.
#define LNT4_CHECK_PARAM(id, name, def, control, label)                               \
    id, name, TYPE_BOOL, P_ANIMATABLE, label, p_default, static_cast<int>(def), p_ui, \
        TYPE_SINGLECHEKBOX, control, p_end

// A non-animated integer that the rollout's own combo or radio buttons drive.
#define LNT4_CHOICE_PARAM(id, name, def, low, high, label)                   \
    id, name, TYPE_INT, 0, label, p_default, static_cast<int>(def), p_range, \
        static_cast<int>(low), static_cast<int>(high), p_end
