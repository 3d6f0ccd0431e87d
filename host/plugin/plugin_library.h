#pragma once
// Loading a plug-in library the way the host does. The load sequence is the same for
// both modes:
//   1. the module's static constructors run (dlopen; in process they already ran);
//   2. DllMain(instance, DLL_PROCESS_ATTACH, nullptr), then CanAutoDefer;
//   3. LibInitialize, whose answer is recorded;
//   4. LibClassDesc(i) for i < LibNumberClasses() goes into the class directory, and the
//      action tables it reports into the action manager.
// Unloading removes the library's classes from the directory, its action tables and
// their menu items, and then closes the module, which runs its static destructors. The host
// frees a library only once every object of its classes is gone: an object still alive then
// (and any worker thread it runs) would be left in unmapped code, so such a module is not
// closed: it stays loaded and the objects are named.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/base/win_types.h"

class ClassDesc;

constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;
constexpr DWORD DLL_THREAD_ATTACH = 2;
constexpr DWORD DLL_THREAD_DETACH = 3;

namespace host {

// The library protocol's exports, all with C linkage in a .dlt. HostModuleImage is the
// stand-in's addition: it answers the module's own image (its HINSTANCE), which exists
// before DllMain runs.
struct PluginExports {
    const wchar_t* (*LibDescription)() = nullptr;
    int (*LibNumberClasses)() = nullptr;
    ClassDesc* (*LibClassDesc)(int) = nullptr;
    ULONG (*LibVersion)() = nullptr;
    int (*LibInitialize)() = nullptr;
    ULONG (*CanAutoDefer)() = nullptr;
    BOOL (*DllMain)(HINSTANCE, DWORD, LPVOID) = nullptr;
};

struct PluginLoadOptions {
    // The module's file name as the plug-in sees it (GetModuleFileNameW). Empty gives
    // DefaultPluginFolder(year) followed by the file's own name, the year taken from a
    // name ending in "_<year>" ("Lintra4_2016.dlt"), else 2017. In process, empty leaves
    // the image's name as it is.
    std::wstring windowsFileName;
    // Add the library's classes to the process's class directory.
    bool registerClasses = true;
};

// "C:\Program Files\Autodesk\3ds Max <year>\plugins\".
std::wstring DefaultPluginFolder(int year = 2017);

class PluginLibrary {
public:
    // dlopen (RTLD_NOW | RTLD_LOCAL) of a .dlt and the load sequence. Null on failure,
    // with the reason in `error` (unreadable file, one its own ELF headers say is cut
    // short, a missing export, ...).
    static std::unique_ptr<PluginLibrary> Load(const std::filesystem::path& path,
                                               std::string& error,
                                               const PluginLoadOptions& options = {});
    // The load sequence on a plug-in linked into the process. `instance` is the
    // module's image; its file name is set when options.windowsFileName is given.
    static std::unique_ptr<PluginLibrary> LoadInProcess(const PluginExports& exports,
                                                        HINSTANCE instance, std::string& error,
                                                        const PluginLoadOptions& options = {});

    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;
    // Unloads.
    ~PluginLibrary();

    // Removes the classes from the directory and closes the module (dlopen mode). While
    // objects whose code is the module's are alive (dlopen mode), the module stays loaded
    // and LeftAlive names them; a later call, once they are gone, closes it. Once closed,
    // calling it again does nothing.
    void Unload();
    // The class names of the module's objects that were alive at the last Unload, one per
    // object; the module then stayed loaded. Empty after a clean unload.
    const std::vector<std::wstring>& LeftAlive() const { return leftAlive; }
    // LeftAlive in words, each class once with its count ("2 objects of the plug-in alive
    // at its unload: Lintra 4 Line (2)"); empty when none was.
    std::string LeftAliveText() const;
    bool IsLoaded() const { return loaded; }
    // Opened from a file (not linked into the process).
    bool IsDlopened() const { return handle != nullptr; }

    const PluginExports& Exports() const { return exports; }
    HINSTANCE Instance() const { return instance; }
    int InitializeResult() const { return initializeResult; }
    ULONG AutoDeferResult() const { return autoDeferResult; }
    // What the exports answer now.
    std::wstring Description() const;
    ULONG Version() const;
    int NumberClasses() const;
    ClassDesc* ClassDescAt(int i) const;

private:
    PluginLibrary() = default;
    bool RunLoadSequence(const PluginLoadOptions& options, std::string& error);

    PluginExports exports;
    HINSTANCE instance = nullptr;
    void* handle = nullptr;  // dlopen handle; null in process
    bool loaded = false;
    bool classesRegistered = false;
    int initializeResult = 0;
    ULONG autoDeferResult = 0;
    std::vector<std::wstring> leftAlive;
};

}  // namespace host
