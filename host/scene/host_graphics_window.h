#pragma once
// The host's graphics window. It records the lines drawn (in world space, with their colour),
// each polyline as drawn (its points, colour and the render limits it was drawn under) and,
// while its limits ask for picking, tests each drawn segment against its hit region. The view
// is a plain world-to-screen matrix (screen x and y are the transformed x and y); there is no
// rasterising.

#include <vector>

#include "host/scene/viewport.h"

namespace host {

class HostGraphicsWindow : public GraphicsWindow {
public:
    struct Line {
        Point3 from;  // world space
        Point3 to;
        Point3 color;
        DWORD limits = 0;  // the render limits it was drawn with (GW_ILLUM: lit)
    };
    struct Polyline {
        std::vector<Point3> points;  // world space, as given (a closed one is not repeated)
        bool closed = false;
        Point3 color;
        DWORD limits = 0;  // the render limits while it was drawn
    };

    using GraphicsWindow::setColor;
    void setColor(ColorType t, float r, float g, float b) override;
    void setTransform(const Matrix3& m) override { transform = m; }
    // Colours, texture points and edge states are not used.
    void polyline(int ct, Point3* xyz, Point3* rgb, Point3* uvw, int closed, int* es) override;

    DWORD getRndLimits() override { return limits; }
    void setRndLimits(DWORD l) override { limits = l; }
    void setHitRegion(HitRegion* hr) override { region = hr ? *hr : HitRegion{}; }
    void clearHitCode() override { hit = false; }
    int checkHitCode() override { return hit ? 1 : 0; }

    // The view and the record of what was drawn outside picking.
    void SetView(const Matrix3& worldToScreen) { view = worldToScreen; }
    const Matrix3& View() const { return view; }
    const std::vector<Line>& DrawnLines() const { return lines; }
    const std::vector<Polyline>& DrawnPolylines() const { return polylines; }
    void ClearDrawnLines() {
        lines.clear();
        polylines.clear();
    }

private:
    Matrix3 transform;
    Matrix3 view;
    Point3 lineColor;
    DWORD limits = GW_ILLUM | GW_Z_BUFFER;
    HitRegion region;
    bool hit = false;
    std::vector<Line> lines;
    std::vector<Polyline> polylines;
};

}  // namespace host
