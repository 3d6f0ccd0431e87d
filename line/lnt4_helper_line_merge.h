#pragma once
// The line merge helper: a helper object that carries the scene's line effects through a
// save, so that another scene merging its node receives them and adds them as new line
// effects, as line sets of an existing one, or not at all.

#include <span>
#include <string>
#include <vector>

#include <ioapi.h>
#include <iparamb2.h>
#include <object.h>
#include <tab.h>

#include "frame/lnt4_class_desc.h"

class Effect;
class IParamBlock2;
class Lnt4Line;
class ParamBlockDesc2;

class CDescLnt4HelperLineMerge : public Lnt4ClassDesc {
public:
    CDescLnt4HelperLineMerge();
    void* Create(BOOL loading) override;
};

// Parameters of the "basic" block; ids and names are stored with scenes.
enum : ParamID {
    linemerge_auto = 0,
    linemerge_addLineset = 1,
    linemerge_effectName = 2,
    linemerge_addObject = 3,
    linemerge_refSceneMaterial = 4,
    linemerge_refSceneObject = 5,
    linemerge_xrefPriority = 7,
};

// Chunks of the helper's own data.
enum : USHORT {
    LineMergeCountChunk = 0x4000,
    LineMergeRefsChunk = 0x4001,
    LineMergeVersionChunk = 0x4002,
};

// The stored line effects come first, the parameter block after them.
struct Lnt4HelperLineMergeRefsDef {
    static constexpr int MaxStoredLineEffects = 65536;
};

class Lnt4HelperLineMerge : public HelperObject, public Lnt4HelperLineMergeRefsDef {
public:
    Lnt4HelperLineMerge();
    ~Lnt4HelperLineMerge() override;

    void GetClassName(MSTR& s) override;
    SClass_ID SuperClassID() override { return HELPER_CLASS_ID; }
    Class_ID ClassID() override;
    void DeleteThis() override { delete this; }

    int NumParamBlocks() override { return 1; }
    IParamBlock2* GetParamBlock(int i) override { return i == 0 ? block : nullptr; }
    IParamBlock2* GetParamBlockByID(short id) override;
    int NumRefs() override { return StoredCount() + 1; }
    RefTargetHandle GetReference(int i) override;
    void SetReference(int i, RefTargetHandle target) override;
    int NumSubs() override { return NumRefs(); }
    Animatable* SubAnim(int i) override { return GetReference(i); }

    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    ReferenceTarget* Clone(RemapDir& remap) override;
    void BeginEditParams(IObjParam* ip, ULONG flags, Animatable* prev = nullptr) override;
    void EndEditParams(IObjParam* ip, ULONG flags, Animatable* next = nullptr) override;

    int HitTest(TimeValue t, INode* node, int type, int crossing, int flags, IPoint2* p,
                ViewExp* vpt) override;
    void SetExtendedDisplay(int flags) override { extDisplayFlags = flags; }
    int Display(TimeValue t, INode* node, ViewExp* vpt, int flags) override;
    void GetWorldBoundBox(TimeValue t, INode* node, ViewExp* vpt, Box3& box) override;
    void GetLocalBoundBox(TimeValue t, INode* node, ViewExp* vpt, Box3& box) override;
    CreateMouseCallBack* GetCreateMouseCallBack() override;
    const MCHAR* GetObjectName() override { return L"Object"; }
    void InitNodeName(MSTR& s) override { s = L"Lintra 4 Line Merge Helper"; }
    BOOL NormalAlignVector(TimeValue t, Point3& pt, Point3& norm) override;

    int StoredCount() const { return static_cast<int>(storedLineEffects.size()); }
    ReferenceTarget* GetStored(int i) const;
    // 1 when the helper was made after the latest start of a merge.
    int isNewHelper = 1;

    // The three drawn axes' half length, in scene units.
    static constexpr float DisplaySize = 3.0f;

private:
    friend void ClearStoredLineEffects(Lnt4HelperLineMerge* helper);
    friend void StoreLineEffects(Lnt4HelperLineMerge* helper, const Tab<ReferenceTarget*>& table);

    // Data of a version without the version chunk merges by dialog.
    struct OlderVersionLoaded : PostLoadCallback {
        explicit OlderVersionLoaded(Lnt4HelperLineMerge& helper) : helper(helper) {}
        void proc(ILoad* iload) override;
        Lnt4HelperLineMerge& helper;
    };

    IParamBlock2* block = nullptr;  // reference StoredCount()
    OlderVersionLoaded olderVersionLoaded;
    int extDisplayFlags = 0;
    std::vector<ReferenceTarget*> storedLineEffects;  // references 0 .. n-1
};

// What becomes of an arriving line effect; in the order of the merge dialog's radio buttons.
enum class LineMergeMode : int {
    NewLineEffect = 0,       // added to the scene as a line effect of its own
    IntoExistingEffect = 1,  // its line sets join one of the scene's line effects
    NotMerged = 2,
};

// The merge choice for one arriving line effect, as the merge dialog leaves it.
struct LineMergeChoice {
    LineMergeMode mode = LineMergeMode::NewLineEffect;
    int targetIndex = 0;
    int addObjectIfExist = 0;
    int applyToRemaining = 0;
    int refSceneMaterial = 0;
    int refSceneObject = 0;
};

// What the merge dialog is shown for: the arriving effect, its place and the scene's own
// line effects. The dialog edits `choice` and answers true for OK.
struct LineMergeDialogRequest {
    Lnt4Line* effect = nullptr;
    int current = 0;
    int total = 0;
    std::vector<Lnt4Line*> sceneLineEffects;
    LineMergeChoice* choice = nullptr;
};
using LineMergeDialogRunner = bool (*)(LineMergeDialogRequest& request);
// The merge dialog; tests and scripts install their own answers. Null restores the dialog.
void SetLineMergeDialogRunner(LineMergeDialogRunner runner);

// The name the user sees in the effect list; empty for none.
std::wstring MergeEffectName(Effect* effect);

// The helper whose parameters the command panel shows, or null.
Lnt4HelperLineMerge* GetEditedHelper();

void ClearStoredLineEffects(Lnt4HelperLineMerge* helper);
// Entries of the table that are not line effects leave an empty slot.
void StoreLineEffects(Lnt4HelperLineMerge* helper, const Tab<ReferenceTarget*>& table);
void ClearAllStoredLineEffects();
void MergeLineEffects(Lnt4HelperLineMerge* helper);
// Every live helper, in registry order.
std::vector<Lnt4HelperLineMerge*> GetLineMergeHelpers();
// The helper if the object is one, else null.
Lnt4HelperLineMerge* AsLineMergeHelper(ReferenceTarget* object);
// Appends the host's container interfaces under node (itself included), in child order.
void CollectContainers(INode* node, std::vector<class IContainerObject*>& out);

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4HelperLineMergeBlockDescs();
