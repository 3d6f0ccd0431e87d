#include "host/plugin/plugin_library.h"

#include <dlfcn.h>

#include <algorithm>
#include <cwctype>
#include <exception>
#include <typeinfo>
#include <unordered_set>
#include <utility>

#include "host/base/strings.h"
#include "host/core/action_manager.h"
#include "host/core/interface.h"
#include "host/core/menu_manager.h"
#include "host/os/file_system.h"
#include "host/plugin/class_desc.h"
#include "host/plugin/class_directory.h"
#include "host/plugin/elf_image_check.h"
#include "host/ref/animatable.h"
#include "host/ref/reference_target.h"
#include "host/res/module_image.h"

namespace host {
namespace {

using HostModuleImageFn = HINSTANCE (*)();

template <class Fn>
void Resolve(void* handle, const char* name, Fn& fn, std::string& missing) {
    void* symbol = dlsym(handle, name);
    if (!symbol) {
        missing += missing.empty() ? name : std::string(", ") + name;
        return;
    }
    fn = reinterpret_cast<Fn>(symbol);
}

// 2016 for "Lintra4_2016.dlt"; 2017 when the name ends in no year.
int YearOfFileName(const std::filesystem::path& path) {
    const std::wstring stem = host::PathText(path.stem());
    const std::size_t bar = stem.rfind(L'_');
    if (bar == std::wstring::npos || stem.size() - bar != 5) return 2017;
    int year = 0;
    for (std::size_t k = bar + 1; k < stem.size(); ++k) {
        if (!std::iswdigit(stem[k])) return 2017;
        year = year * 10 + (stem[k] - L'0');
    }
    return year;
}

// The loaded file that holds `address`, or null.
const void* FileBaseOf(const void* address) {
    Dl_info info{};
    return dladdr(address, &info) != 0 ? info.dli_fbase : nullptr;
}

// The class names of the live objects that run the module's code (their type information
// lies in the module, as their code does) and that its own statics do not hold: the
// module's global objects, and what they refer to, go with its static destructors.
std::vector<std::wstring> ObjectsOfModule(const void* moduleBase) {
    struct Collector : EnumAnimList {
        bool proc(Animatable* anim) override {
            live.push_back(anim);
            return true;
        }
        std::vector<Animatable*> live;
    } collector;
    Animatable::EnumerateAllAnimatables(collector);
    std::unordered_set<Animatable*> held;
    std::vector<Animatable*> pending;
    for (Animatable* anim : collector.live)
        if (FileBaseOf(anim) == moduleBase && held.insert(anim).second) pending.push_back(anim);
    while (!pending.empty()) {
        auto* maker = dynamic_cast<ReferenceMaker*>(pending.back());
        pending.pop_back();
        if (!maker) continue;
        for (int i = 0; i < maker->NumRefs(); ++i)
            if (Animatable* target = maker->GetReference(i); target && held.insert(target).second)
                pending.push_back(target);
    }
    std::vector<std::wstring> found;
    for (Animatable* anim : collector.live) {
        if (held.count(anim) != 0 || FileBaseOf(&typeid(*anim)) != moduleBase) continue;
        MSTR name;
        anim->GetClassName(name);
        found.emplace_back(name.data());
    }
    return found;
}

}  // namespace

std::wstring DefaultPluginFolder(int year) {
    return L"C:\\Program Files\\Autodesk\\3ds Max " + std::to_wstring(year) + L"\\plugins\\";
}

std::unique_ptr<PluginLibrary> PluginLibrary::Load(const std::filesystem::path& path,
                                                   std::string& error,
                                                   const PluginLoadOptions& options) {
    error.clear();
    std::string why;
    if (!CheckElfImage(path, why)) {
        error = "cannot load plug-in " + path.string() + ": " + why;
        return nullptr;
    }
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        error = "cannot load plug-in " + path.string() + ": " + (why ? why : "unknown error");
        return nullptr;
    }
    std::unique_ptr<PluginLibrary> lib(new PluginLibrary());
    lib->handle = handle;

    std::string missing;
    PluginExports& ex = lib->exports;
    Resolve(handle, "LibDescription", ex.LibDescription, missing);
    Resolve(handle, "LibNumberClasses", ex.LibNumberClasses, missing);
    Resolve(handle, "LibClassDesc", ex.LibClassDesc, missing);
    Resolve(handle, "LibVersion", ex.LibVersion, missing);
    Resolve(handle, "LibInitialize", ex.LibInitialize, missing);
    Resolve(handle, "CanAutoDefer", ex.CanAutoDefer, missing);
    Resolve(handle, "DllMain", ex.DllMain, missing);
    HostModuleImageFn imageFn = nullptr;
    Resolve(handle, "HostModuleImage", imageFn, missing);
    if (!missing.empty()) {
        error = "plug-in " + path.string() + " lacks the export(s) " + missing;
        lib->loaded = true;  // so Unload closes the module
        return nullptr;      // lib's destructor closes the module
    }

    lib->instance = imageFn();
    if (!lib->instance) {
        error = "plug-in " + path.string() + " has no module image";
        lib->loaded = true;
        return nullptr;
    }
    PluginLoadOptions named = options;
    if (named.windowsFileName.empty())
        named.windowsFileName =
            DefaultPluginFolder(YearOfFileName(path)) + host::PathText(path.filename());
    if (!lib->RunLoadSequence(named, error)) return nullptr;
    return lib;
}

