#include "frame/map_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/shade/texmap.h"
#include "host/testkit/plain_mtl.h"

namespace mapfilestest {

// A map with sub-map slots that logs its LoadMapFiles calls and answers `loads`.
class LoggingMap : public host::PlainTexmap {
public:
    LoggingMap(std::wstring name, std::vector<std::wstring>& log, int slotCount = 0)
        : name(std::move(name)),
          log(log),
          subs(static_cast<std::size_t>(slotCount), nullptr),
          on(static_cast<std::size_t>(slotCount), 1) {}
    ~LoggingMap() override { DeleteAllRefs(); }

    Class_ID ClassID() override { return Class_ID(0x3a9f0001, 0x1); }
    void DeleteThis() override { delete this; }
    int NumRefs() override { return static_cast<int>(subs.size()); }
    RefTargetHandle GetReference(int i) override { return subs[static_cast<std::size_t>(i)]; }
    void SetReference(int i, RefTargetHandle target) override {
        subs[static_cast<std::size_t>(i)] = target;
    }
    int NumSubTexmaps() override { return NumRefs(); }
    Texmap* GetSubTexmap(int i) override { return dynamic_cast<Texmap*>(GetReference(i)); }
    void SetSubTexmap(int i, Texmap* m) override { ReplaceReference(i, m); }
    int SubTexmapOn(int i) override { return on[static_cast<std::size_t>(i)]; }
    int LoadMapFiles(TimeValue /*t*/) override {
        log.push_back(name);
        return loads;
    }

    std::wstring name;
    std::vector<std::wstring>& log;
    std::vector<ReferenceTarget*> subs;
    std::vector<int> on;
    int loads = 1;
};

class MapFilesTest : public ::testing::Test {
protected:
    // root(a(a0), b, c); the tree owns its maps.
    void SetUp() override {
        root = new LoggingMap(L"root", log, 3);
        a = new LoggingMap(L"a", log, 1);
        b = new LoggingMap(L"b", log);
        c = new LoggingMap(L"c", log);
        a->SetSubTexmap(0, new LoggingMap(L"a0", log));
        root->SetSubTexmap(0, a);
        root->SetSubTexmap(1, b);
        root->SetSubTexmap(2, c);
    }
    void TearDown() override { root->DeleteThis(); }

    std::vector<std::wstring> log;
    LoggingMap* root = nullptr;
    LoggingMap* a = nullptr;
    LoggingMap* b = nullptr;
    LoggingMap* c = nullptr;
};

TEST_F(MapFilesTest, LoadsTheWholeTreeDepthFirst) {
    EXPECT_TRUE(LoadMapFilesRecursive(root, 0));
    EXPECT_EQ(log, (std::vector<std::wstring>{L"root", L"a", L"a0", L"b", L"c"}));
}

TEST_F(MapFilesTest, SwitchedOffAndEmptySlotsAreSkipped) {
    root->on[0] = 0;
    root->SetSubTexmap(2, nullptr);
    EXPECT_TRUE(LoadMapFilesRecursive(root, 0));
    EXPECT_EQ(log, (std::vector<std::wstring>{L"root", L"b"}));
}

TEST_F(MapFilesTest, StopsAtTheFirstFailure) {
    a->loads = 0;
    EXPECT_FALSE(LoadMapFilesRecursive(root, 0));
    EXPECT_EQ(log, (std::vector<std::wstring>{L"root", L"a"}));
    log.clear();
    a->loads = 1;
    root->loads = 0;
    EXPECT_FALSE(LoadMapFilesRecursive(root, 0));
    EXPECT_EQ(log, (std::vector<std::wstring>{L"root"}));
    EXPECT_TRUE(LoadMapFilesRecursive(nullptr, 0));
}

}  // namespace mapfilestest
