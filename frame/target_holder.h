#pragma once
// Keeps reference targets alive while it lives. A target goes once nothing references it
// strongly any more, so code that takes targets out of their place for a while (a table
// being rebuilt, an undo record that may put them back) holds them through references of
// its own: strong ones, the host's one way of keeping a target.

#include <vector>

#include <ref.h>

class TargetHolder : public ReferenceMaker {
public:
    TargetHolder() = default;
    // Releases every held reference; a target nothing else holds then goes.
    ~TargetHolder() override;
    TargetHolder(const TargetHolder&) = delete;
    TargetHolder& operator=(const TargetHolder&) = delete;

    void GetClassName(MSTR& s) override { s = L"TargetHolder"; }

    // Appends a slot holding target (null: an empty slot). The holder's references are
    // bookkeeping, not an edit, so undo recording is suspended while they change.
    void Keep(RefTargetHandle target);
    // Resizes the table; released slots drop their references.
    void SetCount(int n);
    // The held targets in slot order; one deleted outright meanwhile reads as null.
    std::vector<RefTargetHandle> Targets() const { return refs; }

    int NumRefs() override { return static_cast<int>(refs.size()); }
    RefTargetHandle GetReference(int i) override;
    void SetReference(int i, RefTargetHandle target) override;

private:
    std::vector<RefTargetHandle> refs;
};
