#pragma once
// The reflection/refraction map that draws lines into reflections. It wraps a base map (a
// host Reflect/Refract map when new) and evaluates as that map does; its own work is done
// while the host builds the automatic maps before a frame: the base map renders its views
// through a context of this map's, which draws the lines of every active line effect into
// each view after the host rendered it.

#include <span>
#include <string>

#include <imtl.h>
#include <iparamb2.h>
#include <maxtypes.h>

#include "engine/detection_settings.h"
#include "engine/draw_settings.h"
#include "frame/lnt4_class_desc.h"

class IniHandler;
class ParamBlockDesc2;
class ParamMap2UserDlgProc;

class CDescLnt4RefMap : public Lnt4ClassDesc {
public:
    CDescLnt4RefMap();
    void* Create(BOOL loading) override;
};

struct Lnt4RefMapRefsDef {
    static constexpr int BasicBlockRef = 0;
    static constexpr int ColorModBlockRef = 1;
    static constexpr int BaseMapRef = 2;
    static constexpr int RefCount = 3;
};

enum : BlockID { refmap_basic_block = 0, refmap_color_mod_block = 1 };

// Parameters of the block "basic"; ids and names are stored with scenes.
enum : ParamID {
    refmap_baseMap = 0,
    refmap_sizeScale = 1,
    refmap_replaceColor = 2,
    refmap_replaceColorEnable = 3,
    refmap_replaceColorAmount = 4,
    refmap_blendEnable = 5,
    refmap_blendType = 6,
    refmap_blendAmount = 7,
    refmap_edgeOutlineEnable = 8,
    refmap_edgeObjectEnable = 9,
    refmap_edgeNormalEnable = 10,
    refmap_edgeMatidEnable = 11,
    refmap_edgeSmoothEnable = 12,
    refmap_edgeISectEnable = 13,
    refmap_edgeSelEnable = 14,
    refmap_edgeWireEnable = 15,
};

// Parameters of the block "color_mod".
enum : ParamID {
    refmap_colorRangeType = 0,
    refmap_colorRangeR = 1,
    refmap_colorRangeG = 2,
    refmap_colorRangeB = 3,
    refmap_colorRangeEnable = 4,
};

class Lnt4RefMap : public Texmap, public Lnt4RefMapRefsDef {
public:
    static constexpr int BasicDialogId = 9145;
    static constexpr int ColorModDialogId = 9146;
    static constexpr int SlotNameStringId = 10880;
    // The blend mode list of the "basic" rollout.
    static constexpr int BlendComboId = 1060;

    // Made with its blocks and a new Reflect/Refract base map.
    Lnt4RefMap();
    ~Lnt4RefMap() override;

    Class_ID ClassID() override;
    SClass_ID SuperClassID() override { return TEXMAP_CLASS_ID; }
    void GetClassName(MSTR& s) override;
    void DeleteThis() override { delete this; }

    int NumRefs() override { return RefCount; }
    RefTargetHandle GetReference(int i) override;
    void SetReference(int i, RefTargetHandle target) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    // The remap's clones of the source's references; a reference empty in the source is
    // empty in the clone too, so a map whose base map was cleared stays without one.
    ReferenceTarget* Clone(RemapDir& remap) override;

    int NumSubs() override { return RefCount; }
    Animatable* SubAnim(int i) override { return GetReference(i); }
    MSTR SubAnimName(int i) override;
    int NumParamBlocks() override { return 2; }
    IParamBlock2* GetParamBlock(int i) override;
    IParamBlock2* GetParamBlockByID(short id) override;

    // Renders the base map's automatic views with the lines drawn into them.
    int BuildMaps(TimeValue t, RenderMapsContext& rmc) override;
    ULONG LocalRequirements(int subMtlNum) override;
    void LocalMappingsRequired(int subMtlNum, BitArray& mapreq, BitArray& bumpreq) override;
    void Update(TimeValue t, Interval& valid) override;
    Interval Validity(TimeValue t) override;
    // Block defaults, and the base map reset (or a new one when there is none).
    void Reset() override;
    ParamDlg* CreateParamDlg(HWND hwMtlEdit, IMtlParams* imp) override;

    // Evaluation and mapping are the base map's; without one, zero.
    AColor EvalColor(ShadeContext& sc) override;
    float EvalMono(ShadeContext& sc) override;
    Point3 EvalNormalPerturb(ShadeContext& sc) override;
    BOOL HandleOwnViewPerturb() override;
    bool IsLocalOutputMeaningful(ShadeContext& /*sc*/) override { return false; }
    void GetUVTransform(Matrix3& uvtrans) override;
    int GetTextureTiling() override;
    int GetUVWSource() override;
    int GetMapChannel() override;
    UVGen* GetTheUVGen() override;
    XYZGen* GetTheXYZGen() override;

    // One sub-map, the base map, which the host does not see while a render runs: it
    // reaches the base map only through this map's map building then.
    int NumSubTexmaps() override { return 1; }
    Texmap* GetSubTexmap(int i) override;
    void SetSubTexmap(int i, Texmap* m) override;
    MSTR GetSubTexmapSlotName(int i) override;

    Texmap* GetBaseMap();

    // The map's line settings over the effect's, for drawing into the map: edge kinds
    // switched off, blend, replacement colour, colour range and, for mirrored views,
    // brush angles and horizontal offsets with the opposite sign. sizeFactor is the line
    // effect's; it becomes the factor the driver scales the map's lines by.
    void ApplyReflectionLineOverrides(float& sizeFactor, Lnt4Lib::LineDetectionSettings& detection,
                                      Lnt4Lib::LineDrawSettings& draw, TimeValue t, int mirror);

private:
    void InitialSetUp();
    // The open rollout procedure of a block, or null.
    ParamMap2UserDlgProc* GetOpenRollout(int blockRef);

    RefTargetHandle refs[RefCount] = {};
    Interval validity = NEVER;
};

// The reflection/refraction map in the target, or null when it holds something else.
Lnt4RefMap* AsRefMap(Animatable* target);

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4RefMapBlockDescs();

// The settings file "lintra4_refmap.ini" in the Configs folder, which the colour-range
// rollout's "Make Default" writes.
IniHandler* GetRefMapIniHandler();
// Its section of the colour-range defaults.
inline constexpr const wchar_t* RefMapColorRangeSection = L"RefMapColorRange";

// Applies the saved defaults of "lintra4_refmap.ini" in the Configs folder to the
// reflection/refraction map's colour-range block; missing keys keep the built-in ones.
void LoadRefMapIniDefaults();
