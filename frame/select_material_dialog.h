#pragma once
// The modal material picker through which lists of materials gain and lose entries: a
// resizable multi-selection list of the scene's materials, flat or as a tree of materials and
// their sub-materials, in two sort orders, with up to five filter check boxes and All / None /
// Invert buttons. What may be picked, how the list is filtered and what the picker remembers
// between uses is the caller's callback's decision.

#include <string>
#include <vector>

#include <tab.h>
#include <windows.h>

class INode;
class Mtl;

// Answers of the qualification questions.
enum MtlQualification : int {
    MtlCandidate = 1,      // listed and selectable
    MtlNotSelectable = 2,  // kept for its sub-materials, never listed
    MtlExcluded = 3,       // left out with everything below it
};

// What a picker's window looked like when it went.
struct SelectMaterialDialogState {
    int flat = 1;        // 1 flat list, 0 tree
    int sortMode = 0;    // 0 alphabetical, 1 by type
    int filterBits = 0;  // bit i: filter check box i
    RECT rect;           // the window, screen coordinates
};

class SelectMaterialDialogCallback {
public:
    virtual ~SelectMaterialDialogCallback() = default;
    virtual std::wstring GetTitle() { return L"Select some material"; }
    virtual std::wstring GetOkText() { return L"OK"; }
    virtual int GetInitialFlat() { return 1; }
    virtual int GetInitialSortMode() { return 0; }
    virtual int GetInitialFilterBits() { return 31; }
    // Where the window opens; false centres it over the host's main window.
    virtual bool GetSavedRect(RECT& /*rect*/) { return false; }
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
    // The window is about to go.
    virtual void StoreState(const SelectMaterialDialogState& /*state*/) {}
};

class SelectMaterialDialog {
public:
    static constexpr int DialogId = 65534;
    static constexpr int ListId = 1140;
    static constexpr int SortGroupId = 1001;
    static constexpr int SelectGroupId = 1002;
    static constexpr int AlphabeticalId = 1141;
    static constexpr int ByTypeId = 1142;
    static constexpr int AllId = 1143;
    static constexpr int NoneId = 1144;
    static constexpr int InvertId = 1145;
    static constexpr int FirstFilterId = 1173;
    static constexpr int MaxFilters = 5;
    static constexpr int DisplaySubtreeId = 1178;

    explicit SelectMaterialDialog(SelectMaterialDialogCallback* callback);
    SelectMaterialDialog(const SelectMaterialDialog&) = delete;
    SelectMaterialDialog& operator=(const SelectMaterialDialog&) = delete;

    // One candidate at the top; its sub-materials are not added.
    void AddMaterial(Mtl* mtl);
    // Every node's material and, below it, its sub-materials, as the callback qualifies them.
    void AddSceneMaterials();
    // The material's index in the flat table, or -1.
    int FindItem(Mtl* mtl) const;
    // 1 for OK (the result then holds the chosen materials in flat-table order), 2 for Cancel.
    INT_PTR DoModal();
    const Tab<Mtl*>& GetResult() const { return result; }

private:
    enum NodeFlags : int { Candidate = 1, Shown = 2 };
    // A material of the flat table; its selection shows on every node it has.
    struct Item {
        Mtl* mtl = nullptr;
        bool selected = false;
    };
    // A place where a material occurs in the tree; nodes[0] is the root, with no item.
    struct Node {
        int item = -1;
        int parent = -1;
        int flags = 0;  // NodeFlags
        std::vector<int> children;
    };
    // A control that keeps its distance to the sides of the client area it is anchored to.
    struct Anchor {
        HWND control = nullptr;
        int sides = 0;  // 1 left, 2 top, 4 right, 8 bottom
        RECT start;     // client coordinates at set-up
    };

    static INT_PTR CALLBACK StaticProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Proc(UINT message, WPARAM wParam, LPARAM lParam);
    void OnInit();
    void SetUpAnchors();
    void ApplyAnchors();
    void OnCommand(int id, int code);
    int AddUnder(int parentNode, Mtl* mtl, bool candidate);
    void AddSubMaterials(int node, Mtl* mtl);
    void AddNodeTree(INode* node);
    void ApplyFilters();
    void Refill();
    void Sort();
    void FillFlatList();
    void FillTreeList(int node, int depth);
    void ReadSelection();
    int RowItem(int row) const;
    Mtl* ParentMtl(int node) const;

    SelectMaterialDialogCallback* callback;
    int flat = 1;
    int sortMode = 0;
    int filterBits = 0;
    std::vector<Item> items;
    std::vector<int> flatOrder;  // the flat table: items in their sorted order
    std::vector<Node> nodes;
    std::vector<int> rows;  // each list row's item (flat) or node (tree)
    Tab<Mtl*> result;
    HWND window = nullptr;
    HWND list = nullptr;
    SIZE minSize;
    SIZE startClient;
    std::vector<Anchor> anchors;
};

// The policy of the system's own material lists: toon materials' sub-materials are never
// offered, line-functions and advanced settings materials never shown, and one filter keeps
// only toon materials. The window's place, display, sort and filters are remembered for the
// process.
class Lnt4MtlSelectDlgCB : public SelectMaterialDialogCallback {
public:
    // target: the caller's list the qualification looks at (borrowed).
    explicit Lnt4MtlSelectDlgCB(const Tab<Mtl*>& target) : target(target) {}

    int GetInitialFlat() override;
    int GetInitialSortMode() override;
    int GetInitialFilterBits() override;
    bool GetSavedRect(RECT& rect) override;
    int QualifySubMaterial(Mtl* parent, Mtl* sub, int index) override;
    int QualifyNodeMaterial(INode* node, Mtl* mtl) override;
    int GetFilterCount() override { return 1; }
    std::wstring GetFilterLabel(int i) override;
    bool FilterTest(Mtl* parent, Mtl* mtl, int filterBits) override;
    void StoreState(const SelectMaterialDialogState& state) override;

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

// Runs the picker over the scene's materials for a list edit: adding offers what `target`
// does not hold, deleting what it holds (also materials no node uses). True when the user
// confirmed a choice that is not empty; `chosen` then holds it.
bool PickListMaterials(bool adding, const Tab<Mtl*>& target, Tab<Mtl*>& chosen);

// Forgets what the Lnt4MtlSelectDlgCB family remembers.
void ResetMtlSelectDlgState();
// Forgets only its sort order: the next picker lists alphabetically.
void ResetMtlSelectDlgSortMode();
