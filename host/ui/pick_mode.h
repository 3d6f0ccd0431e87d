#pragma once
// Picking nodes in the viewports: a plug-in hands the host a pick mode (SetPickMode); while
// it is active every click in a viewport asks the mode's HitTest, which asks the host for
// the node under the cursor that passes a filter (PickNode), then Pick with the viewport,
// whose closest hit is that node. Viewports are not drawn here: tests stage the clicks
// (host::ScriptViewportClick).

#include "host/base/max_types.h"
#include "host/base/win_types.h"
#include "host/scene/viewport.h"
#include "host/shade/ipoint2.h"

class INode;
class IObjParam;

class PickNodeCallback {
public:
    virtual ~PickNodeCallback() = default;
    virtual BOOL Filter(INode* node) = 0;
};

class PickModeCallback {
public:
    virtual ~PickModeCallback() = default;
    // TRUE when something pickable is under the cursor.
    virtual BOOL HitTest(IObjParam* ip, HWND hWnd, ViewExp* vpt, IPoint2 m, int flags) = 0;
    // TRUE ends the mode.
    virtual BOOL Pick(IObjParam* ip, ViewExp* vpt) = 0;
    virtual void EnterMode(IObjParam* /*ip*/) {}
    virtual void ExitMode(IObjParam* /*ip*/) {}
    virtual PickNodeCallback* GetFilter() { return nullptr; }
};

namespace host {

// A click in a viewport over node (null: empty space), sent to the active pick mode.
// False when no pick mode is active.
bool ScriptViewportClick(INode* node);

}  // namespace host
