#include "frame/lnt4_user_defined.h"

#include "frame/language.h"
#include "frame/module_seams.h"
#include "host/core/interface.h"
#include "host/pb2/auto_rollouts.h"
#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_block_desc2.h"
#include "host/plugin/superclass_ids.h"
#include "host/ref/remap_dir.h"

namespace {

// 68/255 in each channel: a dark grey label.
constexpr Color DefaultLabelColor(68.0f / 255.0f, 68.0f / 255.0f, 68.0f / 255.0f);

ParamBlockDesc2 userBlock0({.id = 0,
                            .internalName = L"userDefined",
                            .flags = P_AUTO_CONSTRUCT | P_AUTO_UI,
                            .refNo = 0,
                            .dialogId = Lnt4UserDefined::DialogId,
                            .titleId = Lnt4UserDefined::TitleStringId},
                           {
                               {.id = userdefined_color,
                                .internalName = L"color",
                                .type = TYPE_RGBA,
                                .defaultValue = DefaultLabelColor,
                                .ui = {.control = ParamControl::ColorSwatch, .ids = {1042}},
                                .labelId = 4910},
                               {.id = userdefined_comment,
                                .internalName = L"comment",
                                .type = TYPE_STRING,
                                .defaultValue = L"",
                                .ui = {.control = ParamControl::EditBox, .ids = {1043}},
                                .labelId = 4911},
                               {.id = userdefined_extraName,
                                .internalName = L"extraName",
                                .type = TYPE_STRING,
                                .defaultValue = L"",
                                .labelId = 4912},
                               {.id = userdefined_extraVisible,
                                .internalName = L"extraVisible",
                                .type = TYPE_BOOL,
                                .defaultValue = true,
                                .labelId = 4913},
                               {.id = userdefined_tag,
                                .internalName = L"tag",
                                .type = TYPE_STRING,
                                .defaultValue = L"",
                                .labelId = 4914},
                               {.id = userdefined_tagColor,
                                .internalName = L"tagColor",
                                .type = TYPE_RGBA,
                                .defaultValue = DefaultLabelColor,
                                .labelId = 4915},
                           });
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

void Lnt4UserDefined::GetClassName(std::wstring& s) {
    s = L"UserDefined";
}

const wchar_t* Lnt4UserDefined::GetName() {
    return L"Lintra 4 User Defined";
}

std::wstring Lnt4UserDefined::SubAnimName(int i) {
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
