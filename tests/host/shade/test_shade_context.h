#pragma once
// A shade context whose answers are plain fields a test sets: one shading point with
// its normal, view, coordinates and lights.

#include <vector>

#include "host/base/geom.h"
#include "host/base/point2.h"
#include "host/shade/default_shade_context.h"
#include "host/shade/light_desc.h"

namespace shade_test {

class TestShadeContext : public host::DefaultShadeContext {
public:
    Point3 p{0.0f, 0.0f, -10.0f};
    Point3 n{0.0f, 0.0f, 1.0f};
    Point3 view{0.0f, 0.0f, -1.0f};
    Point3 uvw;
    Point3 duvw;
    Point2 screenUV;
    std::vector<LightDesc*> lights;
    bool inEditor = false;
    int nodeId = -1;
    TimeValue time = 0;

    TestShadeContext() {
        ambientLight = Color(0.0f, 0.0f, 0.0f);
        ResetOutput(0);
    }
    void SetLights(std::vector<LightDesc*> l) {
        lights = std::move(l);
        nLights = static_cast<int>(lights.size());
    }

    BOOL InMtlEditor() override { return inEditor ? TRUE : FALSE; }
    int NodeID() override { return nodeId; }
    TimeValue CurTime() override { return time; }
    LightDesc* Light(int i) override {
        return i >= 0 && i < static_cast<int>(lights.size()) ? lights[static_cast<std::size_t>(i)]
                                                             : nullptr;
    }
    Point3 P() override { return p; }
    Point3 Normal() override { return n; }
    void SetNormal(Point3 nn) override { n = nn; }
    Point3 V() override { return view; }
    void SetView(Point3 v) override { view = v; }
    Point3 UVW(int /*channel*/) override { return uvw; }
    Point3 DUVW(int /*channel*/) override { return duvw; }
    void ScreenUV(Point2& uv, Point2& duv) override {
        uv = screenUV;
        duv = Point2(0.0f, 0.0f);
    }
};

}  // namespace shade_test
