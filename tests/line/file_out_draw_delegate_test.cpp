#include "line/file_out_draw_delegate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/draw_settings.h"
#include "engine/edge_kind.h"
#include "line/ai_eps_image.h"
#include "line/eps_image.h"

namespace file_out_draw_delegate_test {

using Kind = VectorCommandKind;
using Lnt4Lib::EdgeKind;
using Lnt4Lib::LineSetSettings;
using Lnt4Lib::Point2;

constexpr auto Wire = static_cast<std::int32_t>(EdgeKind::Wire);
constexpr auto Outline = static_cast<std::int32_t>(EdgeKind::Outline);

std::vector<Kind> Kinds(const VectorImage& image) {
    std::vector<Kind> kinds;
    for (const VectorCommand& command : image.Commands())
        kinds.push_back(command.kind);
    return kinds;
}

LineSetSettings WithId(int id) {
    LineSetSettings settings;
    settings.id = id;
    return settings;
}

// Names by line set index: 1 is not a line set.
const std::vector<std::wstring> Names = {L"Lines", L"", L"Rim"};

TEST(LineEffectDrawDelegateForFileOut, EachWrittenHalfOpensALayerAndAClip) {
    struct Case {
        const char* label;
        FileOutFilters filters;
        int id;
        int index;
        bool hidden;
        bool written;
        const char* layer;
    };
    const FileOutFilters all;
    FileOutFilters noVisible;
    noVisible.visibleEnabled = false;
    FileOutFilters noHidden;
    noHidden.hiddenEnabled = false;
    FileOutFilters noId3;
    noId3.excludedLineSetIds = {3, 5};
    const Case cases[] = {
        {"visible", all, 1, 0, false, true, "Lines"},
        {"hidden", all, 1, 0, true, true, "Lineshidden"},
        {"visible half off", noVisible, 1, 0, false, false, nullptr},
        {"visible off, hidden half", noVisible, 1, 2, true, true, "Rimhidden"},
        {"hidden half off", noHidden, 1, 0, true, false, nullptr},
        {"id excluded", noId3, 3, 0, false, false, nullptr},
        {"id excluded, hidden half", noId3, 5, 2, true, false, nullptr},
        {"another id", noId3, 4, 2, false, true, "Rim"},
        {"index past the names", all, 1, 7, true, true, "hidden"},
        {"negative index", all, 1, -1, false, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        AIEPSImage image;
        LineEffectDrawDelegateForFileOut delegate(Names, 64, 48, &image, c.filters);
        EXPECT_EQ(delegate.BeginLineSet(WithId(c.id), c.index, c.hidden), c.written);
        if (!c.written) {
            EXPECT_TRUE(image.Commands().empty()) << "neither layer nor clip";
            continue;
        }
        ASSERT_EQ(Kinds(image),
                  (std::vector<Kind>{Kind::Layer, Kind::BeginClipGroup, Kind::ClipRect}));
        EXPECT_EQ(image.Commands().front().text, c.layer);
        EXPECT_EQ(image.Commands().back().values, (std::vector<float>{0, 0, 64, 48}));
    }
}

TEST(LineEffectDrawDelegateForFileOut, WithoutAnImageNothingIsWritten) {
    LineEffectDrawDelegateForFileOut delegate(Names, 64, 48, nullptr, {});
    EXPECT_TRUE(delegate.IsReverseOrder());
    EXPECT_FALSE(delegate.BeginLineSet(WithId(1), 0, false));
    // Stroke calls after a refused half change nothing and do not crash.
    delegate.BeginStroke(1, 0, 0, 0, 0, 0, 0);
    delegate.Segment(Outline, {0, 0}, {1, 1});
    delegate.EndStroke();
}

TEST(LineEffectDrawDelegateForFileOut, StrokeSetsItsStateThenDrawsItsSegments) {
    struct Case {
        const char* label;
        int strokeStyle;
        std::vector<float> dash;  // the values, then the phase
    };
    for (const Case& c : {Case{"solid", 0, {0}}, Case{"dashed", 1, {6, 2.5f, 0}}}) {
        SCOPED_TRACE(c.label);
        EPSImage image;
        LineEffectDrawDelegateForFileOut delegate(Names, 64, 48, &image, {});
        delegate.BeginStroke(1.5f, 0.25f, 0.5f, 1.0f, c.strokeStyle, 6, 2.5f);
        delegate.Segment(Outline, {1, 2}, {3, 4});
        delegate.Segment(Wire, {3, 4}, {5, 4});
        delegate.EndStroke();
        ASSERT_EQ(Kinds(image),
                  (std::vector<Kind>{Kind::LineWidth, Kind::Color, Kind::Dash, Kind::NewPath,
                                     Kind::Line, Kind::Line, Kind::Stroke}));
        auto at = [&](int i) { return std::next(image.Commands().begin(), i)->values; };
        EXPECT_EQ(at(0), (std::vector<float>{1.5f}));
        EXPECT_EQ(at(1), (std::vector<float>{0.25f, 0.5f, 1.0f}));
        EXPECT_EQ(at(2), c.dash);
        EXPECT_EQ(at(4), (std::vector<float>{1, 2, 3, 4}));
        EXPECT_EQ(at(5), (std::vector<float>{3, 4, 5, 4}));
    }
}

TEST(LineEffectDrawDelegateForFileOut, ExcludedKindsAreLeftOutOfTheStroke) {
    FileOutFilters filters;
    filters.excludedEdgeKinds = {Wire};
    EPSImage image;
    LineEffectDrawDelegateForFileOut delegate(Names, 64, 48, &image, filters);

    // A stroke of excluded kinds only: its path is emptied and nothing strokes it.
    delegate.BeginStroke(2, 1, 0, 0, 0, 0, 0);
    delegate.Segment(Wire, {1, 1}, {9, 9});
    delegate.EndStroke();
    EXPECT_EQ(Kinds(image),
              (std::vector<Kind>{Kind::LineWidth, Kind::Color, Kind::Dash, Kind::None}));

    // A mixed one keeps the segments of the kinds written.
    delegate.BeginStroke(2, 1, 0, 0, 0, 0, 0);
    delegate.Segment(Wire, {1, 1}, {9, 9});
    delegate.Segment(Outline, {9, 9}, {20, 9});
    delegate.EndStroke();
    const std::vector<Kind> kinds = Kinds(image);
    ASSERT_EQ(kinds.size(), 10u);
    EXPECT_EQ((std::vector<Kind>(kinds.begin() + 4, kinds.end())),
              (std::vector<Kind>{Kind::LineWidth, Kind::Color, Kind::Dash, Kind::NewPath,
                                 Kind::Line, Kind::Stroke}));
    EXPECT_EQ(image.Commands().back().kind, Kind::Stroke);
    EXPECT_EQ(std::prev(image.Commands().end(), 2)->values, (std::vector<float>{9, 9, 20, 9}));

    // Written out, the emptied stroke leaves no path: one "n" and one "S" in the file.
    image.Optimize();
    const std::string text = image.Text();
    auto count = [&](const std::string& line) {
        int n = 0;
        for (std::size_t at = text.find(line); at != std::string::npos;
             at = text.find(line, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("\nn\n"), 1) << text;
    EXPECT_EQ(count("\nS\n"), 1) << text;
}

}  // namespace file_out_draw_delegate_test
