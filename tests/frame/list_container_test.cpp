#include "frame/list_container.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "host/ref/indirect_ref_targ_container.h"
#include "host/ref/reference_target.h"
#include "host/ref/single_ref_maker.h"

namespace {

constexpr ParamID ListParam = 28;
constexpr ParamID OtherParam = 29;

class Item : public ReferenceTarget {};

// An owner whose reference 0 is the container of ListParam.
class ListOwner : public ReferenceTarget, public Param2IRefTargContainerUser {
public:
    ListOwner() { ReplaceReference(0, host::NewIndirectRefTargContainer()); }
    ~ListOwner() override { DeleteAllRefs(); }

    IIndirectRefTargContainer* GetContainer(ParamID id) override {
        return id == ListParam ? container : nullptr;
    }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? container : nullptr; }
    void SetReference(int i, RefTargetHandle target) override {
        if (i == 0) container = static_cast<IIndirectRefTargContainer*>(target);
    }

    IIndirectRefTargContainer* container = nullptr;
};

class ListContainerTest : public testing::Test {
protected:
    // Items live as long as the container or the test's own holders reference them.
    Item* NewItem() {
        auto* item = new Item;  // deleted by the host when its last reference goes
        holders.emplace_back(std::make_unique<SingleRefMaker>())->SetRef(item);
        return item;
    }
    void Fill(std::initializer_list<Item*> items) {
        for (Item* item : items)
            owner.container->AppendItem(item);
    }
    static Tab<PB2Value> TabOf(std::initializer_list<Item*> items) {
        Tab<PB2Value> tab;
        for (Item* item : items) {
            PB2Value v;
            v.r = item;
            tab.Append(1, &v);
        }
        return tab;
    }
    std::vector<ReferenceTarget*> Items() const {
        std::vector<ReferenceTarget*> items;
        for (int i = 0; i < owner.container->GetNumItems(); ++i) {
            items.push_back(owner.container->GetItem(i));
        }
        return items;
    }

    ListOwner owner;
    std::vector<std::unique_ptr<SingleRefMaker>> holders;
    Param2IRefTargContainerAccessor accessor;
};

TEST_F(ListContainerTest, InsertPutsNewTargetsAtTheirListPositions) {
    Item *a = NewItem(), *b = NewItem(), *c = NewItem(), *x = NewItem(), *y = NewItem();
    Fill({a, b, c});
    Tab<PB2Value> tab = TabOf({a, x, y, b, c});
    accessor.TabChanged(tab_insert, &tab, &owner, ListParam, 1, 2);
    EXPECT_EQ(Items(), (std::vector<ReferenceTarget*>{a, x, y, b, c}));
}

TEST_F(ListContainerTest, AppendAddsTheEntriesAtTheEnd) {
    Item *a = NewItem(), *x = NewItem(), *y = NewItem();
    Fill({a});
    Tab<PB2Value> tab = TabOf({a, x, y});
    accessor.TabChanged(tab_append, &tab, &owner, ListParam, 1, 2);
    EXPECT_EQ(Items(), (std::vector<ReferenceTarget*>{a, x, y}));
}

TEST_F(ListContainerTest, DeleteRemovesCountItemsFromTheFirstIndex) {
    Item *a = NewItem(), *b = NewItem(), *c = NewItem(), *d = NewItem();
    Fill({a, b, c, d});
    Tab<PB2Value> tab = TabOf({d});
    accessor.TabChanged(tab_delete, &tab, &owner, ListParam, 0, 3);
    EXPECT_EQ(Items(), (std::vector<ReferenceTarget*>{d}));
}

TEST_F(ListContainerTest, OtherOwnersParametersKindsAndCountsChangeNothing) {
    Item *a = NewItem(), *b = NewItem(), *x = NewItem();
    Fill({a, b});
    Tab<PB2Value> tab = TabOf({x, a, b});
    Item plainOwner;  // without the mixin
    accessor.TabChanged(tab_insert, &tab, &plainOwner, ListParam, 0, 1);
    accessor.TabChanged(tab_insert, &tab, &owner, OtherParam, 0, 1);
    accessor.TabChanged(tab_insert, &tab, nullptr, ListParam, 0, 1);
    accessor.TabChanged(tab_setcount, &tab, &owner, ListParam, 0, 1);
    accessor.TabChanged(tab_insert, &tab, &owner, ListParam, 0, 0);
    accessor.TabChanged(tab_delete, &tab, &owner, ListParam, 0, -1);
    EXPECT_EQ(Items(), (std::vector<ReferenceTarget*>{a, b}));
}

// Records what its target sends.
class Listener : public SingleRefMaker {
public:
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle target, PartID& part,
                               RefMessage message, BOOL) override {
        heard.push_back({changeInt, target, part, message});
        return REF_SUCCEED;
    }
    struct Heard {
        Interval interval;
        RefTargetHandle target;
        PartID part;
        RefMessage message;
    };
    std::vector<Heard> heard;
};

// A target that references another and passes its messages on.
class Relay : public ReferenceTarget {
public:
    ~Relay() override { DeleteAllRefs(); }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? ref : nullptr; }
    void SetReference(int i, RefTargetHandle target) override {
        if (i == 0) ref = target;
    }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return REF_SUCCEED;
    }
    RefTargetHandle ref = nullptr;
};

TEST(NotifyChanged, SendsOneChangeOfAllPartsOverAllTimeAndPropagates) {
    auto* item = new Item;    // deleted by the host when its last dependent lets go
    auto* relay = new Relay;  // likewise
    relay->ReplaceReference(0, item);
    Listener direct;
    Listener further;
    direct.SetRef(item);
    further.SetRef(relay);

    NotifyChanged(item);
    ASSERT_EQ(direct.heard.size(), 1u);
    EXPECT_EQ(direct.heard[0].message, REFMSG_CHANGE);
    EXPECT_EQ(direct.heard[0].part, PART_ALL);
    EXPECT_EQ(direct.heard[0].interval, FOREVER);
    EXPECT_EQ(direct.heard[0].target, item);
    ASSERT_EQ(further.heard.size(), 1u);
    EXPECT_EQ(further.heard[0].message, REFMSG_CHANGE);

    NotifyChanged(nullptr);  // nothing to tell
}

}  // namespace
