#pragma once
// The host's render loop: renders frames of the scene (or a material editor sample) the
// way the real host does, with its notifications in the host's order:
//
//   20 (pre render), then per frame:
//     render instances built (every one with a material), Update on every reachable
//     material and map, the environment map and the atmosphere (main thread), 22 (context), 93, map
//     building, 94 (context), shading on the render threads, 23 (context; element backgrounds),
//     Apply on every active effect of the effect list in list order, then the abort question again
//     (an abort asked for by then ends the render as not completed, that frame not done);
//   21 (post render), also after an abort.
//
// Its progress goes to the render's abort callback, on the calling thread: the title
// "Preparing objects" while the instances are built, then "Rendering image" with the rows
// shaded of the image's height while the render threads shade.
//
// Nothing is broadcast while render threads run.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/base/geom.h"
#include "host/base/max_types.h"
#include "host/render/bitmap.h"
#include "host/render/host_render_context.h"

class Atmospheric;
class CheckAbortCallback;
class INode;
class Mtl;
class Texmap;

namespace host {

class HostRenderContext;

struct RenderOptions {
    int width = 640;  // pixels
    int height = 480;
    float pixelAspect = 1.0f;
    // Frames start, start + ticks per frame, ... up to end.
    TimeValue start = 0;
    TimeValue end = 0;
    int threadCount = 1;
    bool supersample = false;  // a fixed 2 x 2 grid per pixel
    // The camera node; null takes the scene's render camera, else its first camera
    // (depth-first), else a default view from +Z towards the origin.
    INode* camera = nullptr;
    // False renders without a render context: 22, 23 and 94 carry none and effects get
    // none (the window-less path).
    bool withContext = true;
    BMM_Color_fl background;  // transparent black
    // The output bitmap's storage: float (the default), or 8 or 16 bits a channel
    // (BMM_TRUE_32, BMM_TRUE_64), as a host's render output often is.
    int outputType = BMM_FLOAT_RGBA_32;
    // The render's environment map (seen where no surface is hit, and by materials
    // through their shade contexts) and atmosphere (shading every ray); both borrowed,
    // both optional. They are updated with the materials.
    Texmap* envMap = nullptr;
    Atmospheric* atmos = nullptr;
    Color ambient{0.1f, 0.1f, 0.1f};
    // Without a light in the scene the render uses one directional light from the camera.
    bool defaultLight = true;
    // Null: the host's own callback, which aborts only on the cancel state.
    CheckAbortCallback* abort = nullptr;
    // Enabled render elements without an output bitmap get one of the output size for the
    // render (taken away again at the end).
    bool elementBitmaps = true;
    // Called after each frame's effects with the frame's time and output.
    std::function<void(TimeValue, const Bitmap&)> frameDone;
};

struct RenderResult {
    bool completed = false;  // every frame rendered, nothing aborted
    std::string error;       // why not, when not
    int framesDone = 0;
    std::unique_ptr<Bitmap> output;  // the last frame's image
    // Copies of the element bitmaps after the last frame, by element index (null where
    // the element had no bitmap).
    std::vector<std::unique_ptr<Bitmap>> elements;
};

// The view a render of the scene at t looks through: the camera node, else the scene's
// render camera, else its first camera (depth-first), else a default view from +Z towards
// the origin.
CameraSetup SceneCamera(TimeValue t, INode* camera = nullptr);

// Renders the scene's frames.
RenderResult RenderScene(const RenderOptions& options);

// Renders a material editor sample: a small sphere with mtl (the default material when
// null), inMtlEdit set. The notifications are those of a scene render; render effects are
// not applied to samples.
RenderResult RenderMtlEditorSample(Mtl* mtl, const RenderOptions& options);

}  // namespace host
