#include "material/lnt4_zone.h"

#include "frame/class_desc_accessors.h"
#include "frame/language.h"
#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_block_desc2.h"
#include "host/plugin/superclass_ids.h"
#include "host/ref/remap_dir.h"

namespace {

enum : ParamID { zone_posMin = 0, zone_posMax = 1, zone_color = 3, zone_ID = 11 };

ParamBlockDesc2 blockDesc0(
    {.id = 0, .internalName = L"basic", .flags = P_AUTO_CONSTRUCT, .refNo = 0},
    {
        {.id = zone_ID,
         .internalName = L"ID",
         .type = TYPE_INT,
         .defaultValue = 1,
         .range = {1, 8},
         .labelId = 420},
        {.id = zone_posMin,
         .internalName = L"posMin",
         .type = TYPE_FLOAT,
         .defaultValue = 0.0f,
         .range = {0, 100},
         .labelId = 410},
        {.id = zone_posMax,
         .internalName = L"posMax",
         .type = TYPE_FLOAT,
         .defaultValue = 100.0f,
         .range = {0, 100},
         .labelId = 411},
        {.id = zone_color,
         .internalName = L"color",
         .type = TYPE_RGBA,
         .flags = P_ANIMATABLE,
         .defaultValue = Color(0.5f, 0.5f, 0.5f),
         .labelId = 413},
    });
ParamBlockDesc2* const blockDescs[] = {&blockDesc0};

}  // namespace

CDescLnt4Zone::CDescLnt4Zone()
    : Lnt4ClassDesc({.internalName = L"Lintra4_Zone",
                     .classId = Class_ID(0x06bd2229, 0x7d7d6ca5),
                     .superClassId = REF_TARGET_CLASS_ID,
                     .isPublic = true,
                     .displayNameId = 10400}) {}

void* CDescLnt4Zone::Create(BOOL /*loading*/) {
    return CreateObject<Lnt4Zone>();
}

Lnt4Zone::Lnt4Zone() : Lnt4BlockObject(*GetLnt4ZoneDesc()) {}

ReferenceTarget* Lnt4Zone::Clone(RemapDir& remap) {
    auto* clone = new Lnt4Zone();
    clone->ReplaceReference(0, remap.CloneRef(GetReference(0)));
    BaseClone(this, clone, remap);
    return clone;
}

float Lnt4Zone::GetPosMin() {
    return GetParamBlock(0)->GetFloat(zone_posMin, 0);
}
void Lnt4Zone::SetPosMin(float value) {
    GetParamBlock(0)->SetValue(zone_posMin, 0, value);
}
float Lnt4Zone::GetPosMax() {
    return GetParamBlock(0)->GetFloat(zone_posMax, 0);
}
void Lnt4Zone::SetPosMax(float value) {
    GetParamBlock(0)->SetValue(zone_posMax, 0, value);
}
int Lnt4Zone::GetZoneID() {
    return GetParamBlock(0)->GetInt(zone_ID, 0);
}
void Lnt4Zone::SetZoneID(int id) {
    GetParamBlock(0)->SetValue(zone_ID, 0, id);
}
void Lnt4Zone::GetColor(Color& out, TimeValue t) {
    out = GetParamBlock(0)->GetColor(zone_color, t);
}
void Lnt4Zone::SetZoneColor(const Color& colour, TimeValue t) {
    GetParamBlock(0)->SetValue(zone_color, t, colour);
}

std::wstring Lnt4Zone::GetZoneSubTexmapName(int i) {
    return i == 0 ? GetString(10490) : std::wstring();
}

std::span<ParamBlockDesc2* const> GetLnt4ZoneBlockDescs() {
    return blockDescs;
}
