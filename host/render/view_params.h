#pragma once
// The view of a render or sub-render (a reflection map's view): projection, clipping and
// the world-to-camera transform; and the sub-render's image layout.

#include "host/base/matrix3.h"
#include "host/base/win_types.h"

class ViewParams {
public:
    Matrix3 prevAffineTM;    // world to camera at the previous frame
    Matrix3 affineTM;        // world to camera
    int projType = 0;        // PROJ_PERSPECTIVE or PROJ_PARALLEL
    float hither = 0.1f;     // near clip distance, > 0
    float yon = 1.0e30f;     // far clip distance
    float distance = 0.0f;   // target distance
    float zoom = 1.0f;       // parallel views: the view is 400 x zoom world units wide
    float fov = 0.785398f;   // perspective views: horizontal field of view, radians
    float nearRange = 0.0f;  // environment ranges
    float farRange = 1000.0f;
};

enum RendType { RENDTYPE_NORMAL = 0, RENDTYPE_REGION = 1, RENDTYPE_BLOWUP = 2 };

class SubRendParams {
public:
    RendType rendType = RENDTYPE_NORMAL;
    BOOL fieldRender = FALSE;
    BOOL evenLines = FALSE;
    BOOL doingMirror = FALSE;  // on for a mirror (reflection) view
    BOOL doEnvMap = FALSE;
    int devWidth = 0;
    int devHeight = 0;
    float devAspect = 1.0f;  // pixel aspect
    int xorg = 0;            // image origin offset in pixels
    int yorg = 0;
    int xmin = 0;
    int xmax = 0;
    int ymin = 0;
    int ymax = 0;
};
