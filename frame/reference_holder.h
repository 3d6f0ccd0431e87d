#pragma once
// A reference maker whose only state is a resizable table of references of one type. Code
// uses it to keep objects alive (a clipboard, a list being rewritten) without becoming one
// of their dependents in the scene's sense: it is not a target and is never saved.

#include <span>
#include <string>
#include <vector>

#include <hold.h>
#include <ref.h>

template <typename T>
class ReferenceHolder : public ReferenceMaker {
public:
    ReferenceHolder() = default;
    ~ReferenceHolder() override { SetCount(0); }
    ReferenceHolder(const ReferenceHolder&) = delete;
    ReferenceHolder& operator=(const ReferenceHolder&) = delete;

    int NumRefs() override { return static_cast<int>(refs.size()); }
    RefTargetHandle GetReference(int i) override {
        return i >= 0 && i < NumRefs() ? refs[static_cast<std::size_t>(i)] : nullptr;
    }
    void SetReference(int i, RefTargetHandle target) override {
        if (i >= 0 && i < NumRefs()) refs[static_cast<std::size_t>(i)] = static_cast<T*>(target);
    }
    void GetClassName(MSTR& s) override { s = L"ReferenceMaker"; }

    // Releases every held reference and leaves n empty entries. Holding is bookkeeping,
    // not a user edit, so nothing of it reaches the undo stack.
    void SetCount(int n) {
        SuspendAll suspend(TRUE, TRUE);
        for (int i = NumRefs() - 1; i >= 0; --i)
            ReplaceReference(i, nullptr);
        refs.assign(static_cast<std::size_t>(n < 0 ? 0 : n), nullptr);
    }
    // Holds exactly the one object (which may be null).
    void SetSingleReference(T* target) {
        T* const list[] = {target};
        SetReferenceList(list);
    }
    // Holds exactly the entries of the list, in order. An entry this holder alone keeps
    // alive must survive the release of the old entries, so the new ones are held by a
    // second holder meanwhile.
    void SetReferenceList(std::span<T* const> list) {
        SuspendAll suspend(TRUE, TRUE);
        ReferenceHolder keep;
        keep.refs.assign(list.size(), nullptr);
        for (std::size_t i = 0; i < list.size(); ++i)
            keep.ReplaceReference(static_cast<int>(i), list[i]);
        SetCount(static_cast<int>(list.size()));
        for (std::size_t i = 0; i < list.size(); ++i)
            ReplaceReference(static_cast<int>(i), list[i]);
    }

    int Count() const { return static_cast<int>(refs.size()); }
    T* Get(int i) const {
        return i >= 0 && i < Count() ? refs[static_cast<std::size_t>(i)] : nullptr;
    }

private:
    std::vector<T*> refs;
};
