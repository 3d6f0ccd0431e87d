#pragma once
// The small renderer: casts one primary ray per pixel (or a fixed 2 x 2 grid) through a
// BVH of the render instances' triangles, builds a shade context from each hit and calls
// the instance's material on several render threads. Rows are shaded independently, so
// the image is the same for any thread count.

#include <string>
#include <vector>

#include "host/base/geom.h"
#include "host/base/matrix3.h"
#include "host/render/bitmap.h"
#include "host/render/point4.h"
#include "host/shade/scene_light_desc.h"

class CheckAbortCallback;
class RenderGlobalContext;
class RenderInstance;

namespace host {

// One view of the scene and its image layout (the main camera or a map's sub-render).
struct RenderView {
    Matrix3 worldToCam;
    int projType = 0;  // PROJ_PERSPECTIVE or PROJ_PARALLEL
    int width = 0;     // pixels
    int height = 0;
    // Camera space to screen as in RenderGlobalContext.
    float xscale = 0.0f;
    float yscale = 0.0f;
    float xc = 0.0f;
    float yc = 0.0f;
    float hither = 0.001f;  // nearest depth that is drawn, > 0
    float yon = 1.0e30f;
    std::vector<Point4> clipPlanes;  // camera space; hits outside any are skipped
    int skipInstance = -1;           // an instance left out (a map's own node)
    // A reflection or refraction view: nodes are tested for their visibility to
    // reflections instead of to the camera.
    bool secondary = false;
};

struct ShadingSettings {
    int threadCount = 1;
    bool supersample = false;  // a fixed 2 x 2 grid per pixel
    bool inMtlEditor = false;
    // Where no surface is hit: the colour when the render has no environment map, and
    // the alpha always.
    BMM_Color_fl background;
    Color ambient{0.1f, 0.1f, 0.1f};
    std::vector<SceneLight> worldLights;  // world space; every instance sees every light
};

struct ShadingResult {
    bool completed = true;  // false when the render was aborted or a material threw
    std::string error;      // what a material threw
};

// Shades the view into output (any size; pixels outside the view's size are left alone)
// and the element values into elements (index = shade output element index; null entries
// and missing bitmaps are skipped). Instances come from gc, whose time, inMtlEdit and
// elements the shade contexts report. Stops early when the host is asked to abort. With a
// progress callback, the calling thread tells it the rows done (of the view's height) while
// the render threads shade, and stops them when it answers stop.
ShadingResult ShadeView(RenderGlobalContext& gc, const RenderView& view,
                        const ShadingSettings& settings, Bitmap* output,
                        const std::vector<Bitmap*>& elements,
                        CheckAbortCallback* progress = nullptr);

// The view of gc's camera fields at gc's size.
RenderView ViewOfContext(const RenderGlobalContext& gc);

}  // namespace host
