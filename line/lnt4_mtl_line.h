#pragma once
// The line-functions material, which overrides line settings per material.

#include <span>

#include "frame/lnt4_block_object_of.h"
#include "frame/lnt4_class_desc.h"
#include "host/base/tab.h"
#include "host/pb2/param_types.h"
#include "host/shade/mtl.h"

class INode;
class ParamBlockDesc2;

class CDescLnt4MtlLine : public Lnt4ClassDesc {
public:
    CDescLnt4MtlLine();
    void* Create(BOOL loading) override;
};

// Parameters of the "basic" block; ids and names are stored with scenes.
enum : ParamID {
    mtlline_isectDisable = 0,
    mtlline_maskingDisable = 1,
    mtlline_maskingOffTargetsEnable = 2,
    mtlline_maskHiddenLinesTargetsEnable = 3,
    mtlline_maskingOffObjects = 28,
    mtlline_maskingOffMtls = 29,
    mtlline_maskHiddenLinesObjects = 30,
    mtlline_maskHiddenLinesMtls = 31,
};

// A material that is never shaded: it carries line settings for the surfaces it is
// assigned to, which the line effect reads at render time.
class Lnt4MtlLine : public Lnt4BlockObjectOf<Mtl> {
public:
    Lnt4MtlLine();

    ULONG Requirements(int /*subMtlNum*/) override { return 0; }

    bool IsIsectDisabled(TimeValue t);
    bool IsMaskingDisabled(TimeValue t);
    bool IsMaskingOffTargetsEnabled(TimeValue t);
    bool IsMaskHiddenLinesTargetsEnabled(TimeValue t);
    // Per edge kind; off, 0 and black for kinds 8, 9 and anything outside 0 to 9.
    bool GetReplaceEnable(TimeValue t, int kind);
    float GetReplaceAmount(TimeValue t, int kind);  // percent
    Color GetReplaceColor(TimeValue t, int kind);

    // Every entry of the target lists, read at time 0; an entry may be empty.
    Tab<INode*> GetMaskingOffObjects();
    Tab<Mtl*> GetMaskingOffMtls();
    Tab<INode*> GetMaskHiddenLinesObjects();
    Tab<Mtl*> GetMaskHiddenLinesMtls();
};

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4MtlLineBlockDescs();
