#pragma once
// The viewport's question to a material: the value of a named shader parameter, and
// which shader input a sub-material or sub-map feeds.

#include <string>

#include "host/base/max_types.h"
#include "host/pb2/function_publishing.h"

inline constexpr Interface_ID IPARAMETER_TRANSLATOR_INTERFACE_ID{0x31230111, 0x1C385CE3};

class IParameterTranslator : public BaseInterface {
public:
    // What value points at in GetParameterValue: a bool, an int, or 1 to 4 floats
    // (colours are four floats with alpha).
    enum ShaderParameterType {
        ShaderParameterTypeInvalid = 0,
        ShaderParameterTypeBool = 1,
        ShaderParameterTypeInt = 2,
        ShaderParameterTypeFloat = 3,
        ShaderParameterTypeFloat2 = 4,
        ShaderParameterTypeFloat3 = 5,
        ShaderParameterTypeFloat4 = 6,
        ShaderParameterTypeColor = 7,
    };
    // The kind of object GetShaderInputParameterName asks about.
    enum SubMtlBaseType { SubMaterial = 0, SubTexmap = 1 };

    Interface_ID GetID() override { return IPARAMETER_TRANSLATOR_INTERFACE_ID; }
    // Writes the value of the named parameter at t; false for a name the material does
    // not know (value untouched).
    virtual bool GetParameterValue(const TimeValue t, const wchar_t* shaderParamName, void* value,
                                   ShaderParameterType type) = 0;
    // The shader input that sub-object index of the given kind feeds; false for none.
    virtual bool GetShaderInputParameterName(SubMtlBaseType type, int subMtlBaseIndex,
                                             std::wstring& shaderInputParamName) = 0;
    // Called before a round of GetParameterValue calls; false cancels the round.
    virtual bool OnPreParameterTranslate() = 0;
};
