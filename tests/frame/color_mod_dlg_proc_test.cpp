#include "frame/color_mod_dlg_proc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/random16.h"
#include "frame/ini_handler.h"
#include "frame/reference_holder.h"
#include "host/gdi/gdi_api.h"
#include "host/gdi/window_paint.h"
#include "host/os/file_system.h"
#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_block_desc2.h"
#include "host/win/button.h"
#include "host/win/message_pump.h"
#include "host/win/update_region.h"
#include "tests/frame/plugin_test_env.h"
#include "tests/frame/ui_kit_test_support.h"

namespace {

using namespace ui_kit_test;

constexpr WORD ColorDialog = 204;
enum : ParamID { pColor = 0, pRangeR, pRangeG, pRangeB, pType };

// Colour, amounts in percent and range type all live in one block.
class TestColorRollout : public ColorModDlgProc {
public:
    explicit TestColorRollout(IniHandler* defaults) : defaults(defaults) {}
    IParamBlock2* Block() {
        auto* owner = static_cast<BlockOwner*>(EditedObject());
        return owner ? owner->block : nullptr;
    }
    Color GetBaseColor(TimeValue t) override {
        return Block() ? Block()->GetColor(pColor, t) : Color();
    }
    std::array<float, 3> GetRangeAmounts(TimeValue t) override {
        if (!Block()) return {};
        return {Block()->GetFloat(pRangeR, t) * 0.01f, Block()->GetFloat(pRangeG, t) * 0.01f,
                Block()->GetFloat(pRangeB, t) * 0.01f};
    }
    int GetRangeType(TimeValue t) override { return Block() ? Block()->GetInt(pType, t) : 0; }
    void SetRangeType(int type, TimeValue t) override { Block()->SetValue(pType, t, type); }
    IParamBlock2* GetColorRangeBlock() override { return Block(); }
    const wchar_t* GetIniSection() override { return L"TestColorRange"; }
    IniHandler* GetIniHandler() override { return defaults; }

    IniHandler* defaults;
};

class ColorRolloutTest : public UiKitFixture {
protected:
    void SetUp() override {
        UiKitFixture::SetUp();
        std::filesystem::create_directories(host::MapPath(L"C:\\Configs"));
        owner = new BlockOwner(&desc);
        scene.SetSingleReference(owner);
    }
    void TearDown() override {
        if (map) DestroyModelessParamMap2(map);
        host::ClearUndo();
        scene.SetCount(0);
        UiKitFixture::TearDown();
    }
    void Open() {
        proc = new TestColorRollout(&defaults);
        map = CreateModelessParamMap2(0, owner->block, 0, UiKitTestModuleImage(),
                                      MAKEINTRESOURCEW(ColorDialog),
                                      GetCOREInterface()->GetMAXHWnd(), proc);
        ASSERT_NE(map, nullptr);
        proc->SetThing(owner);
    }
    HWND Item(int id) { return GetDlgItem(map->GetHWnd(), id); }
    // Paints the preview and answers its window's surface.
    HBITMAP PaintPreview() {
        SendMessageW(Item(ColorModDlgProc::PreviewId), WM_PAINT, 0, 0);
        return host::WindowBitmap(Item(ColorModDlgProc::PreviewId));
    }
    void Set(ParamID id, float v) {
        theHold.Suspend();
        owner->block->SetValue(id, 0, v);
        theHold.Resume();
    }

