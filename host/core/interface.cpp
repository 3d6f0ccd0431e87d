#include "host/core/interface.h"

#include <algorithm>
#include <atomic>

#include "host/core/language.h"
#include "host/core/path_config_mgr.h"
#include "host/core/render_state.h"
#include "host/core/utility_panel.h"
#include "host/notify/event_user.h"
#include "host/notify/time_change_callback.h"
#include "host/plugin/class_directory.h"
#include "host/scene/derived_object.h"
#include "host/scene/modifier_stack.h"
#include "host/scene/scene.h"
#include "host/win/window.h"

namespace {

constexpr int DefaultFrameRate = 30;
constexpr const wchar_t* MainWindowClass = L"LintraHostMainWindow";

struct CoreState {
    std::atomic<bool> quiet{false};  // render threads ask too
    TimeValue time = 0;
    std::atomic<int> frameRate{DefaultFrameRate};
    int acceleratorDisableDepth = 0;
    std::vector<HWND> dialogWindows;
    HWND mainWindow = nullptr;
    Color ambient{0.0f, 0.0f, 0.0f};
    int viewportRedraws = 0;
};

CoreState& TheCoreState() {
    static CoreState state;
    return state;
}

// The one core interface; every Interface* the host hands out points here.
class CoreInterface final : public IObjParam {};

CoreInterface& Core() {
    static CoreInterface core;
    return core;
}

HWND MakeMainWindow() {
    static const ATOM atom = [] {
        WNDCLASSEXW wc;
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = MainWindowClass;
        return host::RegisterHostClass(wc);
    }();
    if (atom == 0) return nullptr;
    HWND w = CreateWindowExW(0, MainWindowClass, L"3ds Max", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                             1920, 1080, nullptr, nullptr, nullptr, nullptr);
    host::MarkHostWindow(w);
    return w;
}

}  // namespace

BOOL Interface::GetQuietMode() {
    return TheCoreState().quiet.load() ? TRUE : FALSE;
}

HWND Interface::GetMAXHWnd() {
    CoreState& s = TheCoreState();
    if (!IsWindow(s.mainWindow)) s.mainWindow = MakeMainWindow();
    return s.mainWindow;
}

TimeValue Interface::GetTime() {
    return TheCoreState().time;
}

void Interface::SetTime(TimeValue t, BOOL /*redraw*/) {
    CoreState& s = TheCoreState();
    if (s.time == t) return;
    s.time = t;
    host::BroadcastTimeChange(t);
}

Color Interface::GetAmbient(TimeValue /*t*/, Interval& /*valid*/) {
    return TheCoreState().ambient;
}

void Interface::SetAmbient(TimeValue /*t*/, Color ambient) {
    TheCoreState().ambient = ambient;
}

void Interface7::RedrawViews(TimeValue /*t*/) {
    ++TheCoreState().viewportRedraws;
}

bool Interface7::AddModifier(INode& node, Modifier& modifier, int modStackIndex) {
    return host::AddModifier(&node, &modifier, modStackIndex);
}

bool Interface7::DeleteModifier(INode& node, Modifier& modifier) {
    return host::DeleteModifier(&node, &modifier);
}

IDerivedObject* Interface7::FindModifier(INode& node, Modifier& modifier, int& modStackIndex,
                                         int& derivIndex) {
    int index = -1;
    if (!host::FindModifier(&node, &modifier, &index)) return nullptr;
    modStackIndex = index;
    derivIndex = 0;
    return static_cast<IDerivedObject*>(node.GetObjectRef());
}

INode* Interface7::FindNodeFromBaseObject(ReferenceTarget* obj) {
    return host::FindNodeFromBaseObject(dynamic_cast<Object*>(obj));
}

void Interface::RegisterTimeChangeCallback(TimeChangeCallback* callback) {
    host::RegisterTimeChangeCallback(callback);
}

void Interface::UnRegisterTimeChangeCallback(TimeChangeCallback* callback) {
    host::UnRegisterTimeChangeCallback(callback);
}

MacroRecorder* Interface::GetMacroRecorder() {
    return macroRecorder;
}

void Interface::DisableAccelerators() {
    ++TheCoreState().acceleratorDisableDepth;
}

void Interface::EnableAccelerators() {
    int& depth = TheCoreState().acceleratorDisableDepth;
    if (depth > 0) --depth;
}

