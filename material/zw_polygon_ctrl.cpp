#include "material/zw_polygon_ctrl.h"

#include <cmath>
#include <numbers>

#include <hold.h>
#include <iparamb2.h>
#include <ref.h>

#include "frame/clone_references.h"
#include "frame/list_container.h"
#include "material/zw_polygon_editor.h"

namespace {

// The descriptor comes before its block descriptor, which registers itself with it.
ZWPolygonCtrlClassDesc polygonCtrlDesc;

// clang-format off
ParamBlockDesc2 polygonMainDesc(
    0, L"main", 0, &polygonCtrlDesc, P_AUTO_CONSTRUCT, 0,
    polyNodeAngle, L"polyNodeAngle", TYPE_FLOAT_TAB, 0, P_VARIABLE_SIZE, 8910, p_end,
    polyNodeRadius, L"polyNodeRadius", TYPE_FLOAT_TAB, 0, P_VARIABLE_SIZE, 8911, p_end,
    polyNodeTYPE, L"polyNodeTYPE", TYPE_INT_TAB, 0, P_VARIABLE_SIZE, 8912, p_end,
    polyHandle0, L"polyHandle0", TYPE_POINT3_TAB, 0, P_VARIABLE_SIZE, 8913, p_end,
    polyHandle1, L"polyHandle1", TYPE_POINT3_TAB, 0, P_VARIABLE_SIZE, 8914, p_end,
    polyNodeResetNum, L"polyNodeResetNum", TYPE_INT, 0, 8915, p_default, 6, p_range, 3, 32,
        p_ui, TYPE_SPINNER, EDITTYPE_INT, 1129, 1130, 1.0f, p_end,
    p_end);
// clang-format on

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;
};

Vec2 operator+(Vec2 a, Vec2 b) {
    return {a.x + b.x, a.y + b.y};
}

Vec2 operator*(float s, Vec2 a) {
    return {s * a.x, s * a.y};
}

float Cross(Vec2 u, Vec2 v) {
    return u.x * v.y - u.y * v.x;
}

// A node's place and effective handles in the outline's frame (y down, centre at 0).
struct OutlinePoint {
    Vec2 pos;
    Vec2 in;   // offset towards the previous node
    Vec2 out;  // offset towards the next node
};

OutlinePoint ToOutlinePoint(const PolygonNode& node) {
    OutlinePoint p;
    p.pos = {node.radius * std::sin(node.angle), -node.radius * std::cos(node.angle)};
    // GetPolygonNode already zeroes a corner's handles and mirrors a smooth node's.
    p.in = {node.handle0x, node.handle0y};
    p.out = {node.handle1x, node.handle1y};
    return p;
}

Vec2 Bezier(const Vec2& s, const Vec2& c1, const Vec2& c2, const Vec2& e, float t) {
    const float u = 1.0f - t;
    return (u * u * u) * s + (3.0f * u * u * t) * c1 + (3.0f * u * t * t) * c2 + (t * t * t) * e;
}

float Length(Vec2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// Distance from the centre to the segment's curve along d, by bisecting the curve's
// parameter; the segment's sector holds d.
float RadiusAlong(const OutlinePoint& start, const OutlinePoint& end, Vec2 d) {
    const Vec2 s = start.pos;
    const Vec2 c1 = s + start.out;
    const Vec2 e = end.pos;
    const Vec2 c2 = e + end.in;
    const Vec2 half = 0.125f * s + 0.375f * c1 + 0.375f * c2 + 0.125f * e;
    float t0 = 0.0f;
    float t1 = 0.5f;
    if (Cross(half, d) > 0.0f) t0 = 0.5f, t1 = 1.0f;
    Vec2 found = half;
    for (int level = 1; level < 8; ++level) {
        const float tm = (t0 + t1) * 0.5f;
        found = Bezier(s, c1, c2, e, tm);
        if (Cross(found, d) > 0.0f)
            t0 = tm;
        else
            t1 = tm;
    }
    return Length(found);
}

}  // namespace

