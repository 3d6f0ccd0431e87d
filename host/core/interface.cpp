#include "host/core/interface.h"

#include <algorithm>
#include <atomic>

#include "host/core/command_panel.h"
#include "host/core/core_interface.h"
#include "host/core/language.h"
#include "host/core/path_config_mgr.h"
#include "host/core/render_state.h"
#include "host/core/utility_panel.h"
#include "host/notify/event_user.h"
#include "host/notify/time_change_callback.h"
#include "host/plugin/class_directory.h"
#include "host/ref/hold.h"
#include "host/scene/derived_object.h"
#include "host/scene/modifier_stack.h"
#include "host/scene/scene.h"
#include "host/win/message_pump.h"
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

BOOL host::CoreInterface::GetQuietMode(BOOL /*checkServerMode*/) {
    return TheCoreState().quiet.load() ? TRUE : FALSE;
}

HWND host::CoreInterface::GetMAXHWnd() const {
    CoreState& s = TheCoreState();
    if (!IsWindow(s.mainWindow)) s.mainWindow = MakeMainWindow();
    return s.mainWindow;
}

TimeValue host::CoreInterface::GetTime() {
    return TheCoreState().time;
}

void host::CoreInterface::SetTime(TimeValue t, BOOL /*redraw*/) {
    CoreState& s = TheCoreState();
    if (s.time == t) return;
    s.time = t;
    host::BroadcastTimeChange(t);
}

Color host::CoreInterface::GetAmbient(TimeValue /*t*/, Interval& /*valid*/) {
    return TheCoreState().ambient;
}

void host::CoreInterface::SetAmbient(TimeValue /*t*/, Point3 col) {
    TheCoreState().ambient = Color(col);
}

void host::CoreInterface::RedrawViews(TimeValue /*t*/, DWORD /*vpFlags*/,
                                      ReferenceTarget* /*change*/) {
    ++TheCoreState().viewportRedraws;
}

bool host::CoreInterface::AddModifier(INode& node, Modifier& modifier, int modStackIndex) {
    return host::AddModifier(&node, &modifier, modStackIndex);
}

bool host::CoreInterface::DeleteModifier(INode& node, Modifier& modifier) {
    return host::DeleteModifier(&node, &modifier);
}

IDerivedObject* host::CoreInterface::FindModifier(INode& node, Modifier& modifier,
                                                  int& modStackIndex, int& derivIndex) {
    int index = -1;
    if (!host::FindModifier(&node, &modifier, &index)) return nullptr;
    modStackIndex = index;
    derivIndex = 0;
    return static_cast<IDerivedObject*>(node.GetObjectRef());
}

INode* host::CoreInterface::FindNodeFromBaseObject(ReferenceTarget* obj) {
    return host::FindNodeFromBaseObject(dynamic_cast<Object*>(obj));
}

void host::CoreInterface::RegisterTimeChangeCallback(TimeChangeCallback* tc) {
    host::RegisterTimeChangeCallback(tc);
}

void host::CoreInterface::UnRegisterTimeChangeCallback(TimeChangeCallback* tc) {
    host::UnRegisterTimeChangeCallback(tc);
}

MacroRecorder* host::CoreInterface::GetMacroRecorder() {
    return macroRecorder;
}

void host::CoreInterface::DisableAccelerators() {
    ++TheCoreState().acceleratorDisableDepth;
}

void host::CoreInterface::EnableAccelerators() {
    int& depth = TheCoreState().acceleratorDisableDepth;
    if (depth > 0) --depth;
}

BOOL host::CoreInterface::GetAcceleratorState() {
    return host::AcceleratorsEnabled() ? TRUE : FALSE;
}

void host::CoreInterface::RegisterDlgWnd(HWND hDlg) {
    auto& windows = TheCoreState().dialogWindows;
    if (hDlg != nullptr && std::find(windows.begin(), windows.end(), hDlg) == windows.end())
        windows.push_back(hDlg);
}

int host::CoreInterface::UnRegisterDlgWnd(HWND hDlg) {
    auto& windows = TheCoreState().dialogWindows;
    auto it = std::find(windows.begin(), windows.end(), hDlg);
    if (it == windows.end()) return 0;
    windows.erase(it);
    return 1;
}

INode* host::CoreInterface::GetRootNode() {
    return host::SceneRoot();
}

void host::CoreInterface::DeleteNode(INode* node, BOOL /*redraw*/, BOOL /*overrideSlaves*/) {
    host::DeleteNode(node);
}

void host::CoreInterface::RegisterDeleteUser(EventUser* user) {
    host::RegisterDeleteUser(user);
}

void host::CoreInterface::UnRegisterDeleteUser(EventUser* user) {
    host::UnRegisterDeleteUser(user);
}

INode* host::CoreInterface::GetINodeByName(const MCHAR* name) {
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

int host::CoreInterface::GetSelNodeCount() {
    return static_cast<int>(SelectedNodes().size());
}

INode* host::CoreInterface::GetSelNode(int i) {
    const std::vector<INode*> selected = SelectedNodes();
    return i >= 0 && i < static_cast<int>(selected.size()) ? selected[static_cast<std::size_t>(i)]
                                                           : nullptr;
}

void host::CoreInterface::GetModContexts(ModContextList& list, INodeTab& nodes) {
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

host::CoreInterface& host::CoreInterface::Instance() {
    static CoreInterface core;
    return core;
}

Interface* GetCOREInterface() {
    return GetCOREInterface13();
}
Interface7* GetCOREInterface7() {
    return GetCOREInterface13();
}
Interface8* GetCOREInterface8() {
    return GetCOREInterface13();
}
Interface13* GetCOREInterface13() {
    return &host::CoreInterface::Instance();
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

void ReleaseSceneObjects() {
    // The edited modifier ends its editing while its node is there.
    ResetCommandPanel();
    ResetScene();
    ResetRenderState();
    // An effect taken out of the list may be kept alive by a callback it posted; what the
    // callbacks leave is cleared again.
    PumpMessages();
    ResetScene();
    ResetRenderState();
    // A merge's undo step keeps the effect lists it changed.
    ClearUndo();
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

DllDir& host::CoreInterface::GetDllDir() {
    static DllDir modules;
    return modules;
}
