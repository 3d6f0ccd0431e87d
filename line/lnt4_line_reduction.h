#pragma once
// A reduction settings map, which thins lines with distance.

#include <memory>
#include <span>
#include <string>

#include "engine/draw_settings.h"
#include "frame/brush_modeless_dlg_user.h"
#include "frame/lnt4_block_object.h"
#include "frame/lnt4_class_desc.h"

class ParamBlockDesc2;

class CDescLnt4LineReduction : public Lnt4ClassDesc {
public:
    CDescLnt4LineReduction();
    void* Create(BOOL loading) override;
};

// Parameter ids of its block "basic".
enum : short {
    reduction_start = 0,
    reduction_end = 1,
    reduction_objectEnable = 2,
    reduction_objectNode = 3,
};

// It can be opened in a floating editor; its own rollout (dialog 9121) comes with the map's
// full behaviour, so until then the editor shows its name and no page.
class Lnt4LineReduction : public Lnt4BlockObject, public BrushModelessDlgUser {
public:
    Lnt4LineReduction();

    // Destroys the floating editors of this map first.
    void DeleteThis() override;
    // A new map with the remap's clone of the block, named with "_" appended.
    ReferenceTarget* Clone(RemapDir& remap) override;
    // A name change refreshes the editors' titles first.
    RefResult NotifyDependents(const Interval& changeInt, PartID partMask, RefMessage message,
                               SClass_ID sclass = NOTIFY_ALL, BOOL propagate = TRUE,
                               RefTargetHandle hTarg = nullptr, int option = 0) override;
    // Editors of this map that no line effect reaches any more are closed.
    void RefDeleted() override;
    void RefDeletedUndoRedo() override;

    int GetModelessPageCount() override { return 0; }
    void BeginModelessEdit(HWND /*rollupWindow*/, BrushModelessDlgUser* /*root*/) override {}
    void CreateModelessPages(std::span<SubObjectEditorPage> /*pages*/) override {}
    std::wstring GetModelessName() override { return name; }
    // Sets the name and tells the dependents (the host's name-change message).
    void SetModelessName(const std::wstring& newName) override;

    const std::wstring& GetName() const { return name; }
    void SetName(const std::wstring& newName) { name = newName; }
    // "Reduction Settings#n".
    void SetNumberedName(int n);

    // The engine's record at t: start and end distances. The curve and the reference
    // object's position come with the map's own editor and evaluation.
    std::shared_ptr<Lnt4Lib::ReductionSettings> ToReductionSettings(TimeValue t);

private:
    std::wstring name;
};

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4LineReductionBlockDescs();