ZWPolygonCtrlClassDesc::ZWPolygonCtrlClassDesc()
    : Lnt4ClassDesc({.internalName = L"ZWPolygonCtrl",
                     .classId = Class_ID(0x54022257, 0x081400cc),
                     .superClassId = REF_TARGET_CLASS_ID,
                     .isPublic = false}) {}

void* ZWPolygonCtrlClassDesc::Create(BOOL /*loading*/) {
    return CreateObject<ZWPolygonCtrl>();
}

Lnt4ClassDesc* GetZWPolygonCtrlDesc() {
    return &polygonCtrlDesc;
}

ZWPolygonCtrl::ZWPolygonCtrl() {
    polygonCtrlDesc.MakeAutoParamBlocks(this);
    ResetPolygonNodes(6);
}

RefResult ZWPolygonCtrl::NotifyRefChanged(const Interval& /*changeInt*/,
                                          RefTargetHandle /*hTarget*/, PartID& /*partID*/,
                                          RefMessage message, BOOL /*propagate*/) {
    if (message == REFMSG_CHANGE) {
        tableValidity.SetEmpty();
        RefreshEditorCanvas(editorMap);
    } else if (message == REFMSG_SUBANIM_STRUCTURE_CHANGED)
        NotifyChanged(this);
    return REF_SUCCEED;
}

ReferenceTarget* ZWPolygonCtrl::Clone(RemapDir& remap) {
    auto* clone = new ZWPolygonCtrl();  // the remap's caller takes ownership
    {
        SuspendAll suspendUndo(TRUE, TRUE);
        CloneReferencesInto(*this, *clone, remap, NumRefs());
        if (clone->block) clone->block->SetOwner(clone);
    }
    BaseClone(this, clone, remap);
    return clone;
}

void ZWPolygonCtrl::Reset() {
    polygonCtrlDesc.Reset(this);
    ResetPolygonNodes(6);
    tableValidity.SetEmpty();
}

void ZWPolygonCtrl::Update(TimeValue t, Interval& valid) {
    if (!tableValidity.InInterval(t)) {
        tableValidity = FOREVER;
        BuildRadiusTable();
    }
    valid &= tableValidity;
}

void ZWPolygonCtrl::BuildRadiusTable() {
    if (!block) return;
    const int n = GetPolygonNodeCount();
    if (n < 3) {
        radii.assign(RadiusTableSize, 1.0f);
        return;
    }
    std::vector<OutlinePoint> points;
    points.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        points.push_back(ToOutlinePoint(GetPolygonNode(i)));

    constexpr float Pi = std::numbers::pi_v<float>;
    int start = 0;  // the segment (start, start + 1) found for the previous direction
    for (int k = 0; k < RadiusTableSize; ++k) {
        const float theta = static_cast<float>(k) * 0.017453292f - Pi;
        const Vec2 d{std::sin(theta), -std::cos(theta)};
        bool held = false;
        for (int advance = 0; advance <= n; ++advance) {
            const Vec2 s = points[static_cast<std::size_t>(start)].pos;
            const Vec2 e = points[static_cast<std::size_t>((start + 1) % n)].pos;
            if (Cross(s, d) >= 0.0f && Cross(e, d) < 0.0f) {
                held = true;
                break;
            }
            if (advance < n) start = (start + 1) % n;
        }
        // Nodes out of angle order leave directions no segment holds.
        radii[static_cast<std::size_t>(k)] =
            held ? RadiusAlong(points[static_cast<std::size_t>(start)],
                               points[static_cast<std::size_t>((start + 1) % n)], d)
                 : 1.0f;
    }
}

