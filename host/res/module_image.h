#pragma once
// What a module handle (HINSTANCE, HMODULE) points to: the module's compiled resources and
// its Windows-form file name.
//
// Protocol between a plug-in module and the stand-in's loader:
//  - The resource compiler (lnt4_rescomp) writes, for each module, a source that defines the
//    module's ResourceTable and the accessor Lnt4ModuleImage(), with hidden visibility so
//    that every loaded module keeps its own image (the plug-in declares it among its
//    module's seams). The image is constant-initialised and
//    never destroyed, so global constructors and destructors may load resources through it
//    at any time, before the entry point and after it.
//  - The plug-in exports extern "C" HINSTANCE HostModuleImage(), which answers
//    Lnt4ModuleImage().
//  - After dlopen the loader calls HostModuleImage(), sets the module's file name on the
//    image (SetFileName), and passes the image to DllMain as the instance. The in-process
//    loader of the unit tests does the same with Lnt4ModuleImage() directly.

#include <array>
#include <cstddef>
#include <string_view>

#include "host/base/win_types.h"
#include "host/res/resource_table.h"

namespace host {

class ModuleImage {
public:
    // Windows-form paths of the stand-in stay well below this.
    static constexpr std::size_t MaxFileNameLength = 1023;

    explicit constexpr ModuleImage(const ResourceTable& resources) : resources(&resources) {}
    ModuleImage(const ModuleImage&) = delete;
    ModuleImage& operator=(const ModuleImage&) = delete;

    const ResourceTable& Resources() const { return *resources; }

    // Set by the loader, in Windows form ("C:\...\plugins\Lintra4_2017.dlt"). Throws
    // std::length_error above MaxFileNameLength characters.
    void SetFileName(std::wstring_view name);
    std::wstring_view FileName() const { return {fileName.data(), fileNameLength}; }

private:
    const ResourceTable* resources;
    // A fixed buffer rather than a string keeps the image trivially destructible.
    std::array<wchar_t, MaxFileNameLength + 1> fileName{};
    std::size_t fileNameLength = 0;
};

}  // namespace host

// The module's file name, cut to size - 1 characters and terminated. Answers the number of
// characters copied, or size when the name was cut, as Win32 does; 0 for a null module, a
// module without a file name, or size 0.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
