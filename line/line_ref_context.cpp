#include "line/line_ref_context.h"

#include <render.h>

#include "line/line_render_state.h"
#include "line/lnt4_frame_render_info.h"

int LineRefContext::Render(Bitmap* bm, ViewParams& vp, SubRendParams& srp, Point4* clipPlanes,
                           int nClipPlanes) {
    RenderGlobalContext* context = wrapped.GetGlobalContext();
    INode* node = wrapped.GetNode();
    // Toon materials rendered into the view, and the lines drawn over it, see the scene
    // from the view.
    RefMapFrameRenderInfoScope scope(node, context, vp, srp);
    const int result = wrapped.Render(bm, vp, srp, clipPlanes, nClipPlanes);
    if (context && !context->inMtlEdit)
        DrawLnt4LineForRefMap(map, bm, context, context->time, srp.doingMirror, clipPlanes,
                              nClipPlanes);
    return result;
}
