#pragma once
// What the plug-in's two render elements (line and material) share: one parameter block in
// reference 0 whose parameters 0 to 3 back the host's element operations, the block as the
// element's one sub-anim, and the element name written into the effect's name text on save.

#include <functional>
#include <string>

#include <iparamb2.h>
#include <renderelements.h>

#include "frame/lnt4_block_object_of.h"
#include "frame/lnt4_class_desc.h"

class ParamMap2UserDlgProc;
class RemapDir;

// Parameters 0 to 3 of a render element's block, read and written at time 0.
enum RendElemParamId {
    rendelem_enabled = 0,
    rendelem_filterOn = 1,  // the host's anti-aliasing filter of the element's image
    rendelem_elementName = 2,
    rendelem_bitmap = 3,
};

// Parameters 0 to 3 of both elements' blocks, in the descriptor's argument form: the two
// switches on, an empty name and no bitmap, none with a control.
// clang-format off
#define LNT4_RENDELEM_COMMON_PARAMS                                                     \
    rendelem_enabled, L"enabled", TYPE_BOOL, 0, 81, p_default, TRUE, p_end,             \
    rendelem_filterOn, L"filterOn", TYPE_BOOL, 0, 82, p_default, TRUE, p_end,           \
    rendelem_elementName, L"elementName", TYPE_STRING, 0, 83, p_default, L"", p_end,    \
    rendelem_bitmap, L"bitmap", TYPE_BITMAP, 0, 84, p_end
// clang-format on

class Lnt4RendElemBase : public Lnt4BlockObjectOf<BaseRenderElement> {
public:
    static constexpr int BlockRef = 0;

    // Makes the block through the class descriptor and names the element after the effect
    // name (GetName of the final class is not reachable here, so the caller passes it).
    Lnt4RendElemBase(Lnt4ClassDesc& classDesc, const MCHAR* effectName);

    void SetEnabled(BOOL on) override;
    BOOL IsEnabled() const override;
    void SetFilterEnabled(BOOL on) override;
    BOOL IsFilterEnabled() override;
    BOOL BlendOnMultipass() override { return FALSE; }
    BOOL AtmosphereApplied() override { return FALSE; }
    BOOL ShadowsApplied() override { return FALSE; }
    void SetElementName(const MCHAR* newName) override;
    // Never null: the empty text without a block.
    const MCHAR* ElementName() override;
    void SetElementNameOlder(MCHAR* newName) override;
    void SetPBBitmap(PBBitmap* output) override;
    void GetPBBitmap(PBBitmap*& output) const override;

    // The one block, whatever the index.
    IParamBlock2* GetParamBlock(int i) override;

    // The host lists the element under its effect name.
    void GetClassName(MSTR& s) override;
    MSTR SubAnimName(int i) override;
    // The element name goes into the effect's name text, which the host saves.
    IOResult Save(ISave* isave) override;

protected:
    // Gives clone (new, of the final class) the remap's clone of the block, then the host's
    // clone bookkeeping; answers clone.
    ReferenceTarget* FinishClone(Lnt4RendElemBase* clone, RemapDir& remap);
    // The class descriptor's automatic rollout of the block, with makeProc's procedure as
    // its user procedure (the map deletes it) once the dialog exists.
    EffectParamDlg* CreateRollout(IRendParams* ip,
                                  const std::function<ParamMap2UserDlgProc*()>& makeProc);

private:
    // A switch of the block at time 0.
    void SetSwitch(ParamID id, BOOL on);
    BOOL Switch(ParamID id) const;
    IParamBlock2* OwnBlock() const;

    Lnt4ClassDesc& elementDesc;
};
