#include "host/res/module_image.h"

#include <algorithm>
#include <stdexcept>

namespace host {

void ModuleImage::SetFileName(std::wstring_view name) {
    if (name.size() > MaxFileNameLength)
        throw std::length_error("module file name longer than 1023 characters");
    std::copy(name.begin(), name.end(), fileName.begin());
    fileName[name.size()] = L'\0';
    fileNameLength = name.size();
}

}  // namespace host

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
    if (buffer == nullptr || size == 0) return 0;
    buffer[0] = L'\0';
    if (module == nullptr) return 0;
    const std::wstring_view name = module->FileName();
    if (name.empty()) return 0;
    const std::size_t copied = std::min<std::size_t>(name.size(), size - 1);
    std::copy_n(name.begin(), copied, buffer);
    buffer[copied] = L'\0';
    return copied < name.size() ? size : DWORD(copied);
}
