#include "host/res/resource_loader.h"

#include <algorithm>
#include <cwchar>

#include "host/core/language.h"
#include "host/res/module_image.h"
#include "host/res/resource_table.h"

namespace host {

const DialogTemplate* FindDialogTemplate(HINSTANCE instance, WORD id) {
    if (instance == nullptr) return nullptr;
    return FindDialog(instance->Resources(), id, MaxSDK::Util::GetLanguageID());
}

const MenuTemplate* FindMenuTemplate(HINSTANCE instance, WORD id) {
    if (instance == nullptr) return nullptr;
    return FindMenu(instance->Resources(), id, MaxSDK::Util::GetLanguageID());
}

}  // namespace host

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax) {
    if (buffer == nullptr || bufferMax <= 0) return 0;
    buffer[0] = L'\0';
    if (instance == nullptr) return 0;
    const host::StringResource* found =
        host::FindString(instance->Resources(), id, MaxSDK::Util::GetLanguageID());
    if (found == nullptr) return 0;
    const std::size_t length = std::wcslen(found->text);
    const std::size_t copied = std::min<std::size_t>(length, std::size_t(bufferMax) - 1);
    std::copy_n(found->text, copied, buffer);
    buffer[copied] = L'\0';
    return int(copied);
}
