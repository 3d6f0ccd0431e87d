#pragma once
// The render state that the render notification handlers keep and the line effects,
// toon materials and reflection maps read: whether a render runs, the materials of the
// render and the render's shared progress window; and the
// lists of active line effects, file outputs and line render elements.

#include <memory>

#include <imtl.h>
#include <maxtypes.h>
#include <tab.h>
#include <windows.h>

#include "engine/geometry.h"

class Bitmap;
class Lnt4FileOut;
class Lnt4Line;
class Lnt4LineRendElem;
class Lnt4RenderGlobalMaterial;
class Lnt4RefMap;
class CheckAbortCallback;
class ModelessCheckAbortCallback;
class Mtl;
class Point4;
class RenderGlobalContext;

struct LineRenderState {
    bool rendering = false;          // from pre render to post render
    bool materialsGathered = false;  // the first frame of the render filled `materials`
    bool renderPhase = false;        // from notification 93 to 94
    // Every material and sub-material of the nodes of the render's first frame, once each.
    MtlList materials;
    // The progress window the line effects of a render share; empty outside drawing.
    std::shared_ptr<ModelessCheckAbortCallback> abortCallback;
};

// The module's one render state; only the notification handlers change it.
LineRenderState& GetLineRenderState();

bool IsRendering();
// True outside the render phase, and inside it while a reflection map's info is current.
bool IsOutsideMainFrameRender();
// The progress window the line effects of a render share: made on first use, otherwise
// laid out again for the thread count and the host's callback of this pass.
std::shared_ptr<ModelessCheckAbortCallback> GetCheckAbortCallback(int threadCount,
                                                                  CheckAbortCallback* inner);
// Drops the module's hold on the shared progress window, which closes once no line
// effect holds it.
void ReleaseCheckAbortCallback();

// Clears the frame's own frame render info and has every line effect of the scene's
// effect list (and every one a line reference effect references) drop its engine
// results.
void ResetLineRenderState();
// Adds mtl unless it is none or listed already, then its sub-materials in index order.
void CollectMaterials(MtlList& list, Mtl* mtl);
// The materials among the render's that take part in frame preparation (the toon
// materials), in list order.
Tab<Lnt4RenderGlobalMaterial*> GetRenderGlobalMaterials();
// Every such material of the render prepares its specific-transparency table.
void PrepareSpecificTranspTables(RenderGlobalContext* context);

// The line effects that draw at t, in drawing order: active line effects of the effect
// list, and at an active line reference effect's place all the line effects it references.
Tab<Lnt4Line*> GetActiveLineEffects(TimeValue t);
// The file output effects of the effect list that are active at t, in list order.
Tab<Lnt4FileOut*> GetActiveFileOutputs(TimeValue t);
// The context's line render elements that are enabled and have an output bitmap.
Tab<Lnt4LineRendElem*> GetLineRenderElements(RenderGlobalContext* context);
// Every pixel gets the colour in 16-bit channels; channels are clamped to 0..1 first.
void FillBitmapWithColor(Bitmap* bitmap, const Lnt4Lib::ColorFloat& color);
// Draws the lines of every active line effect into a reflection map's bitmap, after the
// host rendered the map (inside the map's frame render info scope).
void DrawLnt4LineForRefMap(Lnt4RefMap* map, Bitmap* bitmap, RenderGlobalContext* context,
                           TimeValue t, BOOL mirror, Point4* clipPlanes, int clipPlaneCount);
