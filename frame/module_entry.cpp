#include "frame/module_entry.h"

#include <exception>
#include <string>

#include <windows.h>

#include "frame/language.h"
#include "frame/menu.h"
#include "frame/module_seams.h"

HINSTANCE ModuleInstanceHandle = nullptr;

namespace {

void ReportFailure(const char* exportName, const char* reason) noexcept {
    try {
        OutputDebugStringA(
            (std::string("Lintra 4: ") + exportName + " failed: " + reason + "\n").c_str());
    } catch (...) {
        // Out of memory even for the message: the export's answer still tells the host.
    }
}

// Runs an export's work; any exception answers `failure` and is reported, since it must
// not reach the host.
template <typename Result, typename Work>
Result AnswerOrFail(const char* exportName, Result failure, Work&& work) noexcept {
    try {
        return work();
    } catch (const std::exception& e) {
        ReportFailure(exportName, e.what());
    } catch (...) {
        ReportFailure(exportName, "unknown exception");
    }
    return failure;
}

}  // namespace

BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) noexcept {
    return AnswerOrFail("DllMain", FALSE, [&]() -> BOOL {
        if (reason == DLL_PROCESS_ATTACH) {
            ModuleInstanceHandle = instance;
            DisableThreadLibraryCalls(instance);
        }
        return TRUE;
    });
}

const wchar_t* LibDescription() noexcept {
    return AnswerOrFail("LibDescription", static_cast<const wchar_t*>(nullptr),
                        [] { return GetString(LibDescriptionStringId); });
}

int LibNumberClasses() noexcept {
    return ClassListCount();
}

ClassDesc* LibClassDesc(int i) noexcept {
    return ClassListEntry(i);
}

ULONG LibVersion() noexcept {
    return Lnt4HostSdkVersion();
}

int LibInitialize() noexcept {
    return AnswerOrFail("LibInitialize", 0, [] {
        BuildMenu();
        return InitClassList();
    });
}

// The host must load and initialise the library at its own start-up.
ULONG CanAutoDefer() noexcept {
    return 0;
}

HINSTANCE HostModuleImage() noexcept {
    return AnswerOrFail("HostModuleImage", static_cast<HINSTANCE>(nullptr),
                        [] { return Lnt4ModuleImage(); });
}
