#include "frame/curve_ini.h"

#include <gtest/gtest.h>

#include <string>

#include "frame/ini_handler.h"
#include "frame/mem_ini_handler.h"
#include "host/shade/curve_ctl.h"

namespace curveinitest {

// Keys are built in the encoding's 128-character buffer, as every other key of it.
TEST(CurveIni, KeysAreCutTo127Characters) {
    const std::wstring prefix(126, L'p');
    host::CurveControl source;
    source.SetNumCurves(1);
    MemIniHandler ini;
    SaveCurveToIni(ini, L"S", source.GetControlCurve(0), prefix.c_str());

    ASSERT_EQ(ini.Sections().size(), 1u);
    for (const IniEntry& entry : ini.Sections()[0].entries)
        EXPECT_LE(entry.key.size(), 127u);
    // The count's key is the prefix and the first letter of "num".
    const IniEntry* count = ini.FindKey(L"S", (prefix + L"n").c_str());
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->value, L"2");

    // The reader cuts the same way, so it finds the count where the writer put it.
    host::CurveControl target;
    target.SetNumCurves(1);
    LoadCurveFromIni(ini, L"S", target.GetControlCurve(0), prefix.c_str());
    EXPECT_EQ(target.GetControlCurve(0)->GetNumPts(), 2);
}

TEST(CurveIni, KeysThatFitAreKeptWhole) {
    // 124 + "num" and 124 + "1px" are 127 characters.
    const std::wstring prefix(124, L'q');
    host::CurveControl source;
    source.SetNumCurves(1);
    ICurve* curve = source.GetControlCurve(0);
    CurvePoint last = curve->GetPoint(0, 1);
    last.p.y = 0.5f;
    curve->SetPoint(0, 1, &last, FALSE, FALSE);
    MemIniHandler ini;
    SaveCurveToIni(ini, L"S", curve, prefix.c_str());
    host::CurveControl target;
    target.SetNumCurves(1);
    ASSERT_TRUE(LoadCurveFromIni(ini, L"S", target.GetControlCurve(0), prefix.c_str()));
    EXPECT_FLOAT_EQ(target.GetControlCurve(0)->GetPoint(0, 1).p.y, 0.5f);
}

}  // namespace curveinitest
