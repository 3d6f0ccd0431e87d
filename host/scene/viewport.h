#pragma once
// A viewport as objects draw into it and are picked in it: the graphics window and the
// viewport, both implemented by the host (host/scene/host_graphics_window.h,
// host/scene/host_viewport.h).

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

// A viewport's drawing surface, implemented by the host (host::HostGraphicsWindow).
class GraphicsWindow {
public:
    virtual ~GraphicsWindow() = default;

    virtual void setColor(ColorType t, float r, float g, float b) = 0;
    void setColor(ColorType t, const Point3& color) { setColor(t, color.x, color.y, color.z); }
    virtual void setTransform(const Matrix3& m) = 0;
    // Draws ct points as an open (or closed) polyline.
    virtual void polyline(int ct, Point3* xyz, Point3* rgb, Point3* uvw, int closed, int* es) = 0;

    virtual DWORD getRndLimits() = 0;
    virtual void setRndLimits(DWORD l) = 0;
    virtual void setHitRegion(HitRegion* hr) = 0;
    virtual void clearHitCode() = 0;
    virtual int checkHitCode() = 0;
};

// A viewport as objects draw into it and are picked in it, implemented by the host
// (host::HostViewport).
class ViewExp {
public:
    virtual ~ViewExp() = default;

    virtual GraphicsWindow* getGW() = 0;
    virtual Point3 SnapPoint(const IPoint2& in, IPoint2& out, Matrix3* plane2d = nullptr,
                             DWORD flags = 0) = 0;
    // The node the last hit test found, or null.
    virtual INode* GetClosestHit() = 0;
};