    ParamBlockDesc2 desc{0,
                         L"color_mod",
                         0,
                         nullptr,
                         0,
                         pColor,
                         L"baseColor",
                         TYPE_RGBA,
                         0,
                         0,
                         p_default,
                         Color(1.0f, 0.5f, 0.0f),
                         p_end,
                         pRangeR,
                         L"colorRangeR",
                         TYPE_FLOAT,
                         0,
                         0,
                         p_end,
                         pRangeG,
                         L"colorRangeG",
                         TYPE_FLOAT,
                         0,
                         0,
                         p_end,
                         pRangeB,
                         L"colorRangeB",
                         TYPE_FLOAT,
                         0,
                         0,
                         p_end,
                         pType,
                         L"colorRangeType",
                         TYPE_INT,
                         0,
                         0,
                         p_end,
                         p_end};
    IniHandler defaults{L"C:\\Configs", L"\\lintra4_color_test.ini"};
    // Holds the edited object as the scene would; the object goes when released.
    ReferenceHolder<ReferenceTarget> scene;
    BlockOwner* owner = nullptr;
    TestColorRollout* proc = nullptr;  // the map owns it
    IParamMap2* map = nullptr;
};

TEST_F(ColorRolloutTest, WithoutRangesThePreviewIsTheBaseColourInsideABlackEdge) {
    Open();
    HBITMAP surface = PaintPreview();
    const SIZE size = BitmapSize(surface);
    ASSERT_EQ(size.cx, 80);
    ASSERT_EQ(size.cy, 40);
    const COLORREF base = RGB(255, 128, 0);
    EXPECT_EQ(BitmapPixel(surface, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(BitmapPixel(surface, 10, 0), RGB(0, 0, 0));
    EXPECT_EQ(BitmapPixel(surface, 0, 10), RGB(0, 0, 0));
    EXPECT_EQ(BitmapPixel(surface, 1, 1), base);
    EXPECT_EQ(BitmapPixel(surface, 79, 39), base);
}

TEST_F(ColorRolloutTest, RgbNoiseTakesItsSamplesInAFixedOrderAndRepeatsOnRepaint) {
    Set(pRangeR, 10.0f);
    Set(pRangeG, 20.0f);
    Set(pRangeB, 30.0f);
    Open();
    HBITMAP surface = PaintPreview();
    // The first pixel takes the generator's first three samples: the third moves red, the
    // second green and the first blue.
    Lnt4Lib::Random16 random;
    const float r1 = random.NextFloat(), r2 = random.NextFloat(), r3 = random.NextFloat();
    const auto channel = [](float v) {
        return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    const COLORREF first = RGB(channel(1.0f + (r3 - 0.5f) * 0.2f),
                               channel(0.5f + (r2 - 0.5f) * 0.4f), channel((r1 - 0.5f) * 0.6f));
    EXPECT_EQ(BitmapPixel(surface, 1, 1), first);
    const std::vector<COLORREF> before(BitmapPixels(surface).begin(), BitmapPixels(surface).end());
    Set(pRangeR, 10.0f);
    proc->Update(0);
    surface = PaintPreview();
    EXPECT_EQ(std::vector<COLORREF>(BitmapPixels(surface).begin(), BitmapPixels(surface).end()),
              before);
}

TEST_F(ColorRolloutTest, TimeChangesRepaintThePreviewOnlyWhenItsValuesChanged) {
    Open();
    HWND preview = Item(ColorModDlgProc::PreviewId);
    host::PumpMessages();
    const int paints = host::PaintCount(preview);

    GetCOREInterface()->SetTime(160);
    host::PumpMessages();
    EXPECT_EQ(host::PaintCount(preview), paints);

    theHold.Suspend();
    Color blue(0.0f, 0.0f, 1.0f);
    owner->block->SetValue(pColor, 0, blue);
    theHold.Resume();
    GetCOREInterface()->SetTime(320);
    host::PumpMessages();
    EXPECT_EQ(host::PaintCount(preview), paints + 1);
    EXPECT_EQ(BitmapPixel(host::WindowBitmap(preview), 5, 5), RGB(0, 0, 255));
}

TEST_F(ColorRolloutTest, SwitchingTheRangeTypeIsOneUndoStepAndRelabelsTheAmounts) {
    Open();
    const auto labels = [&] {
        std::wstring all;
        for (int id : ColorModDlgProc::AmountLabelIds)
            all += WindowText(Item(id));
        return all;
    };
    EXPECT_EQ(labels(), L"RGB");
    EXPECT_EQ(IsDlgButtonChecked(map->GetHWnd(), ColorModDlgProc::RgbId), BST_CHECKED);

    ASSERT_TRUE(host::ClickButton(Item(ColorModDlgProc::HsvId)));
    EXPECT_EQ(owner->block->GetInt(pType), 1);
    EXPECT_EQ(host::UndoStepLabels(), (std::vector<std::wstring>{L"Param Change"}));
    proc->Update(0);
    EXPECT_EQ(labels(), L"HSV");

    // Clicking the type already set records nothing.
    ASSERT_TRUE(host::ClickButton(Item(ColorModDlgProc::HsvId)));
    EXPECT_EQ(host::UndoStepLabels().size(), 1u);
}

TEST_F(ColorRolloutTest, HsvNoiseStaysInsideTheColourSpace) {
    Set(pType, 1.0f);
    Set(pRangeR, 100.0f);
    Set(pRangeG, 100.0f);
    Set(pRangeB, 100.0f);
    Open();
    HBITMAP surface = PaintPreview();
    // Hue wraps and saturation and value clamp, so every pixel is a valid, varied colour.
    EXPECT_NE(BitmapPixel(surface, 1, 1), BitmapPixel(surface, 2, 1));
    EXPECT_EQ(BitmapPixel(surface, 0, 5), RGB(0, 0, 0));
}

TEST_F(ColorRolloutTest, MakeDefaultWritesTheBlockAndNewBlocksStartFromIt) {
    Set(pRangeG, 42.0f);
    Open();
    ASSERT_TRUE(host::ClickButton(Item(PresetDlgProc::MakeDefaultId)));
    float stored = 0.0f;
    EXPECT_TRUE(ReadIniFloat(defaults, L"TestColorRange", L"colorRangeG", stored));
    EXPECT_FLOAT_EQ(stored, 42.0f);
    BlockOwner fresh(&desc);
    EXPECT_FLOAT_EQ(fresh.block->GetFloat(pRangeG), 42.0f);
}

}  // namespace