BOOL Interface::GetAcceleratorState() {
    return host::AcceleratorsEnabled() ? TRUE : FALSE;
}

void Interface::RegisterDlgWnd(HWND window) {
    auto& windows = TheCoreState().dialogWindows;
    if (window != nullptr && std::find(windows.begin(), windows.end(), window) == windows.end())
        windows.push_back(window);
}

int Interface::UnRegisterDlgWnd(HWND window) {
    auto& windows = TheCoreState().dialogWindows;
    auto it = std::find(windows.begin(), windows.end(), window);
    if (it == windows.end()) return 0;
    windows.erase(it);
    return 1;
}

INode* Interface::GetRootNode() {
    return host::SceneRoot();
}

void Interface::DeleteNode(INode* node, BOOL /*redraw*/, BOOL /*overrideSlaves*/) {
    host::DeleteNode(node);
}

void Interface::RegisterDeleteUser(EventUser* user) {
    host::RegisterDeleteUser(user);
}

void Interface::UnRegisterDeleteUser(EventUser* user) {
    host::UnRegisterDeleteUser(user);
}

INode* Interface::GetINodeByName(const wchar_t* name) {
    return name != nullptr ? host::FindNodeByName(name) : nullptr;
}

namespace {

std::vector<INode*> SelectedNodes() {
    std::vector<INode*> selected;
    host::WalkNodes(host::SceneRoot(), [&](INode* n) {
        if (n->Selected()) selected.push_back(n);
    });
    return selected;
}

}  // namespace

int Interface::GetSelNodeCount() {
    return static_cast<int>(SelectedNodes().size());
}

INode* Interface::GetSelNode(int i) {
    const std::vector<INode*> selected = SelectedNodes();
    return i >= 0 && i < static_cast<int>(selected.size()) ? selected[static_cast<std::size_t>(i)]
                                                           : nullptr;
}

void Interface::GetModContexts(ModContextList& list, INodeTab& nodes) {
    list.ZeroCount();
    nodes.ZeroCount();
    auto* mod = dynamic_cast<Modifier*>(GetCOREInterface7()->GetCurEditObject());
    if (!mod) return;
    for (INode* node : SelectedNodes()) {
        ModContext* mc = nullptr;
        if (!host::FindModifier(node, mod, nullptr, &mc)) continue;
        list.Append(1, &mc);
        nodes.Append(1, &node);
    }
}

Interface* GetCOREInterface() {
    return &Core();
}
Interface7* GetCOREInterface7() {
    return &Core();
}
Interface8* GetCOREInterface8() {
    return &Core();
}
Interface13* GetCOREInterface13() {
    return &Core();
}

int GetFrameRate() {
    return TheCoreState().frameRate.load();
}
int GetTicksPerFrame() {
    return TIME_TICKSPERSEC / TheCoreState().frameRate.load();
}

namespace host {

void SetQuietMode(bool quiet) {
    TheCoreState().quiet.store(quiet);
}

void SetCurrentTime(TimeValue t) {
    TheCoreState().time = t;
}

bool SetFrameRate(int framesPerSecond) {
    if (framesPerSecond <= 0 || TIME_TICKSPERSEC % framesPerSecond != 0) return false;
    TheCoreState().frameRate.store(framesPerSecond);
    return true;
}

bool AcceleratorsEnabled() {
    return TheCoreState().acceleratorDisableDepth == 0;
}

std::vector<HWND> RegisteredDialogWindows() {
    return TheCoreState().dialogWindows;
}

int ViewportRedrawCount() {
    return TheCoreState().viewportRedraws;
}

void ResetCore() {
    CoreState& s = TheCoreState();
    s.quiet.store(false);
    s.time = 0;
    s.frameRate.store(DefaultFrameRate);
    s.acceleratorDisableDepth = 0;
    s.dialogWindows.clear();
    s.ambient = Color(0.0f, 0.0f, 0.0f);
    s.viewportRedraws = 0;
    SetHostLanguage(1033);
    ResetMacroRecorder();
    ResetHostDirectories();
    ResetRenderState();
    ResetUtilityPanel();
}

}  // namespace host

DllDir& Interface::GetDllDir() {
    static DllDir modules;
    return modules;
}
