#pragma once
// The host's core interface: the facade plug-in code reaches the host through, and the
// settings tests use to stage the host (namespace host). Every service is test-settable.

#include <vector>

#include "host/base/geom.h"
#include "host/base/max_types.h"
#include "host/base/tab.h"
#include "host/base/win_types.h"
#include "host/core/macro_recorder.h"

class Effect;
class IActionManager;  // host/core/action_manager.h
class IMenuManager;    // host/core/menu_manager.h
class LogSys;          // host/core/log_sys.h
class INode;
class ModContext;            // host/scene/modifier.h
class HitByNameDlgCallback;  // host/ui/host_dialogs.h
class MtlBase;
class Mtl;
class Texmap;
class DllDir;            // host/plugin/class_directory.h
class PickModeCallback;  // host/ui/pick_mode.h
class EventUser;         // host/notify/event_user.h
class IDerivedObject;    // host/scene/derived_object.h
class Modifier;
class PickNodeCallback;
class IPoint2;
class ReferenceTarget;
class TimeChangeCallback;

// The viewport redraw of an ordinary change (Interface::RedrawViews).
#define REDRAW_NORMAL (1 << 3)

using INodeTab = Tab<INode*>;
using ModContextList = Tab<ModContext*>;

// The host's core interface, as plug-ins reach it: every member is the host's own, pure
// here, and implemented by the stand-in's host::CoreInterface (host/core/core_interface.h).
// The numbered classes extend it as the SDK's versions did; a member lives on the class
// that introduced it.
class Interface {
public:
    Interface(const Interface&) = delete;
    Interface& operator=(const Interface&) = delete;
    virtual ~Interface() = default;

    // TRUE while the host runs without user interface. It suppresses nothing in the host
    // itself; staying quiet is the plug-in's own business.
    virtual BOOL GetQuietMode(BOOL checkServerMode = TRUE) = 0;
    // The host's main window, made on first request; it can own dialogs and message boxes.
    virtual HWND GetMAXHWnd() const = 0;

    virtual TimeValue GetTime() = 0;
    // Tells the time-change callbacks when the time really changes.
    virtual void SetTime(TimeValue t, BOOL redraw = TRUE) = 0;
    virtual void RegisterTimeChangeCallback(TimeChangeCallback* tc) = 0;
    virtual void UnRegisterTimeChangeCallback(TimeChangeCallback* tc) = 0;
    // Redraws the viewports at t; only counted (host::ViewportRedrawCount).
    virtual void RedrawViews(TimeValue t, DWORD vpFlags = REDRAW_NORMAL,
                             ReferenceTarget* change = nullptr) = 0;

    virtual MacroRecorder* GetMacroRecorder() = 0;

    // The environment's ambient light (black by default); nothing of it is animated here,
    // so valid is left as it is.
    virtual Color GetAmbient(TimeValue t, Interval& valid) = 0;
    virtual void SetAmbient(TimeValue t, Point3 col) = 0;

    // Nesting: keyboard shortcuts work again after as many Enable calls as Disable calls.
    virtual void DisableAccelerators() = 0;
    virtual void EnableAccelerators() = 0;
    virtual BOOL GetAcceleratorState() = 0;

    // Modeless dialogs registered here get their keyboard input before the host's
    // shortcuts. Registering twice keeps one entry.
    virtual void RegisterDlgWnd(HWND hDlg) = 0;
    // Answers 0 when the window was not registered.
    virtual int UnRegisterDlgWnd(HWND hDlg) = 0;

    // The host's pick dialogs (host/ui/host_dialogs.h): TRUE when the user picked.
    virtual BOOL DoHitByNameDialog(HitByNameDlgCallback* hbncb = nullptr) = 0;
    virtual MtlBase* DoMaterialBrowseDlg(HWND hParent, DWORD flags, BOOL& newMat, BOOL& cancel) = 0;

    // Viewport picking (host/ui/pick_mode.h): one mode at a time; setting another ends the
    // current one (ExitMode). PickNode answers the node under the cursor that passes the
    // filter, or null.
    virtual void SetPickMode(PickModeCallback* mode) = 0;
    virtual void ClearPickMode() = 0;
    // The active pick mode, or null.
    virtual PickModeCallback* GetCurPickMode() = 0;
    virtual INode* PickNode(HWND hWnd, IPoint2 pt, PickNodeCallback* filt = nullptr) = 0;

    // The command panel's task (1: the modify panel).
    virtual void SetCommandPanelTaskMode(int mode) = 0;
    virtual int GetCommandPanelTaskMode() = 0;

    virtual IActionManager* GetActionManager() = 0;
    virtual IMenuManager* GetMenuManager() = 0;
    // The host's list of plug-in modules, which holds its class directory.
    virtual DllDir& GetDllDir() = 0;

    // Names a new material "Material #n" (a map "Map #n"), n counting up through the
    // session, as the host names the ones it makes (host/shade/std_mtl.h).
    virtual void AssignNewName(Mtl* m) = 0;
    virtual void AssignNewName(Texmap* m) = 0;
    // TRUE while the user asked to cancel the current operation (the Escape key in the real
    // host; host::SetCancel). Read from any thread.
    virtual BOOL GetCancel() = 0;

