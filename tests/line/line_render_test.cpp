// The line effect end to end: the host renders the demo scene and applies a line effect
// with one line set, and the test reads the lines off the image.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "engine/half.h"
#include "engine/line_effect.h"
#include "frame/module_seams.h"
#include "host/base/system.h"
#include "host/core/interface.h"
#include "host/core/log_sys.h"
#include "host/core/render_state.h"
#include "host/notify/notify.h"
#include "host/pb2/iparam_block2.h"
#include "host/render/bitmap.h"
#include "host/render/check_abort_callback.h"
#include "host/render/host_render_element_mgr.h"
#include "host/render/render_element.h"
#include "host/render/render_loop.h"
#include "host/scene/demo_scene.h"
#include "host/scene/scene.h"
#include "line/dummy_check_abort_callback.h"
#include "line/line_render_state.h"
#include "line/lnt4_frame_render_info.h"
#include "line/lnt4_line.h"
#include "line/lnt4_line_rend_elem.h"
#include "line/lnt4_lineset.h"
#include "line/lnt4_lineset_blocks.h"
#include "line/render_drivers.h"
#include "tests/frame/plugin_test_env.h"
#include "tests/line/demo_line_effect.h"

namespace {

// One image as floats, row-major, with its coverage.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<BMM_Color_fl> pixels;

    const BMM_Color_fl& At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y * width + x)];
    }
    bool operator==(const Image& other) const {
        if (width != other.width || height != other.height) return false;
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            const BMM_Color_fl& a = pixels[i];
            const BMM_Color_fl& b = other.pixels[i];
            if (a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a) return false;
        }
        return true;
    }
};

Image ImageOf(const Bitmap& bitmap) {
    Image image{bitmap.Width(), bitmap.Height(), {}};
    image.pixels.resize(static_cast<std::size_t>(image.width * image.height));
    for (int y = 0; y < image.height; ++y)
        bitmap.GetPixels(0, y, image.width,
                         &image.pixels[static_cast<std::size_t>(y * image.width)]);
    return image;
}

// How far a pixel moved from the line-free render: the largest channel difference.
float Ink(const Image& lines, const Image& plain, int x, int y) {
    const BMM_Color_fl& a = lines.At(x, y);
    const BMM_Color_fl& b = plain.At(x, y);
    return std::max(
        {std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
}

float TotalInk(const Image& lines, const Image& plain) {
    float sum = 0.0f;
    for (int y = 0; y < plain.height; ++y)
        for (int x = 0; x < plain.width; ++x)
            sum += Ink(lines, plain, x, y);
    return sum;
}

// The effect's engine object, when it keeps one, has the engine's default delegate back.
bool HasDefaultDelegate(Lnt4Line& line) {
    if (!line.HasLineEffect()) return true;
    const auto& installed = line.GetLineEffect()->GetDelegate();
    const auto standard = Lnt4Lib::DefaultLineEffectDelegate();
    return !installed.owner_before(standard) && !standard.owner_before(installed);
}

bool Covered(const Image& plain, int x, int y) {
    return x >= 0 && y >= 0 && x < plain.width && y < plain.height && plain.At(x, y).a > 0.5f;
}

// Aborts every Check once the host has finished shading the frame and `grace` more
// checks have passed, so the abort lands inside the line passes.
class AbortInLinePasses : public CheckAbortCallback {
public:
    explicit AbortInLinePasses(int grace) : grace(grace) {
        RegisterNotification(&AbortInLinePasses::OnFrameShaded, this, NOTIFY_POST_RENDERFRAME);
    }
    ~AbortInLinePasses() override {
        UnRegisterNotification(&AbortInLinePasses::OnFrameShaded, this, NOTIFY_POST_RENDERFRAME);
    }
    BOOL Check() override {
        if (!armed) return FALSE;
        ++checksInLines;
        return checksInLines > grace ? TRUE : FALSE;
    }
    BOOL Progress(int /*done*/, int /*total*/) override { return Check(); }
    void SetTitle(const MCHAR* /*title*/) override {}

    std::atomic<int> checksInLines{0};

private:
    static void OnFrameShaded(void* param, NotifyInfo* /*info*/) {
        static_cast<AbortInLinePasses*>(param)->armed = true;
    }
    int grace;
    std::atomic<bool> armed{false};
};

class LineRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        demo = host::BuildDemoScene();
        const demolines::DemoLineEffect added = demolines::AddDemoLineEffect(demo);
        line = added.line;
        lineset = added.lineset;
    }
    void TearDown() override {
        host::ResetRenderState();
        GetMainFrameRenderInfo()->Clear();
        host::ResetScene();
        host::SetCancel(false);
        host::SetProcessorCountOverride(0);
    }

    static host::RenderResult RenderFrame(int width, int height,
                                          CheckAbortCallback* abort = nullptr,
                                          int outputType = BMM_FLOAT_RGBA_32) {
        host::RenderOptions options;
        options.width = width;
        options.height = height;
        options.threadCount = 2;
        options.abort = abort;
        options.outputType = outputType;
        return host::RenderScene(options);
    }
    Image Render(int width, int height, CheckAbortCallback* abort = nullptr,
                 bool* completed = nullptr, int outputType = BMM_FLOAT_RGBA_32) {
        host::RenderResult result = RenderFrame(width, height, abort, outputType);
        if (completed) *completed = result.completed;
        EXPECT_TRUE(result.output);
        return result.output ? ImageOf(*result.output) : Image{};
    }
    Image RenderWithoutLines(int width, int height) {
        line->SetActive(false);
        Image image = Render(width, height);
        line->SetActive(true);
        return image;
    }
    void SetHalfKind(Lnt4Lib::Half half, ParamID kind, bool on) {
        IParamBlock2* block = lineset->GetParamBlockByID(
            half == Lnt4Lib::Half::Visible ? lineset_edgeVisible_block : lineset_edgeHidden_block);
        ASSERT_NE(block, nullptr);
        block->SetValue(kind, 0, on ? 1 : 0);
    }

    host::DemoScene demo;
    Lnt4Line* line = nullptr;
    Lnt4Lineset* lineset = nullptr;  // held by the effect's "linesets"
};

