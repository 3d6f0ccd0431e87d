#pragma once
// A gradation zone of the toon material.

#include <span>
#include <string>

#include "frame/lnt4_block_object.h"
#include "frame/lnt4_class_desc.h"
#include "host/base/geom.h"
#include "host/base/max_types.h"

class ParamBlockDesc2;
class Texmap;

class CDescLnt4Zone : public Lnt4ClassDesc {
public:
    CDescLnt4Zone();
    void* Create(BOOL loading) override;
};

class Lnt4Zone : public Lnt4BlockObject {
public:
    Lnt4Zone();

    ReferenceTarget* Clone(RemapDir& remap) override;

    // Positions in percent and the ID (1 to 8), at time 0.
    float GetPosMin();
    void SetPosMin(float value);
    float GetPosMax();
    void SetPosMax(float value);
    int GetZoneID();
    void SetZoneID(int id);
    void GetColor(Color& out, TimeValue t);
    void SetZoneColor(const Color& colour, TimeValue t);

    // The zone's maps as the material lists them: the colour map, then one per stroke.
    int GetStrokeCount() { return 0; }
    Texmap* GetZoneSubTexmap(int /*i*/) { return nullptr; }
    void SetZoneSubTexmap(int /*i*/, Texmap* /*map*/) {}
    std::wstring GetZoneSubTexmapName(int i);
};

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4ZoneBlockDescs();