    virtual INode* GetRootNode() = 0;
    // Deletes a node of the scene (host::DeleteNode); the root and unknown nodes are left.
    virtual void DeleteNode(INode* node, BOOL redraw = TRUE, BOOL overrideSlaves = FALSE) = 0;
    // Users told (EventUser::Notify) when the user deletes the selection.
    virtual void RegisterDeleteUser(EventUser* user) = 0;
    virtual void UnRegisterDeleteUser(EventUser* user) = 0;
    virtual INode* GetINodeByName(const MCHAR* name) = 0;
    // The selected nodes (INode::Selected) in scene order, depth first from the root.
    virtual int GetSelNodeCount() = 0;
    // Null outside 0..GetSelNodeCount()-1.
    virtual INode* GetSelNode(int i) = 0;
    // The applications of the modifier the command panel edits: for every selected node
    // whose stack holds it, its mod context and the node, in the same order. Both lists
    // are emptied first; they stay empty when no modifier is edited.
    virtual void GetModContexts(ModContextList& list, INodeTab& nodes) = 0;

    // The scene's render effects in the order they are applied (host/core/render_state.h).
    virtual int NumEffects() = 0;
    // Null outside 0..NumEffects()-1.
    virtual Effect* GetEffect(int i) = 0;
    // Appends; the list references the effect. Null or a non-effect is ignored.
    virtual void AddEffect(Effect* eff) = 0;
    // Removes entry i; the effect is deleted unless something else holds it.
    virtual void DeleteEffect(int i) = 0;
    // REND_TIMESINGLE, REND_TIMESEGMENT, REND_TIMERANGE or REND_TIMEPICKUP.
    virtual int GetRendTimeType() = 0;
    // Width / height of the rendered image as the render settings give it.
    virtual float GetRendImageAspect() = 0;
    // TRUE once someone asked the host to abort the current render.
    virtual BOOL CheckForRenderAbort() = 0;
    virtual void AbortRender() = 0;

    // The host's system log.
    virtual LogSys* Log() = 0;

protected:
    Interface() = default;
};

class Interface7 : public Interface {
public:
    // Makes the object (a modifier or an object; the node is a hint) the one the command
    // panel edits: the previous one's EndEditParams, then the object's BeginEditParams with
    // the host's IObjParam. Null ends the current edit.
    virtual void SetCurEditObject(ReferenceTarget* obj, INode* hint = nullptr) = 0;
    virtual ReferenceTarget* GetCurEditObject() = 0;

    // A node's modifier stack (host/scene/modifier_stack.h). AddModifier puts the modifier
    // at modStackIndex (0 = top); false for a node without an object or a modifier already
    // on it. DeleteModifier broadcasts NOTIFY_PRE_MODIFIER_DELETED, then takes it off;
    // false when the node does not hold it. FindModifier answers the derived object
    // holding the modifier and its stack index there (derivIndex: 0, the stack is one
    // derived object), or null.
    virtual bool AddModifier(INode& node, Modifier& modifier, int modStackIndex = 0) = 0;
    virtual bool DeleteModifier(INode& node, Modifier& modifier) = 0;
    virtual IDerivedObject* FindModifier(INode& node, Modifier& modifier, int& modStackIndex,
                                         int& derivIndex) = 0;
    // The node whose base object (or the top of its stack) is obj; null when none.
    virtual INode* FindNodeFromBaseObject(ReferenceTarget* obj) = 0;

protected:
    Interface7() = default;
};

class Interface8 : public Interface7 {
protected:
    Interface8() = default;
};

class Interface13 : public Interface8 {
protected:
    Interface13() = default;
};

// The core interface as edit sessions (BeginEditParams) and pick modes receive it.
class IObjParam : public Interface {
protected:
    IObjParam() = default;
};

// All answer the same single object.
Interface* GetCOREInterface();
Interface7* GetCOREInterface7();
Interface8* GetCOREInterface8();
Interface13* GetCOREInterface13();

// The scene's frame rate (30 by default) and ticks per frame (4800 ticks per second / rate).
int GetFrameRate();
int GetTicksPerFrame();

namespace host {

// The core interface as edit sessions and pick modes receive it: the same object as
// GetCOREInterface() answers, through its IObjParam side.
IObjParam* ObjParam();

void SetQuietMode(bool quiet);
// Sets the current time without telling the time-change callbacks.
void SetCurrentTime(TimeValue t);
// Refused (false) unless 4800 is a whole multiple of the rate.
bool SetFrameRate(int framesPerSecond);

bool AcceleratorsEnabled();
// The node given with the current edit object.
INode* CurrentEditNode();
std::vector<HWND> RegisteredDialogWindows();
// How often the viewports were redrawn since the last ResetCore.
int ViewportRedrawCount();

// The defaults: not quiet, English, time 0, 30 frames per second, black ambient light, no
// viewport redraw counted, macro recorder and shortcuts enabled, no registered dialog windows,
// default host folders. The main window is kept while it lives.
void ResetCore();
// Deletes what the command panel, the scene, the effect list and the undo steps hold, and
// first runs what the clearing posted, as the host's message loop would: for before a
// plug-in's code is unmapped, so none of its objects (nor their workers) outlives it.
void ReleaseSceneObjects();

}  // namespace host
