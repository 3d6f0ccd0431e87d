#include "host/testkit/host_fixture.h"

#include <stdlib.h>

#include <string>
#include <system_error>

#include "host/core/command_panel.h"
#include "host/core/interface.h"
#include "host/core/render_state.h"
#include "host/gdi/gdi_object.h"
#include "host/notify/notify.h"
#include "host/os/file_system.h"
#include "host/os/registry.h"
#include "host/pb2/param_map2.h"
#include "host/plugin/class_directory.h"
#include "host/ref/hold.h"
#include "host/scene/scene.h"
#include "host/shade/curve_ctl.h"
#include "host/ui/color_manager.h"
#include "host/ui/color_swatch.h"
#include "host/ui/file_dialog.h"
#include "host/ui/gamma_mgr.h"
#include "host/ui/host_dialogs.h"
#include "host/win/cursor.h"
#include "host/win/dialog.h"
#include "host/win/input_state.h"
#include "host/win/menu.h"
#include "host/win/message_box.h"
#include "host/win/monitor.h"
#include "host/win/window.h"

namespace host {
namespace {

std::filesystem::path MakeTempRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lintra-host-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

}  // namespace

void HostFixture::SetUp() {
    root = MakeTempRoot();
    ASSERT_FALSE(root.empty()) << "cannot make a temporary root folder";
    ResetHost();
    windowsAtStart = LiveWindowCount();
    classesAtStart = RegisteredClassCount();
    gdiObjectsAtStart = LiveGdiObjectCount();
}

void HostFixture::TearDown() {
    // The effect list, the scene and the undo stack may hold objects of the plug-in: they
    // go before its code is unmapped.
    ResetParamMaps();
    ResetCommandPanel();
    ResetRenderState();
    ResetScene();
    ClearUndo();
    UnloadPlugin();
    CheckHost();
    ClearMessageBoxes();
    ClearDialogScripts();
    ClearPopupMenus();
    ResetFileSystem();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

void HostFixture::ResetHost() {
    SetFileSystemRoot(root);
    ClearRegistry();
    ClearMessageBoxes();
    ClearDialogScripts();
    ClearPopupMenus();
    ClearHostDialogScripts();
    ClearFileDialogScripts();
    ResetParamMaps();
    ResetCommandPanel();
    ResetInputState();
    ResetDisplay();
    ClearColorPickerScripts();
    ResetColorManager();
    ResetGammaManager();
    ResetCursor();
    ResetCore();
    ClearUndo();
    ClassDirectory::Instance().Clear();
    // The host's own classes stay creatable by id.
    RegisterCurveControlClass();
}

void HostFixture::CheckHost() {
    if (dlopenUnloaded) {
        EXPECT_EQ(NotificationRegistrationCount(), 0u)
            << "notifications still registered after the plug-in was unloaded";
        EXPECT_EQ(LiveWindowCount(), 0) << "windows left after the plug-in was unloaded";
        EXPECT_EQ(RegisteredClassCount(), 0)
            << "window classes left after the plug-in was unloaded";
    } else {
        EXPECT_LE(LiveWindowCount(), windowsAtStart) << "windows left by the test";
        EXPECT_LE(RegisteredClassCount(), classesAtStart) << "window classes left by the test";
    }
    EXPECT_LE(LiveGdiObjectCount(), gdiObjectsAtStart) << "drawing objects left by the test";
    EXPECT_EQ(UnconsumedMessageBoxScripts(), 0u) << "scripted message-box answers not taken";
    EXPECT_EQ(UnconsumedDialogScripts(), 0u) << "scripted dialogs not shown";
    EXPECT_EQ(UnconsumedPopupMenuScripts(), 0u) << "scripted popup-menu answers not taken";
    EXPECT_EQ(UnconsumedColorPickerScripts(), 0u) << "scripted colour-picker answers not taken";
    EXPECT_EQ(UnconsumedHostDialogScripts(), 0u) << "scripted pick-dialog answers not taken";
    EXPECT_EQ(UnconsumedFileDialogScripts(), 0u) << "scripted file-dialog answers not taken";
    for (const std::string& failure : DialogScriptFailures())
        ADD_FAILURE() << failure;
}

PluginLibrary* HostFixture::LoadPlugin(const std::filesystem::path& dlt,
                                       const PluginLoadOptions& options) {
    UnloadPlugin();
    std::string error;
    plugin = PluginLibrary::Load(dlt, error, options);
    if (!plugin) ADD_FAILURE() << error;
    return plugin.get();
}

PluginLibrary* HostFixture::LoadPluginInProcess(const PluginExports& exports, HINSTANCE instance,
                                                const PluginLoadOptions& options) {
    UnloadPlugin();
    std::string error;
    plugin = PluginLibrary::LoadInProcess(exports, instance, error, options);
    if (!plugin) ADD_FAILURE() << error;
    return plugin.get();
}

void HostFixture::UnloadPlugin() {
    if (!plugin) return;
    const bool dlopened = plugin->IsDlopened();
    plugin->Unload();
    EXPECT_EQ(plugin->LeftAliveText(), "") << "the module stayed loaded";
    plugin.reset();
    if (dlopened) dlopenUnloaded = true;
}

}  // namespace host
