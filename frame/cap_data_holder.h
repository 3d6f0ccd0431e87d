#pragma once
// Copy and paste between rollouts: the module-wide holder of what was copied (a kind and up
// to two objects, held by reference), and the undoable paste that puts a copy into an
// object's reference.

#include <hold.h>
#include <ref.h>

class CaPDataHolder : public ReferenceMaker {
public:
    CaPDataHolder() = default;
    ~CaPDataHolder() override;

    // Releases what it held, then holds the kind and the two objects (a parameter block and,
    // for curve rollouts, a curve control).
    void Set(int kind, ReferenceTarget* ref0, ReferenceTarget* ref1);
    // Kind 0: nothing held.
    void Clear() { Set(0, nullptr, nullptr); }
    int HeldKind() const { return kind; }
    // A deep copy of reference i, or null when out of range or empty.
    ReferenceTarget* CloneReference(int i);

    int NumRefs() override { return 2; }
    RefTargetHandle GetReference(int i) override;
    void SetReference(int i, RefTargetHandle target) override;
    void GetClassName(MSTR& s) override { s = L"CaPDataHolder"; }

private:
    int kind = 0;
    ReferenceTarget* refs[2] = {};
};

// The module's holder, emptied when the scene is reset or replaced and when a scene file is
// opened.
CaPDataHolder& GetCaPDataHolder();

// Told after a paste replaced `previous` by `pasted` in the owner's reference.
using PasteCallback = void (*)(ReferenceTarget* owner, ReferenceTarget* previous,
                               ReferenceTarget* pasted, void* data);

enum class PasteMode : int { ParamBlockRebind = 0, CurveControl = 1, WithoutRebind = 2 };

// One undo step of a paste: swaps the owner's reference between the object it held before
// and the pasted one. A rebinding paste moves the old block's rollout (map 0) to the new
// block; a curve paste carries the old control's active state over to the new one.
class Paste : public RestoreObj, public ReferenceMaker {
public:
    Paste(ReferenceTarget* owner, int index, ReferenceTarget* pasted, PasteMode mode,
          PasteCallback callback, void* data);
    ~Paste() override;

    void Restore(int isUndo) override;
    void Redo() override;
    int Size() override { return 8; }
    std::wstring Description() override { return L"---"; }

    int NumRefs() override { return 2; }
    RefTargetHandle GetReference(int i) override;
    void SetReference(int i, RefTargetHandle target) override;
    void GetClassName(MSTR& s) override { s = L"Paste"; }

private:
    void Apply(ReferenceTarget* target, ReferenceTarget* previous);

    ReferenceTarget* owner;
    int index;
    PasteMode mode;
    PasteCallback callback;
    void* data;
    ReferenceTarget* refs[2] = {};  // 0: the object held before, 1: the pasted one
};

// Each puts a Paste on the undo stack and applies it at once; the caller opens and accepts
// the undo step around them.
void PasteWithParamBlockRebind(ReferenceTarget* owner, int index, ReferenceTarget* object,
                               PasteCallback callback = nullptr, void* data = nullptr);
void PasteCurveControl(ReferenceTarget* owner, int index, ReferenceTarget* object,
                       PasteCallback callback = nullptr, void* data = nullptr);
void PasteWithoutRebind(ReferenceTarget* owner, int index, ReferenceTarget* object,
                        PasteCallback callback = nullptr, void* data = nullptr);
