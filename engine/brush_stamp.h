#pragma once
// Turns the straight pieces of a stroke into stamp fragments in one band of rows of the
// supersampled stamp layer: the solid brush rasterises each piece's capsule with analytic
// edge coverage, tip brushes stamp cached tip images about every half output pixel. Size
// and opacity follow the distance reductions, the reduction curves and the size map; the
// colour follows the colour map, the line-functions replacement and the colour range.

#include <cstdint>
#include <vector>

#include "engine/brush_tip_cache.h"
#include "engine/draw_settings.h"
#include "engine/fragment_layer.h"
#include "engine/fragment_resolve.h"
#include "engine/geometry.h"
#include "engine/lattice_noise.h"
#include "engine/scene.h"
#include "engine/stroke_geometry.h"
#include "engine/stroke_stamps.h"
#include "engine/texmap_context_3d.h"

namespace Lnt4Lib {

// What every worker of a draw shares read-only.
struct DrawLineContext {
    BrushTipCache tipCache;  // of the current brush pass (tip brushes only)
    float invOverSampling = 1.0f;
    std::int32_t overSampling = 1;
    float antialiasing = 1.0f;  // min(antialiasing setting, 1)
    float softness = 1.0f;      // 1 / (overSampling x antialiasing); FloatMax when that is 0
    ResolveFilter filter;
    std::vector<std::int32_t> excludedEdgeKinds;  // of the output being drawn
};

DrawLineContext MakeDrawLineContext(const LineDrawSettings& settings);

// The random values of one stroke copy that the stamping reads.
struct StrokeStampValues {
    std::int32_t tipIndex = 0;
    float tipAngle = 0.0f;  // degrees
    float tipCos = 1.0f;
    float tipSin = 0.0f;
    float tipStretch = 0.0f;
    float width = 1.0f;  // output pixels
    float colorRange[3] = {0.0f, 0.0f, 0.0f};
    bool colorRangeOn = false;
};

// One piece in supersampled pixels, with what each sample along it evaluated last.
struct DrawLineSegment {
    std::int32_t projection = 0;
    Point2 start;
    Point2 end;
    float startDepth = 0.0f;
    float endDepth = 0.0f;
    float startFraction = 0.0f;
    float endFraction = 0.0f;
    float radius = 0.0f;  // supersampled pixels
    float cosAngle = 1.0f;
    float sinAngle = 0.0f;
    float stretch = 0.0f;
    std::int32_t layerWidth = 0;
    Point2 d;
    float length = 0.0f;
    Point2 u;
    Point2 r1;
    Point2 r2;
    float sx = 1.0f;
    float sy = 1.0f;
    bool needsSurface = false;
    bool needs3D = false;
    Point3 startWeights;
    Point3 weightChange;
    bool replace = false;
    ColorRgb replaceColor;
    float replaceAmount = 0.0f;
    // The current sample.
    float sizeFactor = 1.0f;
    float alphaFactor = 1.0f;
    float parameter = 0.0f;  // clamped to [0, 1]
    float depth = 0.0f;
    Point3 cameraPoint;
    Point2 screenPoint;  // output pixels
};

// One worker's state for one brush pass. It stamps the supersampled rows bandTop to
// bandBottom - 1, which are the layers' rows 0 on; at first all of the layers' rows.
class DrawLineThreadContext {
public:
    DrawLineThreadContext(const Scene& scene, const LineDrawSettings& settings,
                          const ReductionSettings* sizeReduction,
                          const ReductionSettings* alphaReduction, const BrushSettings& brush,
                          const DrawLineContext& drawContext, StrokeStamps& stamps);

    const Scene& scene;
    const LineDrawSettings& settings;
    const ReductionSettings* sizeReduction;  // null: none
    const ReductionSettings* alphaReduction;
    const BrushSettings& brush;
    const DrawLineContext& drawContext;
    StrokeStamps& stamps;
    std::int32_t bandTop = 0;
    std::int32_t bandBottom = 0;
    LatticeNoise noise;
    TexmapContext3D texmap;
    StrokeStampValues stroke;
    DrawLineSegment segment;
    bool hasPrevious = false;  // a piece of this stroke copy was stamped before
    Point2 previousStart;      // supersampled
    Point2 previousEnd;
};

// A stroke copy starts: no piece precedes the next one.
inline void StartStrokeStamping(DrawLineThreadContext& context) {
    context.hasPrevious = false;
    context.stamps.Begin();
}

bool PrepareSegment(DrawLineThreadContext& context, const StrokePoint& from, const StrokePoint& to,
                    std::int32_t edgeKind);
bool SampleSegment(DrawLineThreadContext& context, float t);
ColorRgb SegmentColor(DrawLineThreadContext& context);
void StampSegment(DrawLineThreadContext& context, const StrokePoint& from, const StrokePoint& to,
                  std::int32_t key, std::int32_t edgeKind);
float EllipseCoverage(float a, float b, float m, float k, float sx, float sy);

// Columns from `from` to before `to`.
struct ColumnSpan {
    int from = 0;
    int to = 0;
};
// The columns of [colFrom, colTo) of each row of a solid piece whose sample centres may lie
// within the piece's band: every column outside a row's span fails the stamping's own test
// |across| <= 1, across = ((x + 0.5 - startX) d.y - cy d.x) invO, cy the row's centre less
// startY. The spans are widened far beyond the float arithmetic of that test, which still
// decides each column inside them; what the rows share is worked out once per piece.
class SolidRowSpans {
public:
    SolidRowSpans(int colFrom, int colTo, float startX, Point2 d, float invO);
    ColumnSpan Row(float cy) const;

private:
    int colFrom;
    int colTo;
    double startX;
    double crossX;            // d.x invO: across per unit of cy, negated
    bool flat;                // across does not change along a row
    double columnsPerAcross;  // 1 / (d.y invO)
    double edgeReach;         // of the farthest end column from startX
};
// 1 for no reduction; otherwise the reduction's curve at the point's distance parameter.
float EvaluateReduction(const ReductionSettings* reduction, const Point3& cameraPoint,
                        const Scene& scene);
void ApplyColorRange(const StrokeStampValues& stroke, bool hsv, ColorRgb& color);

// The stroke geometry's sink: every piece goes to StampSegment of this worker.
class BrushStamper final : public StrokePieceSink {
public:
    explicit BrushStamper(DrawLineThreadContext& context) : context(context) {}
    void StampSegment(const StrokePoint& from, const StrokePoint& to, std::int32_t priority,
                      std::int32_t edgeKind) override {
        Lnt4Lib::StampSegment(context, from, to, priority, edgeKind);
    }

private:
    DrawLineThreadContext& context;
};

}  // namespace Lnt4Lib
