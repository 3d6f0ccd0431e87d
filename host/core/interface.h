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

using INodeTab = Tab<INode*>;
using ModContextList = Tab<ModContext*>;

class Interface {
public:
    Interface(const Interface&) = delete;
    Interface& operator=(const Interface&) = delete;
    virtual ~Interface() = default;

    // TRUE while the host runs without user interface. It suppresses nothing in the host
    // itself; staying quiet is the plug-in's own business.
    BOOL GetQuietMode();
    // The host's main window, made on first request; it can own dialogs and message boxes.
    HWND GetMAXHWnd();

    TimeValue GetTime();
    // Tells the time-change callbacks when the time really changes.
    void SetTime(TimeValue t, BOOL redraw = TRUE);
    void RegisterTimeChangeCallback(TimeChangeCallback* callback);
    void UnRegisterTimeChangeCallback(TimeChangeCallback* callback);

    MacroRecorder* GetMacroRecorder();

    // The environment's ambient light (black by default); nothing of it is animated here,
    // so valid is left as it is.
    Color GetAmbient(TimeValue t, Interval& valid);
    void SetAmbient(TimeValue t, Color ambient);

    // Nesting: keyboard shortcuts work again after as many Enable calls as Disable calls.
    void DisableAccelerators();
    void EnableAccelerators();
    BOOL GetAcceleratorState();

    // Modeless dialogs registered here get their keyboard input before the host's
    // shortcuts. Registering twice keeps one entry.
    void RegisterDlgWnd(HWND window);
    // Answers 0 when the window was not registered.
    int UnRegisterDlgWnd(HWND window);

    // The host's pick dialogs (host/ui/host_dialogs.h): TRUE when the user picked.
    BOOL DoHitByNameDialog(HitByNameDlgCallback* callback);
    MtlBase* DoMaterialBrowseDlg(HWND parent, DWORD flags, BOOL& newMat, BOOL& cancel);

    // Viewport picking (host/ui/pick_mode.h): one mode at a time; setting another ends the
    // current one (ExitMode). PickNode answers the node under the cursor that passes the
    // filter, or null.
    void SetPickMode(PickModeCallback* mode);
    void ClearPickMode();
    // The active pick mode, or null.
    PickModeCallback* GetCurPickMode();
    INode* PickNode(HWND hWnd, IPoint2 pt, PickNodeCallback* filter = nullptr);

    // The command panel's task (1: the modify panel).
    void SetCommandPanelTaskMode(int mode);
    int GetCommandPanelTaskMode();

    IActionManager* GetActionManager();
    IMenuManager* GetMenuManager();
    // The host's list of plug-in modules, which holds its class directory.
    DllDir& GetDllDir();

    // Names a new material "Material #n" (a map "Map #n"), n counting up through the
    // session, as the host names the ones it makes (host/shade/std_mtl.h).
    void AssignNewName(Mtl* m);
    void AssignNewName(Texmap* m);
    // TRUE while the user asked to cancel the current operation (the Escape key in the real
    // host; host::SetCancel). Read from any thread.
    BOOL GetCancel();

    INode* GetRootNode();
    // Deletes a node of the scene (host::DeleteNode); the root and unknown nodes are left.
    void DeleteNode(INode* node, BOOL redraw = TRUE, BOOL overrideSlaves = FALSE);
    // Users told (EventUser::Notify) when the user deletes the selection.
    void RegisterDeleteUser(EventUser* user);
    void UnRegisterDeleteUser(EventUser* user);
    INode* GetINodeByName(const wchar_t* name);
    // The selected nodes (INode::Selected) in scene order, depth first from the root.
    int GetSelNodeCount();
    // Null outside 0..GetSelNodeCount()-1.
    INode* GetSelNode(int i);
    // The applications of the modifier the command panel edits: for every selected node
    // whose stack holds it, its mod context and the node, in the same order. Both lists
    // are emptied first; they stay empty when no modifier is edited.
    void GetModContexts(ModContextList& list, INodeTab& nodes);

    // The scene's render effects in the order they are applied (host/core/render_state.h).
    int NumEffects();
    // Null outside 0..NumEffects()-1.
    Effect* GetEffect(int i);
    // Appends; the list references the effect. Null or a non-effect is ignored.
    void AddEffect(Effect* effect);
    // Removes entry i; the effect is deleted unless something else holds it.
    void DeleteEffect(int i);
    // REND_TIMESINGLE, REND_TIMESEGMENT, REND_TIMERANGE or REND_TIMEPICKUP.
    int GetRendTimeType();
    // Width / height of the rendered image as the render settings give it.
    float GetRendImageAspect();
    // TRUE once someone asked the host to abort the current render.
    BOOL CheckForRenderAbort();
    void AbortRender();

    // The host's system log.
    LogSys* Log();

protected:
    Interface() = default;
};

class Interface7 : public Interface {
public:
    // Makes the object (a modifier or an object; the node is a hint) the one the command
    // panel edits: the previous one's EndEditParams, then the object's BeginEditParams with
    // the host's IObjParam. Null ends the current edit.
    void SetCurEditObject(ReferenceTarget* object, INode* node = nullptr);
    ReferenceTarget* GetCurEditObject();
    // Redraws the viewports at t; only counted (host::ViewportRedrawCount).
    void RedrawViews(TimeValue t);

    // A node's modifier stack (host/scene/modifier_stack.h). AddModifier puts the modifier
    // at modStackIndex (0 = top); false for a node without an object or a modifier already
    // on it. DeleteModifier broadcasts NOTIFY_PRE_MODIFIER_DELETED, then takes it off;
    // false when the node does not hold it. FindModifier answers the derived object
    // holding the modifier and its stack index there (derivIndex: 0, the stack is one
    // derived object), or null.
    bool AddModifier(INode& node, Modifier& modifier, int modStackIndex = 0);
    bool DeleteModifier(INode& node, Modifier& modifier);
    IDerivedObject* FindModifier(INode& node, Modifier& modifier, int& modStackIndex,
                                 int& derivIndex);
    // The node whose base object (or the top of its stack) is obj; null when none.
    INode* FindNodeFromBaseObject(ReferenceTarget* obj);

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

// The core interface as edit sessions (BeginEditParams) receive it.
class IObjParam : public Interface13 {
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

// The core interface as edit sessions and pick modes receive it.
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

}  // namespace host
