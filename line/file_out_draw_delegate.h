#pragma once
// The draw delegate of the file output effect: it receives a line effect's strokes as
// vectors, keeps the halves, line sets and edge kinds the effect writes, and turns them
// into commands of the effect's vector image. One line set half becomes a clipped
// section (and, in Illustrator files, a layer named after the line set).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/line_effect_draw_delegate.h"

class VectorImage;

// What the file output writes, read from its filter block once per delegate.
struct FileOutFilters {
    bool visibleEnabled = true;
    bool hiddenEnabled = true;
    std::vector<std::int32_t> excludedLineSetIds;  // line set IDs, 1 to 8
    std::vector<std::int32_t> excludedEdgeKinds;   // EdgeKind values
    bool operator==(const FileOutFilters&) const = default;
};

// Not locked: the drawing pass must feed it from one worker, so the image receives one
// command at a time in a fixed order.
class LineEffectDrawDelegateForFileOut : public Lnt4Lib::LineEffectDrawDelegate {
public:
    // lineSetNames by line set index (empty where an entry is not a line set); width and
    // height in pixels; the image is borrowed and may be null (then nothing is written).
    LineEffectDrawDelegateForFileOut(std::vector<std::wstring> lineSetNames, float width,
                                     float height, VectorImage* image,
                                     const FileOutFilters& filters);

    // Last line set first, so the first line set is painted last, on top.
    bool IsReverseOrder() override { return true; }
    bool BeginLineSet(const Lnt4Lib::LineSetSettings& lineSet, std::int32_t lineSetIndex,
                      bool hidden) override;
    void BeginStroke(float width, float r, float g, float b, std::int32_t strokeStyle,
                     float strokeLength, float strokeSpace) override;
    void Segment(std::int32_t edgeKind, const Lnt4Lib::Point2& from,
                 const Lnt4Lib::Point2& to) override;
    void EndStroke() override;
    void EndLineSet() override {}

private:
    std::vector<std::wstring> lineSetNames;
    float width = 0.0f;  // pixels
    float height = 0.0f;
    VectorImage* image = nullptr;  // the effect's, alive while the delegate draws
    bool visibleEnabled = true;
    bool hiddenEnabled = true;
    std::vector<std::int32_t> excludedLineSetIds;
    std::vector<std::int32_t> excludedEdgeKinds;
    bool strokeHasSegments = false;
};
