#pragma once
// A texture map of one grey value, which remembers where it was last sampled.

#include "engine/geometry.h"
#include "engine/texmap_context.h"
#include "engine/texmap_interface.h"

namespace Lnt4Lib::testing {

class ConstantMap final : public TexmapInterface {
public:
    explicit ConstantMap(float value) : value(value) {}
    ColorFloat& EvalColor(ColorFloat& out, TexmapContext&) override {
        out = {value, value, value, 1.0f};
        return out;
    }
    float EvalMono(TexmapContext& context) override {
        lastPoint = context.GetScreenUV();
        return value;
    }
    float value;
    Point2 lastPoint;
};

}  // namespace Lnt4Lib::testing
