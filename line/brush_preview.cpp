#include "line/brush_preview.h"

#include <algorithm>
#include <new>

#include <windows.h>

#include "engine/brush_tip_cache.h"
#include "engine/line_effect.h"

namespace {

void FillBlack(HDC dc, int width, int height) {
    const RECT all{0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

void PaintGrey(HDC dc, int x, int y, float coverage) {
    const int g = PreviewGrey(coverage);
    SetPixelV(dc, x, y, RGB(g, g, g));
}

}  // namespace

int PreviewGrey(float coverage) {
    const float g = (1.0f - coverage) * 255.0f + 0.5f;
    // Compared before the conversion, which is undefined for values past an int.
    if (!(g > 0.0f)) return 0;
    if (g >= 255.0f) return 255;
    return static_cast<int>(g);
}

void PaintBrushTipPreview(const Lnt4Lib::BrushSettings& brush, HDC dc, int width, int height) {
    FillBlack(dc, width, height);
    if (width <= 6 || height <= 6) return;
    const Lnt4Lib::BrushTipSettings tip = Lnt4Lib::TipSettingsOf(brush);
    const float spanX = static_cast<float>(width - 6);
    const float spanY = static_cast<float>(height - 6);
    for (int r = 1; r <= height - 2; ++r) {
        const float v = (static_cast<float>(r) - 2.5f) / spanY;
        for (int c = 1; c <= width - 2; ++c) {
            const float u = (static_cast<float>(c) - 2.5f) / spanX;
            PaintGrey(dc, c, r, Lnt4Lib::SampleBrushTip(tip, u, v, 0));
        }
    }
}

bool PaintStrokePreview(const Lnt4Lib::BrushSettings& brush,
                        const Lnt4Lib::BrushLinkSettings& links, HDC dc, int width, int height,
                        PreviewRaster& raster) {
    FillBlack(dc, width, height);
    if (raster.width != width || raster.height != height) return false;
    for (int r = 1; r <= height - 2; ++r)
        for (int c = 1; c <= width - 2; ++c)
            raster.At(c, r) = Lnt4Lib::ColorFloat{0.0f, 0.0f, 0.0f, 0.0f};
    if (!Lnt4Lib::DrawBrushPreview(raster, links.strokeSplitAngle, links.linkLength, brush))
        return false;
    if (height < 3) return true;
    for (int r = 1; r <= height - 2; ++r)
        for (int c = 1; c <= width - 2; ++c)
            PaintGrey(dc, c, r, raster.At(c, r).a);
    return true;
}

bool FitPreviewRaster(std::shared_ptr<PreviewRaster>& raster, int width, int height) {
    if (raster && (raster->width != width || raster->height != height)) raster.reset();
    if (raster) return true;
    if (width < 0 || height < 0) return false;
    try {
        auto made = std::make_shared<PreviewRaster>();
        made->Resize(width, height);
        raster = std::move(made);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}
