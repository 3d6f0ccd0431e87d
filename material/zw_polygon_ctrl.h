#pragma once
// The polygon shape control: the designed highlight's outline as a list of nodes in polar
// form, kept in the five tables of its parameter block. It is not in the class list; the
// host reaches its descriptor through GetZWPolygonCtrlDesc.

#include <cstdint>
#include <string>
#include <vector>

#include <iparamb2.h>
#include <ref.h>
#include <windows.h>

#include "frame/lnt4_class_desc.h"

class IParamBlock2;
class IParamMap2;

// The parameters of the control's block "main".
enum ZWPolygonParam : ParamID {
    polyNodeAngle = 0,
    polyNodeRadius = 1,
    polyNodeResetNum = 2,
    polyNodeTYPE = 3,
    polyHandle0 = 4,
    polyHandle1 = 5,
};

// One node as it leaves and enters the control (and the ini encoding of presets).
struct PolygonNode {
    float angle = 0.0f;     // radians; 0 points up, clockwise on screen
    float radius = 1.0f;    // 1.0 is the unit circle
    std::int32_t type = 0;  // 0 corner, 1 Bezier smooth, 2 Bezier corner
    float handle0x = 0.0f;  // incoming handle
    float handle0y = 0.0f;
    float handle1x = 0.0f;  // outgoing handle
    float handle1y = 0.0f;
    bool operator==(const PolygonNode&) const = default;
};

class ZWPolygonCtrlClassDesc : public Lnt4ClassDesc {
public:
    ZWPolygonCtrlClassDesc();
    // The literal class name, not a localised string.
    const MCHAR* ClassName() override { return L"ZWPolygonCtrl"; }
    void* Create(BOOL loading) override;
};

Lnt4ClassDesc* GetZWPolygonCtrlDesc();

class ZWPolygonCtrl : public ReferenceTarget {
public:
    // Six corner nodes of radius 1.
    ZWPolygonCtrl();
    ~ZWPolygonCtrl() override;

    void GetClassName(MSTR& s) override { s = L"ZWPolygonCtrl"; }
    Class_ID ClassID() override;
    SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
    void DeleteThis() override { delete this; }

    int NumSubs() override { return 1; }
    Animatable* SubAnim(int i) override;
    MSTR SubAnimName(int /*i*/) override { return L"ZWPolygonCtrl"; }
    int NumParamBlocks() override { return 1; }
    IParamBlock2* GetParamBlock(int i) override;
    IParamBlock2* GetParamBlockByID(short id) override;
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override;
    void SetReference(int i, RefTargetHandle target) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    ReferenceTarget* Clone(RemapDir& remap) override;

    // The outline radius in a direction (radians, 0 up, clockwise on screen), read from
    // the table the last Update built. Render threads call it while they shade.
    float GetPolygonRadius(float angle) const;
    // Rebuilds the radius table when t lies outside its validity, then narrows valid.
    void Update(TimeValue t, Interval& valid);
    // Block defaults, six corner nodes, the table to be rebuilt.
    void Reset();

    int GetPolygonNodeCount();
    // The node's first handle is (0, 0) for a corner node; its second handle is the
    // effective outgoing one. A default node for an index out of range.
    PolygonNode GetPolygonNode(int index);
    // n corner nodes of radius 1 at evenly spaced angles in (-pi, pi]; handles keep what
    // the resize left. A negative n counts as 0.
    void ResetPolygonNodes(int n);
    // Writes type, angle and radius, the first handle for types above 0 and the second
    // for types above 1. Nothing for an index out of range.
    void SetPolygonNode(int index, const PolygonNode& node);

    // Opens the highlight shape editor filling the parent's client area, closing the one that
    // is open; a null parent only closes it. Nothing opens without the block.
    void ShowEditor(HWND parent);
    // The open editor's map, null when none.
    IParamMap2* EditorMap() const { return editorMap; }
    // The editor's window was destroyed under its map (its parent closed): the map is
    // forgotten as the open editor and destroyed at the next ShowEditor or with the control.
    void EditorClosed();

    static constexpr int RadiusTableSize = 360;  // one entry per degree from straight down

private:
    void BuildRadiusTable();

    IParamBlock2* block = nullptr;  // reference 0
    IParamMap2* editorMap = nullptr;
    IParamMap2* closedEditorMap = nullptr;  // left without a window
    Interval tableValidity;                 // empty: rebuild at the next Update
    std::vector<float> radii = std::vector<float>(RadiusTableSize, 1.0f);
};
