#include "frame/folders.h"

#include <optional>
#include <vector>

#include <shlobj.h>
#include <windows.h>

#include "frame/module_entry.h"
#include "frame/stored_names.h"

namespace {

// One path per folder; an empty optional is "not built yet", an empty text "not
// available".
struct FolderPaths {
    std::optional<std::wstring> maker, user, configs, presets, plugin;
};
FolderPaths folders;

const wchar_t* OrNull(const std::wstring& path) {
    return path.empty() ? nullptr : path.c_str();
}

// Builds a folder below `parent` once; creation failure is ignored (an existing folder
// is fine, and later writes report their own failure).
const wchar_t* BuildFolder(std::optional<std::wstring>& slot, const wchar_t* parent,
                           const wchar_t* name) {
    if (!slot) {
        slot.emplace();
        if (parent != nullptr) {
            *slot = std::wstring(parent) + name;
            CreateDirectoryW(slot->c_str(), nullptr);
        }
    }
    return OrNull(*slot);
}

}  // namespace

const wchar_t* GetMakerDataDir() {
    if (!folders.maker) {
        wchar_t documents[MAX_PATH] = {};
        const HRESULT hr = SHGetFolderPathW(nullptr, CSIDL_COMMON_DOCUMENTS, nullptr,
                                            SHGFP_TYPE_CURRENT, documents);
        return BuildFolder(folders.maker, SUCCEEDED(hr) ? documents : nullptr, MakerFolderName);
    }
    return OrNull(*folders.maker);
}

const wchar_t* GetUserDataDir() {
    if (folders.user) return OrNull(*folders.user);
    return BuildFolder(folders.user, GetMakerDataDir(), ProductFolderName);
}

const wchar_t* GetConfigsDir() {
    if (folders.configs) return OrNull(*folders.configs);
    return BuildFolder(folders.configs, GetUserDataDir(), ConfigsFolderName);
}

const wchar_t* GetPresetsDir() {
    if (folders.presets) return OrNull(*folders.presets);
    return BuildFolder(folders.presets, GetUserDataDir(), PresetsFolderName);
}

const wchar_t* GetPluginDir() {
    if (!folders.plugin) {
        folders.plugin.emplace();
        wchar_t file[MAX_PATH + 1] = {};
        if (GetModuleFileNameW(ModuleInstanceHandle, file, MAX_PATH) > 0) {
            wchar_t drive[_MAX_DRIVE] = {};
            wchar_t dir[_MAX_DIR] = {};
            if (_wsplitpath_s(file, drive, _MAX_DRIVE, dir, _MAX_DIR, nullptr, 0, nullptr, 0) ==
                0) {
                *folders.plugin = std::wstring(drive) + dir;
            }
        }
    }
    return OrNull(*folders.plugin);
}

void FreeFolderPaths() {
    folders = FolderPaths{};
}

std::wstring ReadRegistryString(HKEY root, const wchar_t* subKey, const wchar_t* valueName) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS || key == nullptr) {
        return {};
    }
    std::wstring text;
    DWORD type = REG_NONE;
    DWORD sizeBytes = 0;
    if (RegQueryValueExW(key, valueName, nullptr, &type, nullptr, &sizeBytes) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        // One more character than the value holds, so the text always ends in a NUL
        // even when the stored value has none.
        std::vector<wchar_t> buffer((sizeBytes + sizeof(wchar_t) - 1) / sizeof(wchar_t) + 1, L'\0');
        DWORD readBytes = sizeBytes;
        DWORD readType = REG_NONE;
        if (RegQueryValueExW(key, valueName, nullptr, &readType,
                             reinterpret_cast<LPBYTE>(buffer.data()),
                             &readBytes) == ERROR_SUCCESS &&
            (readType == REG_SZ || readType == REG_EXPAND_SZ)) {
            buffer.back() = L'\0';
            text = buffer.data();
        }
    }
    RegCloseKey(key);
    return text;
}

std::wstring FindInstalledFile(const wchar_t* fileName) {
    if (fileName == nullptr || *fileName == 0) return {};
    const wchar_t* pluginDir = GetPluginDir();
    const std::wstring candidates[] = {
        ReadRegistryString(HKEY_LOCAL_MACHINE, InstallRegistryKey, ManualDirValue),
        ReadRegistryString(HKEY_LOCAL_MACHINE, InstallRegistryKey, ToolsDirValue),
        pluginDir != nullptr ? pluginDir : L"",
        FixedInstallFolder,
    };
    for (std::wstring folder : candidates) {
        // An empty folder would test the bare name against the current folder, where a
        // planted file could be opened or even started elevated.
        if (folder.empty()) continue;
        if (folder.back() != L'\\') folder += L'\\';
        const std::wstring path = folder + fileName;
        if (PathFileExistsW(path.c_str())) return path;
    }
    return {};
}