TEST_F(LineRenderTest, OutlinesAreDrawnAndTheBackgroundAwayFromThemIsUntouched) {
    line->SetLineSizeType(0, LineSizeAbsolute);
    const Image plain = RenderWithoutLines(160, 120);
    const Image lines = Render(160, 120);
    ASSERT_EQ(lines.width, 160);

    // Object pixels next to the background form the silhouettes; each should carry ink
    // within one pixel.
    int silhouette = 0;
    int inked = 0;
    int farBackground = 0;
    int farInked = 0;
    for (int y = 1; y < plain.height - 1; ++y) {
        for (int x = 1; x < plain.width - 1; ++x) {
            if (Covered(plain, x, y)) {
                const bool edge = !Covered(plain, x - 1, y) || !Covered(plain, x + 1, y) ||
                                  !Covered(plain, x, y - 1) || !Covered(plain, x, y + 1);
                if (!edge) continue;
                ++silhouette;
                float ink = 0.0f;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        ink = std::max(ink, Ink(lines, plain, x + dx, y + dy));
                if (ink > 0.25f) ++inked;
                continue;
            }
            bool nearObject = false;
            for (int dy = -4; dy <= 4 && !nearObject; ++dy)
                for (int dx = -4; dx <= 4 && !nearObject; ++dx)
                    nearObject = Covered(plain, x + dx, y + dy);
            if (nearObject) continue;
            ++farBackground;
            if (Ink(lines, plain, x, y) > 0.0f) ++farInked;
        }
    }
    ASSERT_GT(silhouette, 100);
    EXPECT_GT(inked, silhouette * 9 / 10) << inked << " of " << silhouette;
    ASSERT_GT(farBackground, 1000);
    EXPECT_EQ(farInked, 0);
}

