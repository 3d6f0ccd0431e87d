#pragma once
// The modal material picker through which lists of materials gain and lose entries: a
// multi-selection list of the scene's materials with filter check boxes. What may be
// picked, how the list is filtered and what the picker remembers between uses is the
// caller's callback's decision.
//
// This picker shows the flat list in alphabetical order; the tree display, the sort by
// type, the All / None / Invert buttons and the resizable layout are not built yet.

#include <string>
#include <vector>

#include "host/base/tab.h"
#include "host/base/win_types.h"

class INode;
class Mtl;

// Answers of the qualification questions.
enum MtlQualification : int {
    MtlCandidate = 1,      // listed and selectable
    MtlNotSelectable = 2,  // kept for its sub-materials, never selectable
    MtlExcluded = 3,       // left out with everything below it
};

class SelectMaterialDialogCallback {
public:
    virtual ~SelectMaterialDialogCallback() = default;
    virtual std::wstring GetTitle() { return L"Select some material"; }
    virtual std::wstring GetOkText() { return L"OK"; }
    virtual int GetInitialFlat() { return 1; }
    virtual int GetInitialSortMode() { return 0; }
    virtual int GetInitialFilterBits() { return 31; }
    virtual int QualifySubMaterial(Mtl* /*parent*/, Mtl* /*sub*/, int /*index*/) {
        return MtlCandidate;
    }
    virtual int QualifyNodeMaterial(INode* /*node*/, Mtl* /*mtl*/) { return MtlCandidate; }
    // At most five filter check boxes are shown.
    virtual int GetFilterCount() { return 0; }
    virtual std::wstring GetFilterLabel(int /*i*/) { return L""; }
    // Whether a candidate is shown under the filter bits; parent is null at the top.
    virtual bool FilterTest(Mtl* /*parent*/, Mtl* /*mtl*/, int /*filterBits*/) { return true; }
    virtual void Apply(const Tab<Mtl*>& /*result*/) {}
    // The window is about to go; filterBits is what the user left checked.
    virtual void StoreState(int /*filterBits*/) {}
};

class SelectMaterialDialog {
public:
    static constexpr int DialogId = 65534;
    static constexpr int ListId = 1140;
    static constexpr int FirstFilterId = 1173;
    static constexpr int MaxFilters = 5;

    explicit SelectMaterialDialog(SelectMaterialDialogCallback* callback);
    SelectMaterialDialog(const SelectMaterialDialog&) = delete;
    SelectMaterialDialog& operator=(const SelectMaterialDialog&) = delete;

    // One candidate at the top; its sub-materials are not added.
    void AddMaterial(Mtl* mtl);
    // Every node's material and, below it, its sub-materials, as the callback qualifies them.
    void AddSceneMaterials();
    // The material's index in the flat table, or -1.
    int FindItem(Mtl* mtl) const;
    // 1 for OK (the result then holds the chosen materials in table order), 2 for Cancel.
    INT_PTR DoModal();
    const Tab<Mtl*>& GetResult() const { return result; }

private:
    enum ItemFlags : int { Candidate = 1, Shown = 2, Selected = 4 };
    struct Item {
        Mtl* mtl = nullptr;
        int flags = 0;  // Selected only
    };
    // A place where a material occurs: under the root (parent null) or a material.
    struct Occurrence {
        Mtl* parent = nullptr;
        int item = 0;
        int flags = 0;  // Candidate, Shown
    };

    static INT_PTR CALLBACK StaticProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Proc(UINT message, WPARAM wParam);
    void OnInit();
    void Add(Mtl* parent, Mtl* mtl, bool candidate);
    void AddWithSubMaterials(Mtl* parent, Mtl* mtl, bool candidate);
    void ApplyFilters();
    void Refill();
    void ReadSelection();
    bool ItemShown(int item) const;

    SelectMaterialDialogCallback* callback;
    std::vector<Item> items;
    std::vector<Occurrence> occurrences;
    std::vector<int> rows;  // the flat item of each list row
    int filterBits = 0;
    Tab<Mtl*> result;
    HWND window = nullptr;
    HWND list = nullptr;
};

// The policy of the system's own material lists: toon materials' sub-materials are never
// offered, line-functions and advanced settings materials never shown, and one filter keeps
// only toon materials. Its filter choice is remembered for the process.
class Lnt4MtlSelectDlgCB : public SelectMaterialDialogCallback {
public:
    // target: the caller's list the qualification looks at (borrowed).
    explicit Lnt4MtlSelectDlgCB(const Tab<Mtl*>& target) : target(target) {}

    int GetInitialFlat() override;
    int GetInitialSortMode() override;
    int GetInitialFilterBits() override;
    int QualifySubMaterial(Mtl* parent, Mtl* sub, int index) override;
    int QualifyNodeMaterial(INode* node, Mtl* mtl) override;
    int GetFilterCount() override { return 1; }
    std::wstring GetFilterLabel(int i) override;
    bool FilterTest(Mtl* parent, Mtl* mtl, int filterBits) override;
    void StoreState(int filterBits) override;

    virtual int QualifyMaterial(Mtl* /*mtl*/) { return MtlCandidate; }

protected:
    bool InTarget(Mtl* mtl) const;

private:
    const Tab<Mtl*>& target;
};

// Offers what the target list does not hold yet.
class Lnt4MtlAddDlgCB : public Lnt4MtlSelectDlgCB {
public:
    using Lnt4MtlSelectDlgCB::Lnt4MtlSelectDlgCB;
    std::wstring GetTitle() override;
    int QualifyMaterial(Mtl* mtl) override;
};

// Offers only what the target list holds.
class Lnt4MtlDeleteDlgCB : public Lnt4MtlAddDlgCB {
public:
    using Lnt4MtlAddDlgCB::Lnt4MtlAddDlgCB;
    std::wstring GetTitle() override;
    int QualifyMaterial(Mtl* mtl) override;
};

// Forgets the remembered filter choice of the Lnt4MtlSelectDlgCB family.
void ResetMtlSelectDlgState();
