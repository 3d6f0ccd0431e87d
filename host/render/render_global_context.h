#pragma once
// What a render tells everyone who takes part in it: image size and projection, the
// camera, the time, the render instances and elements. The public state is a plain
// copyable value: a caller may save a copy of the fields and write them back.

#include "host/base/geom.h"
#include "host/base/matrix3.h"
#include "host/base/max_types.h"
#include "host/base/point2.h"
#include "host/base/win_types.h"

class Atmospheric;
class IRenderElement;
class IRenderElementMgr;
class RenderInstance;
class Renderer;
class Texmap;
class ViewParams;

class RenderGlobalContext {
public:
    Renderer* renderer = nullptr;
    int projType = 0;  // PROJ_PERSPECTIVE or PROJ_PARALLEL
    int devWidth = 0;  // pixels
    int devHeight = 0;
    // Camera space to screen: perspective x = xc + xscale * p.x / p.z, parallel
    // x = xc + xscale * p.x (y alike). Screen y grows downwards, row 0 is the top.
    float xscale = 0.0f;
    float yscale = 0.0f;
    float xc = 0.0f;
    float yc = 0.0f;
    BOOL antialias = FALSE;
    Matrix3 camToWorld;
    Matrix3 worldToCam;
    float nearRange = 0.0f;
    float farRange = 0.0f;
    float devAspect = 1.0f;  // pixel aspect
    float frameDur = 1.0f;   // frames
    Texmap* envMap = nullptr;
    Color globalLightLevel{1.0f, 1.0f, 1.0f};
    Atmospheric* atmos = nullptr;
    IRenderElementMgr* renderElementMgr = nullptr;  // null: no render elements
    TimeValue time = 0;
    BOOL wireMode = FALSE;
    float wire_thick = 1.0f;
    BOOL force2Side = FALSE;
    BOOL inMtlEdit = FALSE;  // a material editor sample render
    BOOL fieldRender = FALSE;
    BOOL first_field = TRUE;
    BOOL field_order = FALSE;
    BOOL objMotBlur = FALSE;
    int nBlurFrames = 0;

    RenderGlobalContext() = default;
    RenderGlobalContext(const RenderGlobalContext&) = default;
    RenderGlobalContext& operator=(const RenderGlobalContext&) = default;
    virtual ~RenderGlobalContext() = default;

    virtual int NumRenderInstances() { return 0; }
    // Null outside 0..NumRenderInstances()-1.
    virtual RenderInstance* GetRenderInstance(int /*i*/) { return nullptr; }
    // Null when the render has no view (a window-less render).
    virtual ViewParams* GetViewParams() { return nullptr; }
    // A camera-space point on the screen, in pixels.
    Point2 MapToScreen(Point3 p);

    IRenderElementMgr* GetRenderElementMgr() { return renderElementMgr; }
    int NRenderElements();
    // Null outside 0..NRenderElements()-1.
    IRenderElement* GetRenderElement(int n);
};