// An output of 8 or 16 bits a channel gets the lines a float output gets, within the
// storage's rounding: the shading and each pass over the lines round once to its steps.
TEST_F(LineRenderTest, LinesReachOutputsOfEveryStorageType) {
    const Image plain = RenderWithoutLines(160, 120);
    const Image reference = Render(160, 120);
    ASSERT_EQ(reference.width, 160);
    ASSERT_GT(TotalInk(reference, plain), 10.0f);
    struct Case {
        int type;
        float step;  // one step of the storage's channels
    };
    for (const Case& c : {Case{BMM_TRUE_32, 1.0f / 255.0f}, Case{BMM_TRUE_64, 1.0f / 65535.0f}}) {
        SCOPED_TRACE(c.type);
        const Image stored = Render(160, 120, nullptr, nullptr, c.type);
        ASSERT_EQ(stored.width, 160);
        float worst = 0.0f;
        for (std::size_t i = 0; i < stored.pixels.size(); ++i) {
            const BMM_Color_fl& a = stored.pixels[i];
            const BMM_Color_fl& b = reference.pixels[i];
            for (auto [got, want] : {std::pair{a.r, b.r}, std::pair{a.g, b.g}, std::pair{a.b, b.b},
                                     std::pair{a.a, b.a}})
                worst = std::max(worst, std::abs(got - std::clamp(want, 0.0f, 1.0f)));
        }
        EXPECT_LE(worst, 2.0f * c.step + 1e-6f);
    }
}

TEST_F(LineRenderTest, HiddenLinesAppearOnlyWhenTheirHalfDrawsThem) {
    line->SetLineSizeType(0, LineSizeAbsolute);
    const Image plain = RenderWithoutLines(160, 120);
    const Image visibleOnly = Render(160, 120);
    SetHalfKind(Lnt4Lib::Half::Hidden, lineset_edgeOutline, true);
    SetHalfKind(Lnt4Lib::Half::Hidden, lineset_edgeObject, true);
    const Image withHidden = Render(160, 120);

    // Hidden lines lie behind surfaces, so every pixel they add is on an object.
    int added = 0;
    int addedOffObjects = 0;
    for (int y = 0; y < plain.height; ++y) {
        for (int x = 0; x < plain.width; ++x) {
            if (Ink(withHidden, visibleOnly, x, y) <= 0.25f) continue;
            ++added;
            if (!Covered(plain, x, y)) ++addedOffObjects;
        }
    }
    EXPECT_GT(added, 20);
    EXPECT_LT(addedOffObjects, added / 10);
}

TEST_F(LineRenderTest, ALinesetOfMaterialsDrawsTheObjectsThatUseThem) {
    line->SetLineSizeType(0, LineSizeAbsolute);
    lineset->RemoveObjects(lineset->GetObjects());
    Tab<Mtl*> mtls;
    Mtl* boxMtl = demo.box->GetMtl();
    mtls.Append(1, &boxMtl);
    lineset->AddMaterials(mtls);
    const Image plain = RenderWithoutLines(160, 120);
    const Image byMaterial = Render(160, 120);
    EXPECT_GT(TotalInk(byMaterial, plain), 20.0f);

    // Only the box uses that material: listing the box itself draws the very same lines, so
    // the sphere and the two-material object got none.
    lineset->RemoveMaterials(lineset->GetMaterials());
    Tab<INode*> box;
    INode* boxNode = demo.box;
    box.Append(1, &boxNode);
    lineset->AddObjects(box);
    EXPECT_TRUE(byMaterial == Render(160, 120));
}

TEST_F(LineRenderTest, LinesReachTheLineElementAfterItsBackgroundFill) {
    line->SetLineSizeType(0, LineSizeAbsolute);
    auto* element = new Lnt4LineRendElem;  // the manager owns it
    element->GetParamBlock(0)->SetValue(lineelem_lineBackgroundColorEnable, 0, 1);
    host::RenderElementManager()->AddRenderElement(element);
    host::RenderResult result = RenderFrame(160, 120);
    host::RenderElementManager()->RemoveAllRenderElements();
    ASSERT_TRUE(result.completed);
    ASSERT_EQ(result.elements.size(), 1u);
    ASSERT_TRUE(result.elements[0]);
    // The element starts white and transparent each frame; the lines are drawn over it.
    const Image lines = ImageOf(*result.elements[0]);
    int inked = 0;
    for (const BMM_Color_fl& p : lines.pixels)
        if (p.a > 0.5f && p.r < 0.5f) ++inked;
    EXPECT_GT(inked, 100);
    EXPECT_EQ(lines.At(0, 0).r, 1.0f);
    EXPECT_EQ(lines.At(0, 0).a, 0.0f);
}

