#pragma once
// The line render effect: the ordered list of line sets and the render settings of one
// line pass. The host applies it once per frame after the frame's pixels exist; it runs
// detection, connection and drawing through one cached engine object, which lives only
// within a frame (the image pass and then the file outputs of that frame).

#include <memory>
#include <span>
#include <string>

#include <iparamb2.h>
#include <render.h>
#include <tab.h>

#include "engine/line_effect_work_buffer.h"
#include "frame/lineset_holder.h"
#include "frame/lnt4_block_object_of.h"
#include "frame/lnt4_class_desc.h"
#include "frame/render_global_user.h"
#include "line/lnt4_line_interface.h"

class Bitmap;
class CheckAbortCallback;
class EffectParamDlg;
class IRendParams;
class Lnt4FileOut;
class Lnt4LineDlgProc;
class Lnt4RefMap;
class ParamBlockDesc2;
class Point4;
class RenderGlobalContext;
namespace Lnt4Lib {
class LineEffect;
class ThreadManager;
}  // namespace Lnt4Lib

class CDescLnt4Line : public Lnt4ClassDesc {
public:
    CDescLnt4Line();
    void* Create(BOOL loading) override;
};

// Parameters of the "main" block; ids and names are stored with scenes.
enum : ParamID {
    line_randomSeed = 0,
    line_OffscreenDistance = 1,
    line_RenderElementOnly = 2,
    line_overSampling = 3,
    line_antialiasing = 4,
    line_animationEnable = 5,
    line_animationInterval = 6,
    line_animationMotionOnly = 7,
    line_lineSizeType = 8,
    line_linesets = 100,
    line_multithread = 999,
};

// "lineSizeType": absolute pixels, or relative to an image 640 pixels wide.
enum LineSizeType : int { LineSizeAbsolute = 0, LineSizeRelative = 1 };

struct Lnt4LineRefsDef {
    static constexpr int MainBlockRef = 0;
};

class Lnt4Line : public Lnt4BlockObjectOf<Effect>,
                 public Lnt4LineRefsDef,
                 public Lnt4RenderGlobalUser,
                 public LinesetHolder,
                 public Lnt4LineInterface {
public:
    Lnt4Line();
    ~Lnt4Line() override;

    BaseInterface* GetInterface(Interface_ID id) override;
    void* GetInterface(ULONG id) override { return Lnt4BlockObjectOf<Effect>::GetInterface(id); }
    const MCHAR* GetName() override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    void RefDeleted() override;
    void RefDeletedUndoRedo() override;
    void Apply(TimeValue t, Bitmap* bm, RenderGlobalContext* gc, CheckAbortCallback* cb) override;
    // The automatic rollout of the main block, run by Lnt4LineDlgProc.
    EffectParamDlg* CreateParamDialog(IRendParams* ip) override;

    // "linesets": every entry, read at time 0, empty ones and other classes included, so
    // that an entry's position is its line-set index.
    void GetLinesets(Tab<ReferenceTarget*>& out) override;
    // Null outside the table.
    ReferenceTarget* GetLineset(int index);
    int GetLinesetCount();
    void SetLinesets(const Tab<ReferenceTarget*>& table);
    int GetLineSizeType(TimeValue t);
    void SetLineSizeType(TimeValue t, int value);

    // Remembers the index when a line set is there, else -1. An open rollout then shows
    // that line set's rollouts below it and refreshes its controls and lists.
    void SelectLineset(int index);
    int GetSelectedLineset() const { return selectedLineset; }
    // The open rollout's procedure; null while the rollout is closed.
    Lnt4LineDlgProc* GetDialogProc() { return dialogProc; }
    // Set by the rollout's procedure while it is open.
    void SetDialogProc(Lnt4LineDlgProc* proc) { dialogProc = proc; }

    // The cached engine object, made on first use for the current frame render info.
    Lnt4Lib::LineEffect* GetLineEffect();
    bool HasLineEffect() const { return lineEffect != nullptr; }
    void ReleaseLineEffect();
    // The drawing pass's layers, kept across frames and engine objects: allocating and
    // first touching them again is most of a small scene's line time.
    const std::shared_ptr<Lnt4Lib::LineEffectWorkBuffer>& GetDrawBuffers();

    // Processors when "multithread" is on, else 1.
    int GetWorkerCount();

    // The file-output and reflection-map entries: they set up workers and callback and
    // run their drivers.
    void DrawForFileOutput(Lnt4FileOut* fileout, TimeValue t, RenderGlobalContext* gc,
                           CheckAbortCallback* cb);
    virtual void DrawForReferenceMap(Lnt4RefMap* map, TimeValue t, Bitmap* bitmap,
                                     RenderGlobalContext* gc, CheckAbortCallback* cb, BOOL mirror,
                                     Point4* clipPlanes, int clipPlaneCount);

    bool NeedsFrameRenderInfo(TimeValue t) override;
    bool NeedsObjectMotion(TimeValue t) override;

    int solveDuplicatedMtlsByName() override;
    int removeUnusedMtls() override;

private:
    // The open rollout follows a change of "linesets".
    void RefreshLinesetListAndSelection();
    // A line set among "linesets" that lists an object or a material.
    bool HasTargetLineset();

    // The workers of the frame and its file outputs, for that many workers; kept across
    // frames, since starting the threads again is a fixed cost of every frame. One pool and
    // one set of draw buffers serve every line effect, which the host applies one after
    // another: a thousand effects must not keep a thousand pools and frame-sized buffers.
    const std::shared_ptr<Lnt4Lib::ThreadManager>& GetFrameWorkers(int count);

    std::unique_ptr<Lnt4Lib::LineEffect> lineEffect;
    std::shared_ptr<Lnt4Lib::ThreadManager> frameWorkers;
    std::shared_ptr<Lnt4Lib::LineEffectWorkBuffer> drawBuffers;
    int selectedLineset = 0;
    Lnt4LineDlgProc* dialogProc = nullptr;  // owned by the open rollout
};

// Drops the effect's engine object, so its results are not reused in another frame.
void ReleaseLineEffect(Lnt4Line* line);

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4LineBlockDescs();
