#include "material/zw_polygon_ctrl.h"

#include <cmath>
#include <numbers>

#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_block_desc2.h"

namespace {

enum PolygonParam : ParamID {
    polyNodeAngle = 0,
    polyNodeRadius = 1,
    polyNodeResetNum = 2,
    polyNodeTYPE = 3,
    polyHandle0 = 4,
    polyHandle1 = 5,
};

// The descriptor comes before its block descriptor, which registers itself with it.
ZWPolygonCtrlClassDesc polygonCtrlDesc;

ParamBlockDesc2 polygonMainDesc(
    {.id = 0,
     .internalName = L"main",
     .classDesc = &polygonCtrlDesc,
     .flags = P_AUTO_CONSTRUCT,
     .refNo = 0},
    {
        {.id = polyNodeAngle,
         .internalName = L"polyNodeAngle",
         .type = TYPE_FLOAT_TAB,
         .flags = P_VARIABLE_SIZE,
         .labelId = 8910},
        {.id = polyNodeRadius,
         .internalName = L"polyNodeRadius",
         .type = TYPE_FLOAT_TAB,
         .flags = P_VARIABLE_SIZE,
         .labelId = 8911},
        {.id = polyNodeTYPE,
         .internalName = L"polyNodeTYPE",
         .type = TYPE_INT_TAB,
         .flags = P_VARIABLE_SIZE,
         .labelId = 8912},
        {.id = polyHandle0,
         .internalName = L"polyHandle0",
         .type = TYPE_POINT3_TAB,
         .flags = P_VARIABLE_SIZE,
         .labelId = 8913},
        {.id = polyHandle1,
         .internalName = L"polyHandle1",
         .type = TYPE_POINT3_TAB,
         .flags = P_VARIABLE_SIZE,
         .labelId = 8914},
        {.id = polyNodeResetNum,
         .internalName = L"polyNodeResetNum",
         .type = TYPE_INT,
         .defaultValue = 6,
         .range = {3, 32},
         .ui = {.control = ParamControl::IntSpinner, .ids = {1129, 1130}, .scale = 1.0f},
         .labelId = 8915},
    });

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

ZWPolygonCtrl::~ZWPolygonCtrl() {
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
    if (i == 0) block = static_cast<IParamBlock2*>(target);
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
    if (node.type > 0)
        block->SetValue(polyHandle0, 0, Point3(node.handle0x, node.handle0y, 0.0f), index);
    if (node.type > 1)
        block->SetValue(polyHandle1, 0, Point3(node.handle1x, node.handle1y, 0.0f), index);
}