TEST_F(LineRenderTest, RenderElementOnlyLeavesTheFrameAlone) {
    line->SetLineSizeType(0, LineSizeAbsolute);
    line->GetParamBlock(0)->SetValue(line_RenderElementOnly, 0, 1);
    const Image plain = RenderWithoutLines(160, 120);
    EXPECT_TRUE(Render(160, 120) == plain) << "without a line element nothing is drawn";

    host::RenderElementManager()->AddRenderElement(new Lnt4LineRendElem);
    host::RenderResult result = RenderFrame(160, 120);
    host::RenderElementManager()->RemoveAllRenderElements();
    ASSERT_TRUE(result.completed);
    EXPECT_TRUE(ImageOf(*result.output) == plain);
    ASSERT_TRUE(result.elements.size() == 1 && result.elements[0]);
    const Image element = ImageOf(*result.elements[0]);
    EXPECT_GT(std::count_if(element.pixels.begin(), element.pixels.end(),
                            [](const BMM_Color_fl& p) { return p.a > 0.5f; }),
              100);
}

TEST_F(LineRenderTest, RelativeLineSizeFollowsTheImageWidth) {
    // Relative sizes are absolute ones at 640 pixels wide and scale with the width. Thin
    // strips keep the renders cheap; only the width sets the factor.
    auto inkAt = [&](int width, int sizeType) {
        line->SetLineSizeType(0, sizeType);
        return Render(width, width * 3 / 40);
    };
    EXPECT_TRUE(inkAt(640, LineSizeRelative) == inkAt(640, LineSizeAbsolute));
    for (int width : {320, 1280}) {
        SCOPED_TRACE(width);
        const Image plain = RenderWithoutLines(width, width * 3 / 40);
        const float relative = TotalInk(inkAt(width, LineSizeRelative), plain);
        const float absolute = TotalInk(inkAt(width, LineSizeAbsolute), plain);
        ASSERT_GT(absolute, 0.0f);
        if (width > 640)
            EXPECT_GT(relative, absolute * 1.5f);
        else
            EXPECT_LT(relative, absolute * 0.8f);
    }
}

TEST_F(LineRenderTest, TwoRendersGiveIdenticalImages) {
    host::SetProcessorCountOverride(4);
    const Image first = Render(160, 120);
    const Image second = Render(160, 120);
    EXPECT_TRUE(first == second);
}

TEST_F(LineRenderTest, AbortInsideTheLinePassesEndsCleanly) {
    const Image plain = RenderWithoutLines(160, 120);
    const Image complete = Render(160, 120);
    for (int grace : {0, 1, 3, 8}) {
        SCOPED_TRACE(grace);
        AbortInLinePasses abort(grace);
        bool completed = true;
        const Image aborted = Render(160, 120, &abort, &completed);
        EXPECT_GT(abort.checksInLines.load(), grace);
        EXPECT_FALSE(completed);
        // An aborted effect leaves the frame with at most what it drew so far, and the
        // next render draws every line again.
        EXPECT_LE(TotalInk(aborted, plain), TotalInk(complete, plain));
        EXPECT_TRUE(HasDefaultDelegate(*line));
        EXPECT_TRUE(Render(160, 120) == complete);
    }
}

// Counts, when it applies, the watched line effects that still hold their lines.
class WatchingLine : public Lnt4Line {
public:
    void Apply(TimeValue t, Bitmap* bm, RenderGlobalContext* gc, CheckAbortCallback* cb) override {
        for (Lnt4Line* other : watched)
            heldBefore.push_back(other->HasLineEffect());
        Lnt4Line::Apply(t, bm, gc, cb);
    }
    std::vector<Lnt4Line*> watched;
    std::vector<bool> heldBefore;
};