std::unique_ptr<PluginLibrary> PluginLibrary::LoadInProcess(const PluginExports& exports,
                                                            HINSTANCE instance, std::string& error,
                                                            const PluginLoadOptions& options) {
    error.clear();
    std::string missing;
    auto need = [&missing](const void* fn, const char* name) {
        if (!fn) missing += missing.empty() ? name : std::string(", ") + name;
    };
    need(reinterpret_cast<const void*>(exports.LibDescription), "LibDescription");
    need(reinterpret_cast<const void*>(exports.LibNumberClasses), "LibNumberClasses");
    need(reinterpret_cast<const void*>(exports.LibClassDesc), "LibClassDesc");
    need(reinterpret_cast<const void*>(exports.LibVersion), "LibVersion");
    need(reinterpret_cast<const void*>(exports.LibInitialize), "LibInitialize");
    need(reinterpret_cast<const void*>(exports.CanAutoDefer), "CanAutoDefer");
    need(reinterpret_cast<const void*>(exports.DllMain), "DllMain");
    if (!missing.empty()) {
        error = "in-process plug-in lacks the export(s) " + missing;
        return nullptr;
    }
    std::unique_ptr<PluginLibrary> lib(new PluginLibrary());
    lib->exports = exports;
    lib->instance = instance;
    if (!lib->RunLoadSequence(options, error)) return nullptr;
    return lib;
}

namespace {

// The host learns of a plug-in's action tables from its class descriptors; a table that
// is registered already (the plug-in did it itself) stays as it is.
void RegisterActionTablesOf(ClassDesc* cd) {
    if (!cd) return;
    IActionManager* actions = GetCOREInterface()->GetActionManager();
    for (int i = 0; i < cd->NumActionTables(); ++i) {
        ActionTable* table = cd->GetActionTable(i);
        if (table && actions->FindTable(table->GetId()) == nullptr)
            actions->RegisterActionTable(table);
    }
}

}  // namespace

bool PluginLibrary::RunLoadSequence(const PluginLoadOptions& options, std::string& error) {
    loaded = true;  // from here on, a failure unloads through the destructor
    try {
        if (instance && !options.windowsFileName.empty())
            instance->SetFileName(options.windowsFileName);
        exports.DllMain(instance, DLL_PROCESS_ATTACH, nullptr);
        autoDeferResult = exports.CanAutoDefer();
        initializeResult = exports.LibInitialize();
        if (options.registerClasses) {
            const int n = exports.LibNumberClasses();
            for (int i = 0; i < n; ++i) {
                ClassDesc* cd = exports.LibClassDesc(i);
                ClassDirectory::Instance().Add(cd, this);
                RegisterActionTablesOf(cd);
            }
            classesRegistered = true;
        }
        return true;
    } catch (const std::exception& e) {
        error = std::string("plug-in load sequence failed: ") + e.what();
    } catch (...) {
        error = "plug-in load sequence failed: unknown exception";
    }
    return false;
}

PluginLibrary::~PluginLibrary() {
    Unload();
}

void PluginLibrary::Unload() {
    if (!loaded) return;
    leftAlive.clear();
    if (handle) {
        const void* base = FileBaseOf(reinterpret_cast<const void*>(exports.LibDescription));
        if (base) leftAlive = ObjectsOfModule(base);
    }
    // Objects left alive may still be called, and their workers still run in its code: the
    // library stays as it is.
    if (!leftAlive.empty()) return;
    loaded = false;
    if (classesRegistered) ClassDirectory::Instance().RemoveOwner(this);
    classesRegistered = false;
    if (exports.DllMain && instance) {
        try {
            exports.DllMain(instance, DLL_PROCESS_DETACH, nullptr);
        } catch (...) {
            // The entry point answers the host; nothing may escape it.
        }
    }
    // The host keeps the tables a library registered; they go while its code is mapped.
    ReleaseModuleActions(instance);
    if (handle) {
        dlclose(handle);
        handle = nullptr;
    }
    exports = {};
    instance = nullptr;
}

std::string PluginLibrary::LeftAliveText() const {
    if (leftAlive.empty()) return {};
    std::vector<std::pair<std::wstring, std::size_t>> counts;  // in the order first met
    for (const std::wstring& name : leftAlive) {
        auto it = std::find_if(counts.begin(), counts.end(),
                               [&](const auto& c) { return c.first == name; });
        if (it == counts.end())
            counts.emplace_back(name, 1);
        else
            ++it->second;
    }
    std::string text = std::to_string(leftAlive.size()) +
                       (leftAlive.size() == 1 ? " object" : " objects") +
                       " of the plug-in alive at its unload:";
    for (std::size_t i = 0; i < counts.size(); ++i)
        text += (i ? ", " : " ") + host::ToUtf8(counts[i].first) + " (" +
                std::to_string(counts[i].second) + ")";
    return text;
}

std::wstring PluginLibrary::Description() const {
    const wchar_t* text = loaded && exports.LibDescription ? exports.LibDescription() : nullptr;
    return text ? text : L"";
}

ULONG PluginLibrary::Version() const {
    return loaded && exports.LibVersion ? exports.LibVersion() : 0;
}

int PluginLibrary::NumberClasses() const {
    return loaded && exports.LibNumberClasses ? exports.LibNumberClasses() : 0;
}

ClassDesc* PluginLibrary::ClassDescAt(int i) const {
    return loaded && exports.LibClassDesc ? exports.LibClassDesc(i) : nullptr;
}

}  // namespace host
