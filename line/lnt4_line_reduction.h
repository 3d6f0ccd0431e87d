#pragma once
// A reduction settings map, which thins lines with distance.

#include <memory>
#include <span>

#include "engine/draw_settings.h"
#include "frame/lnt4_block_object.h"
#include "frame/lnt4_class_desc.h"

class ParamBlockDesc2;

class CDescLnt4LineReduction : public Lnt4ClassDesc {
public:
    CDescLnt4LineReduction();
    void* Create(BOOL loading) override;
};

// Parameter ids of its block "basic".
enum : short {
    reduction_start = 0,
    reduction_end = 1,
    reduction_objectEnable = 2,
    reduction_objectNode = 3,
};

class Lnt4LineReduction : public Lnt4BlockObject {
public:
    Lnt4LineReduction();

    // The engine's record at t: start and end distances. The curve and the reference
    // object's position come with the map's own editor and evaluation.
    std::shared_ptr<Lnt4Lib::ReductionSettings> ToReductionSettings(TimeValue t);
};

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4LineReductionBlockDescs();
