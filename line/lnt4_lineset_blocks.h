#pragma once
// The line set's six parameter-block descriptors. Block ids, parameter ids and internal
// names are stored scene data and the scripting names of the line set's properties.
//
// The visible and hidden halves share one declaration each for the edge switches and the
// reduction switches; the per-half descriptors rename every parameter with a suffix, so
// the stored names read "edgeOutlineVisible", "sizeReductionEnableHidden" and so on.

#include <span>
#include <string>
#include <vector>

#include <iparamb2.h>

// Parameter ids of the main block.
enum : ParamID {
    lineset_name = 0,
    lineset_objects = 1,
    lineset_enable = 2,
    lineset_mtls = 3,
    lineset_weldEdgesBetweenObjects = 4,
    lineset_maskHiddenLinesOfOtherLinesets = 5,
    lineset_load = 6,
    lineset_save = 7,
    lineset_ID = 8,
};

// Parameter ids of the edge blocks.
enum : ParamID {
    lineset_edgeOutline = 0,
    lineset_edgeObject = 1,
    lineset_edgeIsect = 2,
    lineset_edgeSmooth = 3,
    lineset_edgeMatID = 4,
    lineset_edgeNormal = 5,
    lineset_edgeNormalMax = 6,
    lineset_edgeNormalMin = 7,
    lineset_specificOutlineEnable = 9,
    lineset_specificObjectEnable = 10,
    lineset_specificIsectEnable = 11,
    lineset_specificSmoothEnable = 12,
    lineset_specificMatIDEnable = 13,
    lineset_specificNormalEnable = 14,
    lineset_edgeWire = 15,
    lineset_specificWireEnable = 16,
    lineset_edgeSel = 17,
    lineset_specificSelEnable = 18,
    lineset_edgeSelfIsect = 19,
    lineset_openEdgeOutline = 20,
    lineset_openEdgeObject = 21,
    lineset_groupOutline = 22,
};

// Parameter ids of the reduction-switch blocks.
enum : ParamID {
    lineset_sizeReductionEnable = 0,
    lineset_alphaReductionEnable = 5,
};

// Block ids; each equals the line set's reference that holds the block.
enum : BlockID {
    lineset_main_block = 0,
    lineset_dampRoll_block = 1,
    lineset_edgeVisible_block = 2,
    lineset_edgeHidden_block = 3,
    lineset_dampVisible_block = 4,
    lineset_dampHidden_block = 5,
};

// Gives every parameter of a descriptor its declared name followed by a suffix, and
// gives the declared names back when it goes. The suffixed texts live here, so the
// descriptor's borrowed names stay valid as long as this record does.
class ParamNameSuffix {
public:
    // Nothing happens for a null descriptor or suffix.
    ParamNameSuffix(ParamBlockDesc2* desc, const wchar_t* suffix);
    ~ParamNameSuffix();
    ParamNameSuffix(const ParamNameSuffix&) = delete;
    ParamNameSuffix& operator=(const ParamNameSuffix&) = delete;

private:
    ParamBlockDesc2* desc = nullptr;
    std::vector<const wchar_t*> declaredNames;  // by definition order
    std::vector<std::wstring> suffixedNames;    // sized once, so the texts never move
};

class LinesetEdgeBaseParamBlockDesc2 : public ParamBlockDesc2 {
public:
    LinesetEdgeBaseParamBlockDesc2(BlockID id, const wchar_t* internalName);
};

class LinesetEdgeVisibleParamBlockDesc2 : public LinesetEdgeBaseParamBlockDesc2 {
public:
    LinesetEdgeVisibleParamBlockDesc2(const wchar_t* internalName, BlockID id,
                                      const wchar_t* suffix);

private:
    ParamNameSuffix rename;
};

class LinesetEdgeHiddenParamBlockDesc2 : public LinesetEdgeBaseParamBlockDesc2 {
public:
    // Also switches the edge kinds off by default: a new line set draws no hidden lines.
    LinesetEdgeHiddenParamBlockDesc2(const wchar_t* internalName, BlockID id,
                                     const wchar_t* suffix);

private:
    ParamNameSuffix rename;
};

class LinesetDampBaseParamBlockDesc2 : public ParamBlockDesc2 {
public:
    LinesetDampBaseParamBlockDesc2(const wchar_t* internalName, BlockID id, const wchar_t* suffix);

private:
    ParamNameSuffix rename;
};

// Keeps the owning line effects' object and material lists in step with "objects" and
// "mtls".
class LinesetPBAccessor : public PBAccessor {
public:
    void Set(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t) override;
    void TabChanged(tab_changes change, Tab<PB2Value>* tab, ReferenceMaker* owner, ParamID id,
                    int tabIndex, int count) override;
};

// Reads or writes a line settings file when "load" or "save" is set by the user or a
// script; the host never calls it for loads, clones, resets, undo or redo.
class LineSetAccessor : public PBAccessor {
public:
    void Set(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t) override;
};

// The six descriptors in block order.
std::span<ParamBlockDesc2* const> GetLinesetBlockDescs();
