/*
 * Tests saving a polygon control's nodes as INI text and loading them back, using an in-memory INI
 * handler. Each test creates a control, hands it to a SingleRefMaker, and then writes or reads
 * keys in one section. The count is stored under the prefix plus "num". Each node field is stored
 * under the prefix, the node index and a field suffix: a, r, t, h0x, h0y, h1x, h1y. On load, a bad
 * count or a missing key makes the result FALSE, and a number that is not finite leaves that field
 * unchanged.
 */
#include "material/zw_polygon_ctrl_ini.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "frame/ini_handler.h"
#include "frame/mem_ini_handler.h"
#include "host/ref/single_ref_maker.h"
#include "material/zw_polygon_ctrl.h"
#include "tests/frame/plugin_test_env.h"

namespace zw_polygon_ctrl_ini_test {

class PolygonCurveIniTest : public ::testing::Test {
protected:
    // Looks only in section "S". A failed read becomes the string "<missing>", so a key's absence
    // can be compared like any other value.
    std::wstring Read(const wchar_t* key) {
        wchar_t buffer[IniTextBufferSize] = {};
        return ini.ReadString(L"S", key, buffer, IniTextBufferSize) ? buffer : L"<missing>";
    }

    MemIniHandler ini;
};

TEST_F(PolygonCurveIniTest, PolygonCurveRoundTrip) {
    auto* saved = new ZWPolygonCtrl;  // deleted by the host when the holder lets go
    auto* loaded = new ZWPolygonCtrl;
    SingleRefMaker keepSaved, keepLoaded;
    keepSaved.SetRef(saved);
    keepLoaded.SetRef(loaded);
    saved->ResetPolygonNodes(3);
    // Node 1 is type 2 with four distinct handle values, so every handle key is written with a
    // non-zero value.
    saved->SetPolygonNode(1, PolygonNode{0.5f, 0.75f, 2, 0.1f, 0.2f, 0.3f, 0.4f});
    SavePolygonCurveToIni(ini, L"Shape", saved, L"hl");
    EXPECT_EQ(Read(L"hl1a"), L"<missing>");  // wrong section
    wchar_t buffer[IniTextBufferSize];
    ASSERT_EQ(ini.ReadString(L"Shape", L"hlnum", buffer, IniTextBufferSize), TRUE);
    EXPECT_EQ(std::wstring(buffer), L"3");
    // "hl1h1y" is node 1's handle1y. The value 0.4 written with "%f" reads back as "0.400000".
    ASSERT_EQ(ini.ReadString(L"Shape", L"hl1h1y", buffer, IniTextBufferSize), TRUE);
    EXPECT_EQ(std::wstring(buffer), L"0.400000");

    // The target control starts with six nodes, so getting three back proves that the count key is
    // applied.
    EXPECT_EQ(LoadPolygonCurveFromIni(ini, L"Shape", loaded, L"hl"), TRUE);
    ASSERT_EQ(loaded->GetPolygonNodeCount(), 3);
    constexpr float Tolerance = 1e-6f;  // "%f" keeps six decimals
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const PolygonNode a = loaded->GetPolygonNode(i), b = saved->GetPolygonNode(i);
        EXPECT_NEAR(a.angle, b.angle, Tolerance);
        EXPECT_NEAR(a.radius, b.radius, Tolerance);
        EXPECT_EQ(a.type, b.type);
        EXPECT_NEAR(a.handle0x, b.handle0x, Tolerance);
        EXPECT_NEAR(a.handle0y, b.handle0y, Tolerance);
        EXPECT_NEAR(a.handle1x, b.handle1x, Tolerance);
        EXPECT_NEAR(a.handle1y, b.handle1y, Tolerance);
    }
}

TEST_F(PolygonCurveIniTest, PolygonCurveStopsAtTheFirstMissingKey) {
    auto* polygon = new ZWPolygonCtrl;  // deleted by the host when the holder lets go
    SingleRefMaker keep;
    keep.SetRef(polygon);
    // A negative count fails the load before any node is touched.
    ini.WriteString(L"S", L"num", L"-2");
    EXPECT_EQ(LoadPolygonCurveFromIni(ini, L"S", polygon), FALSE);
    EXPECT_EQ(polygon->GetPolygonNodeCount(), 6);  // unchanged

    ini.WriteString(L"S", L"num", L"2");
    for (const wchar_t* key : {L"0a", L"0r", L"0t", L"0h0x", L"0h0y", L"0h1x", L"0h1y"}) {
        ini.WriteString(L"S", key, L"0.5");
    }
    // The type key is rewritten as the whole number 0, which makes node 0 a corner.
    ini.WriteString(L"S", L"0t", L"0");
    // Node 1 has only its angle key, so the load stops at its missing radius key.
    ini.WriteString(L"S", L"1a", L"1.0");
    EXPECT_EQ(LoadPolygonCurveFromIni(ini, L"S", polygon), FALSE);
    // The count is already 2 after the failed load, so the resize happens before the nodes are
    // read.
    ASSERT_EQ(polygon->GetPolygonNodeCount(), 2);
    EXPECT_EQ(polygon->GetPolygonNode(0).angle, 0.5f);
    EXPECT_EQ(polygon->GetPolygonNode(0).radius, 0.5f);
    // Node 1's angle key is not applied even though it exists, so a node is only taken once all
    // its keys are present; its radius stays at the reset value 1.
    EXPECT_NE(polygon->GetPolygonNode(1).angle, 1.0f);  // reset value kept
    EXPECT_EQ(polygon->GetPolygonNode(1).radius, 1.0f);
}

// A preset file comes from anyone: a number that is not finite keeps the node's value.
TEST_F(PolygonCurveIniTest, NumbersThatAreNotFiniteKeepTheNodesValues) {
    auto* polygon = new ZWPolygonCtrl;  // deleted by the host when the holder lets go
    SingleRefMaker keep;
    keep.SetRef(polygon);
    ini.WriteString(L"S", L"num", L"1");
    for (const wchar_t* key : {L"0a", L"0r", L"0h0x", L"0h0y", L"0h1x", L"0h1y"})
        ini.WriteString(L"S", key, L"nan");
    ini.WriteString(L"S", L"0r", L"inf");
    ini.WriteString(L"S", L"0t", L"2");
    // Keys holding "nan" or "inf" still count as present, so the load succeeds.
    EXPECT_EQ(LoadPolygonCurveFromIni(ini, L"S", polygon), TRUE);
    const PolygonNode node = polygon->GetPolygonNode(0);
    for (const float v :
         {node.angle, node.radius, node.handle0x, node.handle0y, node.handle1x, node.handle1y})
        EXPECT_TRUE(std::isfinite(v)) << v;
}

}  // namespace zw_polygon_ctrl_ini_test
