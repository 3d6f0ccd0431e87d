#pragma once
// A plain pointer table (a mirror) kept equal to a table parameter of references, so that
// render threads can walk zones or strokes without going through the parameter block.
// The owner offers the mirror through TabParamUser; one static TabParamAccessor per table
// parameter keeps it in step.

#include "host/base/tab.h"
#include "host/pb2/pb_accessor.h"
#include "host/ref/post_load_callback.h"
#include "host/ref/reference_target.h"

template <typename T>
class TabParamUser : public PostLoadCallback {
public:
    // The mirror of a table parameter; null for a parameter without one.
    virtual Tab<T>* GetTabParamMirror(ParamID id) = 0;
    // Whether an entry may appear in the mirror of that parameter.
    virtual bool IsValidTabParamEntry(ReferenceTarget* target, ParamID id) = 0;

    // Mirror entry for a table value: null for an empty or invalid one.
    T MirrorEntry(ReferenceTarget* target, ParamID id) {
        if (!target || !IsValidTabParamEntry(target, id)) return nullptr;
        return dynamic_cast<T>(target);
    }
    // Sizes the mirror to the table and copies every entry.
    void RebuildTabParamMirror(const Tab<PB2Value>* table, ParamID id) {
        Tab<T>* mirror = GetTabParamMirror(id);
        if (!mirror) return;
        const int n = table ? table->Count() : 0;
        mirror->SetCount(n);
        for (int i = 0; i < n; ++i)
            (*mirror)[i] = MirrorEntry((*table)[i].r, id);
    }
};

template <typename T>
class TabParamAccessor : public PBAccessor {
public:
    void Set(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex,
             TimeValue /*t*/) override {
        auto* user = dynamic_cast<TabParamUser<T>*>(owner);
        Tab<T>* mirror = user ? user->GetTabParamMirror(id) : nullptr;
        // Throws for an index outside the mirror, as the host's table does.
        if (mirror) (*mirror)[tabIndex] = user->MirrorEntry(v.r, id);
    }
    void TabChanged(tab_changes /*change*/, Tab<PB2Value>* tab, ReferenceMaker* owner, ParamID id,
                    int /*tabIndex*/, int /*count*/) override {
        if (auto* user = dynamic_cast<TabParamUser<T>*>(owner))
            user->RebuildTabParamMirror(tab, id);
    }
};
