#pragma once
// A viewport as objects draw into it and are picked in it. The graphics window records the
// lines drawn (in world space, with their colour), each polyline as drawn (its points, colour
// and the render limits it was drawn under) and, while its limits ask for picking, tests each
// drawn segment against its hit region. The view is a plain world-to-screen
// matrix (screen x and y are the transformed x and y); there is no rasterising. A pick mode's
// click (host/ui/pick_mode.h) leaves its node as the viewport's closest hit.

#include <vector>

#include "host/base/geom.h"
#include "host/base/matrix3.h"
#include "host/base/win_types.h"
#include "host/shade/ipoint2.h"

class INode;

// Render limits of a graphics window.
constexpr DWORD GW_ILLUM = 0x2;
// Drawing is hidden behind nearer geometry; on by default.
constexpr DWORD GW_Z_BUFFER = 0x8;
constexpr DWORD GW_PICK = 0x1000;

// Hit region types; the stand-in tests point regions only (others never hit).
constexpr int POINT_RGN = 0x0001;

enum ColorType { LINE_COLOR = 0 };

struct HitRegion {
    int type = POINT_RGN;
    int crossing = 0;
    int epsilon = 0;
    IPoint2 pt;
};

// A point region of `epsilon` pixels around `p`.
void MakeHitRegion(HitRegion& hr, int type, int crossing, int epsilon, IPoint2* p);

class GraphicsWindow {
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

    void setColor(ColorType t, const Point3& color);
    void setTransform(const Matrix3& m) { transform = m; }
    // Draws ct points as an open (or closed) polyline; colours, texture points and edge
    // states are not used by the stand-in.
    void polyline(int ct, Point3* xyz, Point3* rgb, Point3* uvw, int closed, int* es);

    DWORD getRndLimits() const { return limits; }
    void setRndLimits(DWORD l) { limits = l; }
    void setHitRegion(HitRegion* hr) { region = hr ? *hr : HitRegion{}; }
    void clearHitCode() { hit = false; }
    int checkHitCode() const { return hit ? 1 : 0; }

    // The stand-in's view and its record of what was drawn outside picking.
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

class ViewExp {
public:
    explicit ViewExp(INode* hit = nullptr) : hit(hit) {}
    GraphicsWindow* getGW() { return &gw; }
    // The world point under the screen point at screen depth 0 (on the ground plane for a
    // view from the top); the stand-in has no snaps, so `out` is the point itself.
    Point3 SnapPoint(IPoint2 in, IPoint2& out, Matrix3* plane2d = nullptr, DWORD flags = 0);
    // The node the last PickNode found, or null.
    INode* GetClosestHit() const { return hit; }
    void SetClosestHit(INode* node) { hit = node; }

private:
    GraphicsWindow gw;
    INode* hit;
};