float ZWPolygonCtrl::GetPolygonRadius(float angle) const {
    if (!std::isfinite(angle)) return 1.0f;
    float deg = (angle + 3.1415927f) * 57.29578f;
    if (deg >= 360.0f) deg -= 360.0f * std::trunc(deg * 0.0027777778f);
    if (deg < 0.0f) deg += 360.0f * std::trunc(-deg * 0.0027777778f) + 360.0f;
    const int i = static_cast<int>(std::trunc(deg));
    const float f = deg - static_cast<float>(i);
    int j = i >= RadiusTableSize ? i - RadiusTableSize : i;
    // Rounding at the wrap can leave j one step outside the table.
    if (j < 0 || j >= RadiusTableSize) j = 0;
    return (1.0f - f) * radii[static_cast<std::size_t>(j)] +
           f * radii[static_cast<std::size_t>((j + 1) % RadiusTableSize)];
}

ZWPolygonCtrl::~ZWPolygonCtrl() {
    ShowEditor(nullptr);
    DeleteAllRefs();
}

Class_ID ZWPolygonCtrl::ClassID() {
    return polygonCtrlDesc.ClassID();
}

Animatable* ZWPolygonCtrl::SubAnim(int i) {
    return i == 0 ? block : nullptr;
}

IParamBlock2* ZWPolygonCtrl::GetParamBlock(int i) {
    return i == 0 ? block : nullptr;
}

IParamBlock2* ZWPolygonCtrl::GetParamBlockByID(short id) {
    return block && block->ID() == id ? block : nullptr;
}

RefTargetHandle ZWPolygonCtrl::GetReference(int i) {
    return i == 0 ? block : nullptr;
}

void ZWPolygonCtrl::SetReference(int i, RefTargetHandle target) {
    if (i == 0) block = dynamic_cast<IParamBlock2*>(target);
}

int ZWPolygonCtrl::GetPolygonNodeCount() {
    return block ? block->Count(polyNodeAngle) : 0;
}

PolygonNode ZWPolygonCtrl::GetPolygonNode(int index) {
    PolygonNode node;
    if (!block || index < 0 || index >= GetPolygonNodeCount()) return node;
    node.angle = block->GetFloat(polyNodeAngle, 0, index);
    node.radius = block->GetFloat(polyNodeRadius, 0, index);
    node.type = block->GetInt(polyNodeTYPE, 0, index);
    if (node.type == 0) return node;  // a corner has no handles
    Point3 in = block->GetPoint3(polyHandle0, 0, index);
    node.handle0x = in.x;
    node.handle0y = in.y;
    // A smooth node's outgoing handle mirrors its incoming one.
    Point3 out =
        node.type == 1 ? Point3(-in.x, -in.y, 0.0f) : block->GetPoint3(polyHandle1, 0, index);
    node.handle1x = out.x;
    node.handle1y = out.y;
    return node;
}

void ZWPolygonCtrl::ResetPolygonNodes(int n) {
    if (!block) return;
    if (n < 0) n = 0;
    for (ParamID id : {polyNodeAngle, polyNodeRadius, polyNodeTYPE, polyHandle0, polyHandle1})
        block->SetCount(id, n);
    constexpr double Pi = std::numbers::pi;
    for (int i = 0; i < n; ++i) {
        double angle = i * 2.0 * Pi / n;
        if (angle >= Pi) angle -= 2.0 * Pi;
        block->SetValue(polyNodeAngle, 0, static_cast<float>(angle), i);
        block->SetValue(polyNodeRadius, 0, 1.0f, i);
        block->SetValue(polyNodeTYPE, 0, 0, i);
    }
}

void ZWPolygonCtrl::SetPolygonNode(int index, const PolygonNode& node) {
    if (!block || index < 0 || index >= GetPolygonNodeCount()) return;
    block->SetValue(polyNodeTYPE, 0, static_cast<int>(node.type), index);
    block->SetValue(polyNodeAngle, 0, node.angle, index);
    block->SetValue(polyNodeRadius, 0, node.radius, index);
    Point3 handle0(node.handle0x, node.handle0y, 0.0f);
    Point3 handle1(node.handle1x, node.handle1y, 0.0f);
    if (node.type > 0) block->SetValue(polyHandle0, 0, handle0, index);
    if (node.type > 1) block->SetValue(polyHandle1, 0, handle1, index);
}
