/*
 * Turns a line effect's drawing callbacks into vector image commands. BeginLineSet opens a clipped
 * layer for each kept line set half, and BeginStroke sets the width, colour and dash and starts a
 * path. Segment adds lines, and EndStroke either strokes the path or blanks the empty NewPath.
 * strokeHasSegments carries state between these calls, so strokes must arrive one at a time.
 */
#include "line/file_out_draw_delegate.h"

#include <algorithm>
#include <utility>

#include "engine/draw_settings.h"
#include "line/vector_image.h"

namespace {

bool ContainsId(const std::vector<std::int32_t>& list, std::int32_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

LineEffectDrawDelegateForFileOut::LineEffectDrawDelegateForFileOut(
    std::vector<std::wstring> lineSetNames, float width, float height, VectorImage* image,
    const FileOutFilters& filters)
    : lineSetNames(std::move(lineSetNames)),
      width(width),
      height(height),
      image(image),
      visibleEnabled(filters.visibleEnabled),
      hiddenEnabled(filters.hiddenEnabled),
      excludedLineSetIds(filters.excludedLineSetIds),
      excludedEdgeKinds(filters.excludedEdgeKinds) {}

bool LineEffectDrawDelegateForFileOut::BeginLineSet(const Lnt4Lib::LineSetSettings& lineSet,
                                                    std::int32_t lineSetIndex, bool hidden) {
    // Returning false skips the whole half when there is no image, when the half is switched off,
    // or when its line set ID is excluded.
    if (!image || !(hidden ? hiddenEnabled : visibleEnabled)) return false;
    if (ContainsId(excludedLineSetIds, lineSet.id)) return false;
    std::wstring layer;
    // An index outside the names gives an empty name, and a hidden half gets "hidden" appended, so
    // a line set named Ink becomes "Inkhidden".
    if (lineSetIndex >= 0 && static_cast<std::size_t>(lineSetIndex) < lineSetNames.size())
        layer = lineSetNames[static_cast<std::size_t>(lineSetIndex)];
    if (hidden) layer += L"hidden";
    image->BeginLayer(layer.c_str());
    image->ClipRect(0.0f, 0.0f, width, height);
    return true;
}

void LineEffectDrawDelegateForFileOut::BeginStroke(float strokeWidth, float r, float g, float b,
                                                   std::int32_t strokeStyle, float strokeLength,
                                                   float strokeSpace) {
    // Reset before the null check, so an earlier stroke's flag never carries over.
    strokeHasSegments = false;
    if (!image) return;
    image->SetLineWidth(strokeWidth);
    image->SetColor(r, g, b);
    // Any nonzero style is dashed, with length on and space off, starting at phase 0.
    if (strokeStyle != 0) {
        const float dash[] = {strokeLength, strokeSpace};
        image->SetDash(dash, 2, 0.0f);
    } else {
        image->SetSolid();
    }
    image->NewPath();
}

void LineEffectDrawDelegateForFileOut::Segment(std::int32_t edgeKind, const Lnt4Lib::Point2& from,
                                               const Lnt4Lib::Point2& to) {
    if (!image || ContainsId(excludedEdgeKinds, edgeKind)) return;
    image->Line(from.x, from.y, to.x, to.y);
    // Only drawn segments count; a stroke whose segments were all excluded ends without Stroke.
    strokeHasSegments = true;
}

void LineEffectDrawDelegateForFileOut::EndStroke() {
    if (!image) return;
    if (strokeHasSegments) {
        image->Stroke();
        return;
    }
    // Plain operations append, so the stroke's NewPath is the last command. Emptying it
    // leaves no path behind; its width, colour and dash stay for the optimiser to judge.
    VectorImage::CommandList& commands = image->Commands();
    if (!commands.empty() && commands.back().kind == VectorCommandKind::NewPath)
        commands.back() = VectorCommand{};
}
