#include "frame/lnt4_user_defined.h"

#include <iparamb2.h>
#include <iparamm2.h>
#include <maxapi.h>
#include <plugapi.h>
#include <ref.h>

#include "frame/language.h"
#include "frame/module_seams.h"

namespace {

// 68/255 in each channel: a dark grey label.
constexpr Color DefaultLabelColor(68.0f / 255.0f, 68.0f / 255.0f, 68.0f / 255.0f);

// clang-format off
ParamBlockDesc2 userBlock0(
    0, L"userDefined", 0, nullptr, P_AUTO_CONSTRUCT | P_AUTO_UI, 0,
    Lnt4UserDefined::DialogId, Lnt4UserDefined::TitleStringId, 0, 0, nullptr,
    userdefined_color, L"color", TYPE_RGBA, 0, 4910, p_default, DefaultLabelColor,
        p_ui, TYPE_COLORSWATCH, 1042, p_end,
    userdefined_comment, L"comment", TYPE_STRING, 0, 4911, p_default, L"",
        p_ui, TYPE_EDITBOX, 1043, p_end,
    userdefined_extraName, L"extraName", TYPE_STRING, 0, 4912, p_default, L"", p_end,
    userdefined_extraVisible, L"extraVisible", TYPE_BOOL, 0, 4913, p_default, true, p_end,
    userdefined_tag, L"tag", TYPE_STRING, 0, 4914, p_default, L"", p_end,
    userdefined_tagColor, L"tagColor", TYPE_RGBA, 0, 4915, p_default, DefaultLabelColor, p_end,
    p_end);
// clang-format on
ParamBlockDesc2* const userDefinedBlockDescs[] = {&userBlock0};

}  // namespace

CDescLnt4UserDefined::CDescLnt4UserDefined()
    : Lnt4ClassDesc({.internalName = L"Lintra4_User_Defined",
                     .classId = Class_ID(0x5eb210d1, 0x081a5a7c),
                     .superClassId = CUST_ATTRIB_CLASS_ID,
                     .isPublic = true,
                     .displayNameId = 14900}) {}

void* CDescLnt4UserDefined::Create(BOOL /*loading*/) {
    return CreateObject<Lnt4UserDefined>();
}

Lnt4UserDefined::Lnt4UserDefined() : Lnt4BlockObjectOf<CustAttrib>(*GetLnt4UserDefinedDesc()) {}

void Lnt4UserDefined::GetClassName(MSTR& s) {
    s = L"UserDefined";
}

const MCHAR* Lnt4UserDefined::GetName() {
    return L"Lintra 4 User Defined";
}

MSTR Lnt4UserDefined::SubAnimName(int i) {
    const wchar_t* title = i == 0 ? GetString(TitleStringId) : nullptr;
    return title ? title : L"";
}

RefResult Lnt4UserDefined::NotifyRefChanged(const Interval& /*changeInt*/, RefTargetHandle hTarget,
                                            PartID& /*partID*/, RefMessage message,
                                            BOOL /*propagate*/) {
    IParamBlock2* block = GetParamBlock(0);
    if (message == REFMSG_CHANGE && block && hTarget == block)
        userBlock0.InvalidateUI(block->LastNotifyParamID());
    return REF_SUCCEED;
}

ReferenceTarget* Lnt4UserDefined::Clone(RemapDir& remap) {
    auto* clone = new Lnt4UserDefined();  // the remap's caller takes ownership
    if (ReferenceTarget* block = GetReference(0)) clone->ReplaceReference(0, remap.CloneRef(block));
    BaseClone(this, clone, remap);
    return clone;
}

void Lnt4UserDefined::BeginEditParams(IObjParam* ip, ULONG flags, Animatable* prev) {
    GetLnt4UserDefinedDesc()->BeginEditParams(ip, this, flags, prev);
}

void Lnt4UserDefined::EndEditParams(IObjParam* ip, ULONG flags, Animatable* next) {
    GetLnt4UserDefinedDesc()->EndEditParams(ip, this, flags, next);
}

ParamDlg* Lnt4UserDefined::CreateParamDlg(HWND hwMtlEdit, IMtlParams* imp) {
    return GetLnt4UserDefinedDesc()->CreateParamDlgs(hwMtlEdit, imp, this);
}

void AttachUserDefined(Animatable* object) {
    if (!object) return;
    if (!object->GetCustAttribContainer()) object->AllocCustAttribContainer();
    ICustAttribContainer* container = object->GetCustAttribContainer();
    if (!container) return;
    container->AppendCustAttrib(new Lnt4UserDefined());  // the container holds it
}

Lnt4UserDefined* FindUserDefined(Animatable* object) {
    if (!object) return nullptr;
    ICustAttribContainer* container = object->GetCustAttribContainer();
    if (!container) return nullptr;
    const Class_ID id = GetLnt4UserDefinedDesc()->ClassID();
    for (int i = 0; i < container->GetNumCustAttribs(); ++i) {
        CustAttrib* attribute = container->GetCustAttrib(i);
        if (attribute && attribute->ClassID() == id)
            return dynamic_cast<Lnt4UserDefined*>(attribute);
    }
    return nullptr;
}

std::span<ParamBlockDesc2* const> GetLnt4UserDefinedBlockDescs() {
    return userDefinedBlockDescs;
}
