#include "host/ref/cust_attrib.h"

#include <gtest/gtest.h>

#include <string>

#include "host/ref/hold.h"
#include "host/ref/remap_dir.h"
#include "tests/host/ref/test_objects.h"

namespace {

using reftest::Deleted;
using reftest::Journal;
using reftest::Obj;

// An attribute with one reference (its block, in a real attribute).
class Attr : public CustAttrib {
public:
    Attr(Journal& journal, std::string name) : journal(journal), name(std::move(name)) {}
    ~Attr() override {
        DeleteAllRefs();
        journal.deleted.push_back(name);
    }
    const std::string& Name() const { return name; }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return block; }
    void SetReference(int, RefTargetHandle r) override { block = r; }
    ReferenceTarget* Clone(RemapDir& remap) override {
        auto* c = new Attr(journal, name + "'");
        c->ReplaceReference(0, remap.CloneRef(block));
        BaseClone(this, c, remap);
        return c;
    }
    RefTargetHandle block = nullptr;

private:
    Journal& journal;
    std::string name;
};

std::string NameAt(ICustAttribContainer* c, int i) {
    auto* a = dynamic_cast<Attr*>(c->GetCustAttrib(i));
    return a ? a->Name() : "-";
}

TEST(CustAttribContainer, KeepsAttributesInOrderAndDeletesThemWithTheOwner) {
    Journal j;
    auto* owner = new Obj(j, "owner");
    EXPECT_EQ(owner->GetCustAttribContainer(), nullptr);
    owner->AllocCustAttribContainer();
    ICustAttribContainer* c = owner->GetCustAttribContainer();
    ASSERT_NE(c, nullptr);
    owner->AllocCustAttribContainer();  // a second call keeps the container
    EXPECT_EQ(owner->GetCustAttribContainer(), c);
    EXPECT_EQ(c->GetOwner(), owner);

    auto* a = new Attr(j, "a");
    auto* b = new Attr(j, "b");
    c->AppendCustAttrib(a);
    c->AppendCustAttrib(b);
    c->InsertCustAttrib(0, new Attr(j, "first"));
    c->AppendCustAttrib(a);  // already there
    c->AppendCustAttrib(nullptr);
    ASSERT_EQ(c->GetNumCustAttribs(), 3);
    EXPECT_EQ(NameAt(c, 0), "first");
    EXPECT_EQ(NameAt(c, 1), "a");
    EXPECT_EQ(NameAt(c, 2), "b");
    EXPECT_EQ(c->GetCustAttrib(3), nullptr);
    EXPECT_EQ(host::Dependents(a), std::vector<ReferenceMaker*>{c});
    EXPECT_EQ(a->SuperClassID(), CUST_ATTRIB_CLASS_ID);

    c->RemoveCustAttrib(1);
    EXPECT_TRUE(Deleted(j, "a"));
    ASSERT_EQ(c->GetNumCustAttribs(), 2);
    EXPECT_EQ(NameAt(c, 1), "b");

    // An attribute deleted from outside leaves no gap.
    b->DeleteMe();
    ASSERT_EQ(c->GetNumCustAttribs(), 1);
    EXPECT_EQ(NameAt(c, 0), "first");

    owner->DeleteThis();
    EXPECT_TRUE(Deleted(j, "first"));
}

TEST(CustAttribContainer, EditsMakeNoUndoRecords) {
    Journal j;
    Obj owner(j, "owner");
    owner.heap = false;
    host::ClearUndo();
    const int puts = theHold.GetGlobalPutCount();
    theHold.Begin();
    owner.AllocCustAttribContainer();
    owner.GetCustAttribContainer()->AppendCustAttrib(new Attr(j, "a"));
    theHold.Accept(L"Build");
    EXPECT_EQ(theHold.GetGlobalPutCount(), puts);
    host::ClearUndo();
}

TEST(BaseClone, CloneCarriesClonesOfTheSourcesAttributesOnly) {
    Journal j;
    auto* owner = new Obj(j, "owner");
    auto* shared = new Obj(j, "block");
    owner->ReplaceReference(0, shared);
    owner->AllocCustAttribContainer();
    auto* attr = new Attr(j, "attr");
    attr->ReplaceReference(0, shared);
    owner->GetCustAttribContainer()->AppendCustAttrib(attr);

    DefaultRemapDir remap;
    auto* copy = static_cast<Obj*>(remap.CloneRef(owner));
    ICustAttribContainer* c = copy->GetCustAttribContainer();
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->GetNumCustAttribs(), 1);
    auto* attrCopy = dynamic_cast<Attr*>(c->GetCustAttrib(0));
    ASSERT_NE(attrCopy, nullptr);
    EXPECT_NE(attrCopy, attr);
    EXPECT_EQ(attrCopy->Name(), "attr'");
    // Cloned in the same remap: the attribute's block is the owner's cloned block.
    EXPECT_EQ(attrCopy->block, copy->Ref(0));

    // A clone that attached an attribute of its own while being built keeps only the
    // source's.
    auto* built = new Obj(j, "built");
    built->AllocCustAttribContainer();
    built->GetCustAttribContainer()->AppendCustAttrib(new Attr(j, "own"));
    DefaultRemapDir remap2;
    built->BaseClone(owner, built, remap2);
    ASSERT_EQ(built->GetCustAttribContainer()->GetNumCustAttribs(), 1);
    EXPECT_EQ(NameAt(built->GetCustAttribContainer(), 0), "attr'");
    EXPECT_TRUE(Deleted(j, "own"));

    // A source without attributes leaves the clone without any.
    auto* plain = new Obj(j, "plain");
    DefaultRemapDir remap3;
    auto* plainCopy = static_cast<Obj*>(remap3.CloneRef(plain));
    EXPECT_EQ(plainCopy->GetCustAttribContainer(), nullptr);

    for (Obj* o : {owner, copy, built, plain, plainCopy})
        o->DeleteThis();
    EXPECT_TRUE(Deleted(j, "attr"));
    EXPECT_TRUE(Deleted(j, "attr'"));
}

}  // namespace
