#pragma once
// The user-defined attribute of line sets and toon materials: a label colour, a comment,
// an extra name and a tag. It has no effect on rendering.

#include <span>

#include <ICustAttribContainer.h>
#include <custattrib.h>

#include "frame/lnt4_block_object_of.h"
#include "frame/lnt4_class_desc.h"

class Animatable;
class ParamBlockDesc2;

class CDescLnt4UserDefined : public Lnt4ClassDesc {
public:
    CDescLnt4UserDefined();
    void* Create(BOOL loading) override;
};

// Parameter ids of its block "userDefined".
enum : ParamID {
    userdefined_color = 0,
    userdefined_comment = 1,
    userdefined_extraName = 2,
    userdefined_extraVisible = 3,
    userdefined_tag = 4,
    userdefined_tagColor = 5,
};

class Lnt4UserDefined : public Lnt4BlockObjectOf<CustAttrib> {
public:
    // The block's rollout and its title.
    static constexpr int DialogId = 9153;
    static constexpr int TitleStringId = 14901;

    Lnt4UserDefined();
    // "UserDefined", not localised.
    void GetClassName(MSTR& s) override;
    const MCHAR* GetName() override;
    // The block's rollout title for the block, else empty.
    MSTR SubAnimName(int i) override;
    // A change of the block refreshes the rollouts' control of the changed parameter.
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    ReferenceTarget* Clone(RemapDir& remap) override;

    // The class's automatic rollout in the command panel.
    void BeginEditParams(IObjParam* ip, ULONG flags, Animatable* prev = nullptr) override;
    void EndEditParams(IObjParam* ip, ULONG flags, Animatable* next = nullptr) override;
    // The same rollout in the material editor.
    ParamDlg* CreateParamDlg(HWND hwMtlEdit, IMtlParams* imp) override;
};

// Appends a new attribute to the object's container (made when missing). Each call adds
// one; nothing happens for a null object.
void AttachUserDefined(Animatable* object);
// The object's first user-defined attribute, or null.
Lnt4UserDefined* FindUserDefined(Animatable* object);

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4UserDefinedBlockDescs();
