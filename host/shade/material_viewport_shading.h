#pragma once
// How a material is shown in the viewports: the standard or the hardware shading model,
// and how many map levels the viewport may show.

#include "host/base/max_types.h"
#include "host/pb2/function_publishing.h"

inline constexpr Interface_ID IMATERIAL_VIEWPORT_SHADING_INTERFACE_ID{0x3AE06719, 0x65847F74};

class IMaterialViewportShading : public BaseInterface {
public:
    enum ShadingModel { Standard = 0, Hardware = 1 };

    Interface_ID GetID() override { return IMATERIAL_VIEWPORT_SHADING_INTERFACE_ID; }
    virtual bool IsShadingModelSupported(ShadingModel model) const = 0;
    virtual ShadingModel GetCurrentShadingModel() const = 0;
    // Answers false for a model the material does not support.
    virtual bool SetCurrentShadingModel(ShadingModel model) = 0;
    virtual int GetSupportedMapLevels() const = 0;
};
