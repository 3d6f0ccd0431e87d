#pragma once
// The hatching of a stroke map as pure arithmetic over its cached settings: a grid of cells
// in pattern space, one bar with rounded ends per cell, each jittered in position, width,
// length, angle and colour by random numbers drawn from two fixed tables, with soft borders
// and optional tapering of width and opacity along the bar. The same cell gives the same
// stroke on every thread and in every frame with the same animation index.

#include <array>
#include <cstdint>

#include <geom.h>
#include <maxtypes.h>
#include <point2.h>

class ICurve;

// How a stroke's colour range spreads the colour: the stored "colorRangeType" choice.
enum class StrokeColorRange : int { Rgb = 0, Hsv = 1 };

// The stroke map's settings at one time, with the values derived from them.
struct StrokeSettings {
    Color color;                // the base colour
    float mapOpacity = 100.0f;  // percent
    int mapEnable = 1;
    int blendMode = 0;         // 0..15
    float blendAmount = 1.0f;  // fraction
    float size = 5.0f;         // half width of a bar, pattern units
    float sizeRnd = 0.0f;      // percent
    float anti = 0.0f;         // soft border, percent of the half width (0..1000)
    float length = 0.0f;       // pattern units
    float lengthRnd = 0.0f;    // percent
    float hSpace = 10.0f;      // gap between cells, pattern units, >= 0
    float hSpaceRnd = 0.0f;    // percent
    float vSpace = 10.0f;
    float vSpaceRnd = 0.0f;
    float angle = 0.0f;      // degrees
    float angleRnd = 0.0f;   // degrees
    float curvature = 0.0f;  // -100..100
    float shape = 0.0f;      // shape dependence, percent (-200..200)
    int sizeReductionEnable = 0;
    float sizeReductionRandom = 0.0f;  // percent x 0.02
    int alphaReductionEnable = 0;
    float alphaReductionRandom = 0.0f;
    StrokeColorRange colorRangeType = StrokeColorRange::Rgb;
    float colorRangeR = 0.0f;  // fractions
    float colorRangeG = 0.0f;
    float colorRangeB = 0.0f;
    float randomU = 0.0f;  // per-animation offset, pattern parameter units
    float randomV = 0.0f;
    float zReductionStart = 100.0f;  // world units
    float zReductionEnd = 100.0f;
    int origin = 0;  // 0 screen centre, 1 object centre

    float cellWidth = 0.0f;
    float cellHeight = 0.0f;
    float reachX = 0.0f;
    float reachY = 0.0f;
    float cosAngle = 1.0f;
    float sinAngle = 0.0f;
    float innerEdge = 0.9f;
    float widthFactor = 1.0f;
    int colorRangeActive = 0;
};

// Fills the derived values from the read ones; clamps the size to at least 0.001 and the
// spaces to at least 0, and turns the colour ranges from percent into fractions.
void DeriveStrokeValues(StrokeSettings& s);

// The two curves that taper a bar's width and opacity along it (null: no taper), read at t.
struct StrokeCurves {
    ICurve* size = nullptr;
    ICurve* alpha = nullptr;
    TimeValue t = 0;
};

constexpr std::uint32_t StrokeTableSize = 65536;

// Tables A and B of the stroke random numbers: the successive values of the 16-bit generator
// after seeding with 1024 and 55535.
struct StrokeTables {
    std::array<std::uint32_t, StrokeTableSize> a{};
    std::array<std::uint32_t, StrokeTableSize> b{};
};

// Filled on the first call, constant afterwards.
const StrokeTables& GetStrokeTables();

// The seed of the stroke of cell (cx, cy) for an animation index.
std::uint32_t StrokeCellSeed(int cx, int cy, int animationIndex);

// Coverage 0..1 at p of the stroke of cell (cx, cy).
float StrokeCoverage(const StrokeSettings& s, const StrokeCurves& curves, Point2 p, int cx, int cy,
                     std::uint32_t seed);

// The coverage-weighted average colour of the strokes that touch p over the base colour, and
// their combined coverage in alpha (not premultiplied). A size of exactly 100 gives the base
// with alpha 1.
AColor StrokePatternAt(const StrokeSettings& s, const StrokeCurves& curves, Point2 p,
                       int animationIndex, const Color& base);

// How many cells StrokePatternAt visits at p: the cost of one evaluation.
long long StrokeCellsVisited(const StrokeSettings& s, Point2 p);
