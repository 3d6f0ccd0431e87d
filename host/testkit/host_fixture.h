#pragma once
// The headless host fixture of GoogleTest: every test starts from a reset host with a
// fresh root folder, may load one plug-in (in process or from a .dlt), and ends with the
// plug-in unloaded and the host checked for leftovers:
//   - after a .dlt was unloaded, no notification is registered and no window or window
//     class is left;
//   - otherwise no window or window class beyond those alive when the test started
//     (an in-process plug-in keeps its globals for the whole run);
//   - every scripted message-box answer was taken.
// Derived fixtures extend ResetHost and CheckHost as more of the host needs it.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "host/plugin/plugin_library.h"

namespace host {

class HostFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The load sequence through the loader; a failure fails the test and answers null.
    PluginLibrary* LoadPlugin(const std::filesystem::path& dlt,
                              const PluginLoadOptions& options = {});
    PluginLibrary* LoadPluginInProcess(const PluginExports& exports, HINSTANCE instance,
                                       const PluginLoadOptions& options = {});
    // Unloads the plug-in now (TearDown does it otherwise).
    void UnloadPlugin();
    PluginLibrary* Plugin() const { return plugin.get(); }

    // The test's own root folder; the host maps "C:\..." and the known folders under it.
    const std::filesystem::path& Root() const { return root; }

    // Brings the host to its start state: root folder, empty registry, no message boxes
    // or scripts, the core's defaults (not quiet, language 1033), no undo, an empty class
    // directory.
    virtual void ResetHost();
    // The end-of-test checks above; failures are reported with ADD_FAILURE.
    virtual void CheckHost();

private:
    std::unique_ptr<PluginLibrary> plugin;
    bool dlopenUnloaded = false;  // a .dlt was loaded and unloaded in this test
    int windowsAtStart = 0;
    int classesAtStart = 0;
    int gdiObjectsAtStart = 0;
    std::filesystem::path root;
};

}  // namespace host
