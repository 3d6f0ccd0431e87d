#pragma once
// The toon material's advanced settings material.

#include <atomic>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

#include "frame/lnt4_class_desc.h"
#include "host/base/max_types.h"
#include "host/shade/mtl.h"
#include "line/lnt4_block_object_of.h"
#include "material/mtl_ex_values.h"

class INode;
class LightDesc;
class ParamBlockDesc2;
class ShadeContext;

class CDescLnt4MtlEx : public Lnt4ClassDesc {
public:
    CDescLnt4MtlEx();
    void* Create(BOOL loading) override;
};

class Lnt4MtlEx : public Lnt4BlockObjectOf<Mtl> {
public:
    Lnt4MtlEx();

    // The values cached for the frame. Until the block's parameters arrive with the
    // advanced settings' update, SetValues stands in for that update; either one lets the
    // light strength table be built again.
    const MtlExValues& Values() const { return values; }
    void SetValues(const MtlExValues& v);

    // The listed lights and their strengths (percent), in list order.
    const std::vector<INode*>& GetLights() const { return lights; }
    const std::vector<float>& GetLightStrengths() const { return lightStrengths; }
    // Appends the nodes not listed yet, each with strength 100.
    void AddLights(const std::vector<INode*>& nodes);
    void SetLightStrengths(const std::vector<float>& strengths);

    // Builds the strength of every listed light node once per frame, outside the
    // material editor and with specific lights on. Render threads call it concurrently;
    // only the first builds.
    void BuildLightStrengthTable(ShadeContext& sc);
    // The built strength of a light (a fraction); 1.0 for a light without a node, an
    // unlisted light, a listed light without a strength, or before the table is built.
    float LightStrength(LightDesc* light) const;
    // Lets the next BuildLightStrengthTable build again (at the start of a frame).
    void InvalidateLightStrengthTable() { strengthTableBuilt.store(false); }

    // Whether specific transparency is on at t; it comes with the advanced settings.
    bool IsSpecificTranspOn(TimeValue /*t*/) { return false; }

private:
    MtlExValues values;
    std::vector<INode*> lights;
    std::vector<float> lightStrengths;
    // Keyed by node, because render instances may list their lights in other orders.
    std::vector<std::pair<INode*, float>> strengthTable;
    std::atomic<bool> strengthTableBuilt{false};
    std::mutex strengthTableMutex;  // guards building strengthTable
};

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4MtlExBlockDescs();
