#pragma once
// Mirrors of table parameters: an owner keeps a plain table of pointers equal to a table
// parameter of references of its block, so that shading can walk the entries without going
// through the block. The block holds the references; the mirror holds none.

#include <ioapi.h>
#include <iparamb2.h>
#include <ref.h>
#include <tab.h>

// What an owner offers the accessor. It is also the owner's post-load step, which rebuilds
// its mirror from the loaded table (the owner specifies it).
template <typename T>
class TabParamUser : public PostLoadCallback {
public:
    // The owner's mirror of table parameter id, or none when that parameter has none.
    virtual Tab<T>* GetTabParamMirror(ParamID id) = 0;
    // Whether target may stand in the mirror of parameter id.
    virtual bool IsValidTabParamEntry(ReferenceTarget* target, ParamID id) = 0;
    int Priority() override { return 5; }
};

// The accessor that keeps an owner's mirror in step with its table parameter. One static
// object per kind of mirror, borrowed by the block descriptor.
template <typename T>
class TabParamAccessor : public PBAccessor {
public:
    void Set(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex,
             TimeValue /*t*/) override {
        TabParamUser<T>* user = dynamic_cast<TabParamUser<T>*>(owner);
        Tab<T>* mirror = user ? user->GetTabParamMirror(id) : nullptr;
        if (!mirror) return;
        // Every size change went through TabChanged, so an index outside the mirror is a
        // host fault; the table's own check reports it.
        (*mirror)[tabIndex] = Entry(*user, v.r, id);
    }

    // Rebuilt whole whatever the change, so undo and redo of any edit land right too.
    void TabChanged(tab_changes /*change*/, Tab<PB2Value>* tab, ReferenceMaker* owner, ParamID id,
                    int /*tabIndex*/, int /*count*/) override {
        TabParamUser<T>* user = dynamic_cast<TabParamUser<T>*>(owner);
        Tab<T>* mirror = user ? user->GetTabParamMirror(id) : nullptr;
        if (!mirror || !tab) return;
        Rebuild(*user, *mirror, *tab, id);
    }

    // Fills mirror from the values of a table: invalid or empty entries become none.
    static void Rebuild(TabParamUser<T>& user, Tab<T>& mirror, Tab<PB2Value>& values, ParamID id) {
        mirror.SetCount(values.Count());
        for (int i = 0; i < values.Count(); ++i)
            mirror[i] = Entry(user, values[i].r, id);
    }

private:
    static T Entry(TabParamUser<T>& user, ReferenceTarget* target, ParamID id) {
        return target && user.IsValidTabParamEntry(target, id) ? static_cast<T>(target) : nullptr;
    }
};
