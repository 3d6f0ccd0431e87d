#pragma once
// Receives the strokes of a draw as vectors instead of pixels (the vector file output).
// IsReverseOrder, BeginLineSet and EndLineSet run on the calling thread; BeginStroke,
// Segment and EndStroke on the worker that draws the stroke.

#include <cstdint>

#include "engine/geometry.h"

namespace Lnt4Lib {

struct LineSetSettings;

class LineEffectDrawDelegate {
public:
    virtual ~LineEffectDrawDelegate() = default;
    // Asked once per draw; true visits the line sets from last to first.
    virtual bool IsReverseOrder() = 0;
    // Before the first stroke list of a line set half that holds strokes (hidden half
    // first); false skips the half.
    virtual bool BeginLineSet(const LineSetSettings& lineSet, std::int32_t lineSetIndex,
                              bool hidden) = 0;
    // Width in pixels, the colour after the brush's colour-range variation, and the dash
    // set-up (strokeStyle 0 solid, 1 dashed).
    virtual void BeginStroke(float width, float r, float g, float b, std::int32_t strokeStyle,
                             float strokeLength, float strokeSpace) = 0;
    // One straight piece of the current stroke, image pixels.
    virtual void Segment(std::int32_t edgeKind, const Point2& from, const Point2& to) = 0;
    virtual void EndStroke() = 0;
    // After a half whose BeginLineSet answered true.
    virtual void EndLineSet() = 0;
};

}  // namespace Lnt4Lib
