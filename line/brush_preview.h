#pragma once
// The two brush pictures of the brush rollouts, drawn by the engine: the brush tip as the
// engine stamps it, and a sample stroke. Each paints grey on black: white where the paper
// stays empty, black under full coverage, inside a one-pixel black frame.

#include <memory>

#include <maxtypes.h>
#include <windows.h>

#include "engine/connection_settings.h"
#include "engine/draw_settings.h"
#include "engine/raster.h"

// How long the brush rollouts wait after an edit before they redraw their previews.
constexpr int PreviewDelayMs = 100;

class Lnt4BrushDetail;
class Lnt4BrushDetailStrokeDlgProc;

using PreviewRaster = Lnt4Lib::Raster<Lnt4Lib::ColorFloat>;

// The grey of a coverage: (1 - coverage) x 255 + 0.5, truncated and clamped to 0..255.
int PreviewGrey(float coverage);

// Fills the width x height surface black, then paints every pixel inside its outermost frame
// with the coverage of tip 0 at ((c - 2.5) / (w - 6), (r - 2.5) / (h - 6)), so the tip's
// unit square spans the surface inside a 3-pixel margin. A surface of 6 pixels or less on
// a side stays black.
void PaintBrushTipPreview(const Lnt4Lib::BrushSettings& brush, HDC dc, int width, int height);

// Fills the surface black, clears the raster inside its outermost frame to transparent black
// and lets the engine draw its sample stroke into it; on success paints the raster's
// coverage inside the frame. The raster must be width x height. False when the engine
// failed (the surface then stays black).
bool PaintStrokePreview(const Lnt4Lib::BrushSettings& brush,
                        const Lnt4Lib::BrushLinkSettings& links, HDC dc, int width, int height,
                        PreviewRaster& raster);

// Keeps `raster` at width x height: a raster of another size is dropped and a missing one
// made. False, with no raster left, when it cannot be made.
bool FitPreviewRaster(std::shared_ptr<PreviewRaster>& raster, int width, int height);