// A frame's peak is its largest line effect's, not the sum over them: an effect lets its
// lines go once it drew them, when no file output draws them again.
TEST_F(LineRenderTest, EachLineEffectLetsItsLinesGoOnceItDrew) {
    Lnt4Line* second = demolines::AddDemoLineEffect(demo).line;
    auto* watching = new WatchingLine();  // the scene's effect list owns it
    GetCOREInterface()->AddEffect(watching);
    auto* own = static_cast<Lnt4Lineset*>(GetLnt4LinesetDesc()->Create(FALSE));
    Tab<INode*> nodes;
    INode* sphereNode = demo.sphere;
    nodes.Append(1, &sphereNode);
    own->AddObjects(nodes);
    Tab<ReferenceTarget*> linesets;
    ReferenceTarget* entry = own;
    linesets.Append(1, &entry);
    watching->SetLinesets(linesets);
    watching->watched = {line, second};
    const Image drawn = Render(120, 90);
    EXPECT_EQ(watching->heldBefore, (std::vector<bool>{false, false}));
    for (Lnt4Line* l : {line, second, static_cast<Lnt4Line*>(watching)})
        EXPECT_FALSE(l->HasLineEffect());
    // Nothing was kept that a second render needed.
    EXPECT_TRUE(Render(120, 90) == drawn);
}

TEST_F(LineRenderTest, MultithreadChoosesTheWorkerCount) {
    host::SetProcessorCountOverride(5);
    EXPECT_EQ(line->GetWorkerCount(), 5);
    line->GetParamBlock(0)->SetValue(line_multithread, 0, 0);
    EXPECT_EQ(line->GetWorkerCount(), 1);
}

TEST(LineSizeFactorTest, RelativeSizesAreForAnImage640PixelsWide) {
    struct Case {
        LineSizeType sizeType;
        int width;
        float factor;
    };
    for (const Case& c : {Case{LineSizeRelative, 640, 1.0f}, Case{LineSizeRelative, 1920, 3.0f},
                          Case{LineSizeRelative, 0, 0.0f}, Case{LineSizeAbsolute, 1920, 1.0f},
                          Case{LineSizeAbsolute, 0, 1.0f}}) {
        EXPECT_EQ(LineSizeFactor(c.sizeType, c.width), c.factor) << c.sizeType << " " << c.width;
    }
}

// Records the captions the driver shows.
class CaptionRecorder : public DummyCheckAbortCallback {
public:
    CaptionRecorder() : DummyCheckAbortCallback(nullptr) {}
    void SetCaption(const MCHAR* text) override { captions.emplace_back(text); }
    std::vector<std::wstring> captions;
};

TEST_F(LineRenderTest, DriverCaptionsNameTheEffectAndWorkWithoutABitmap) {
    // The frame render info the effect needs, as the render glue builds it before a frame.
    Render(64, 48);
    line->name = L"Ink Pass";
    CaptionRecorder recorder;
    auto pool = Lnt4Lib::CreateThreadManager(2);
    // Without an output bitmap the passes run and nothing is drawn.
    DrawLinesToBitmap(*line, 0, pool, recorder, nullptr, nullptr);
    EXPECT_EQ(recorder.captions,
              (std::vector<std::wstring>{L"Processing: [Ink Pass] edge detection.",
                                         L"Processing: [Ink Pass] edge connection.",
                                         L"Processing: [Ink Pass] drawing."}));
    // The engine object stays cached with the default delegate back in place.
    EXPECT_TRUE(HasDefaultDelegate(*line));
}

// A pass that fails, rather than stops on an abort, must not pass for a frame with its
// lines: the driver logs why and aborts the render.
TEST_F(LineRenderTest, AFailedPassFailsTheRenderWithItsReason) {
    Render(64, 48);
    line->name = L"Ink Pass";
    host::ClearLog();
    DummyCheckAbortCallback callback(nullptr);
    // No pool: detection fails with its own text.
    DrawLinesToBitmap(*line, 0, nullptr, callback, nullptr, nullptr);
    const std::vector<host::LogRecord> records = host::LogRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].type, SYSLOG_ERROR);
    EXPECT_EQ(records[0].text, L"Ink Pass: lines not drawn: threadManager is null.");
    EXPECT_TRUE(GetCOREInterface()->CheckForRenderAbort());
    EXPECT_TRUE(HasDefaultDelegate(*line));
    host::ClearRenderAbort();
    host::ClearLog();
}

}  // namespace
