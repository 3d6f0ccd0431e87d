#include "host/os/registry.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "host/base/strings.h"

namespace host {

// An open key: which root and which path below it (folded case).
struct RegistryKey {
    std::uintptr_t root = 0;
    std::wstring path;
};

}  // namespace host

namespace {

struct Value {
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;
};

using KeyId = std::pair<std::uintptr_t, std::wstring>;  // root tag, folded path

struct Registry {
    std::mutex mutex;
    std::map<KeyId, std::map<std::wstring, Value>> keys;  // guarded; values by folded name
    std::map<host::RegistryKey*, std::unique_ptr<host::RegistryKey>> open;  // guarded
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

bool IsRootKey(HKEY key) {
    return key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE;
}

// Folds case and drops empty components, so "A\\b\" and "a\B" name the same key.
std::wstring NormalizePath(std::wstring_view path) {
    std::wstring out;
    std::size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && path[i] == L'\\')
            ++i;
        std::size_t start = i;
        while (i < path.size() && path[i] != L'\\')
            ++i;
        if (i == start) continue;
        if (!out.empty()) out += L'\\';
        out += host::FoldCase(path.substr(start, i - start));
    }
    return out;
}

std::wstring Join(const std::wstring& base, const std::wstring& sub) {
    if (base.empty()) return sub;
    if (sub.empty()) return base;
    return base + L'\\' + sub;
}

// The key a handle (plus a path below it) names; false for a handle that is not open.
// Caller holds the registry's lock.
bool Resolve(Registry& registry, HKEY key, std::wstring_view subKey, KeyId& id) {
    if (IsRootKey(key)) {
        id = {reinterpret_cast<std::uintptr_t>(key), NormalizePath(subKey)};
        return true;
    }
    auto it = registry.open.find(key);
    if (it == registry.open.end()) return false;
    id = {it->second->root, Join(it->second->path, NormalizePath(subKey))};
    return true;
}

std::map<std::wstring, Value>& CreateKey(Registry& registry, const KeyId& id) {
    // Parents exist whenever a child does, as in the real registry.
    std::wstring prefix;
    std::size_t i = 0;
    while (i < id.second.size()) {
        std::size_t stop = id.second.find(L'\\', i);
        if (stop == std::wstring::npos) stop = id.second.size();
        prefix = id.second.substr(0, stop);
        registry.keys[{id.first, prefix}];
        i = stop + 1;
    }
    return registry.keys[id];
}

}  // namespace

LSTATUS RegOpenKeyExW(HKEY root, LPCWSTR subKey, DWORD, REGSAM, PHKEY result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    KeyId id;
    if (!Resolve(registry, root, subKey ? subKey : L"", id)) return ERROR_INVALID_HANDLE;
    if (!id.second.empty() && !registry.keys.contains(id)) return ERROR_FILE_NOT_FOUND;
    auto key = std::make_unique<host::RegistryKey>(host::RegistryKey{id.first, id.second});
    *result = key.get();
    registry.open.emplace(key.get(), std::move(key));
    return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                         LPDWORD sizeBytes) {
    if (reserved || (data && !sizeBytes)) return ERROR_INVALID_PARAMETER;
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    KeyId id;
    if (!Resolve(registry, key, L"", id)) return ERROR_INVALID_HANDLE;
    auto k = registry.keys.find(id);
    if (k == registry.keys.end()) return ERROR_FILE_NOT_FOUND;
    auto v = k->second.find(host::FoldCase(name ? name : L""));
    if (v == k->second.end()) return ERROR_FILE_NOT_FOUND;
    const Value& value = v->second;
    const auto needed = static_cast<DWORD>(value.bytes.size());
    if (type) *type = value.type;
    if (!sizeBytes) return ERROR_SUCCESS;
    if (data) {
        if (*sizeBytes < needed) {
            *sizeBytes = needed;
            return ERROR_MORE_DATA;
        }
        if (needed > 0) std::memcpy(data, value.bytes.data(), needed);
    }
    *sizeBytes = needed;
    return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY key) {
    if (IsRootKey(key)) return ERROR_SUCCESS;
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    return registry.open.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

namespace host {

void SeedRegistryValue(HKEY root, std::wstring_view subKey, std::wstring_view name, DWORD type,
                       std::span<const BYTE> bytes) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    KeyId id;
    if (!Resolve(registry, root, subKey, id)) return;
    CreateKey(registry, id)[FoldCase(name)] = Value{type, {bytes.begin(), bytes.end()}};
}

void SeedRegistryString(HKEY root, std::wstring_view subKey, std::wstring_view name,
                        std::wstring_view text, bool terminated, DWORD type) {
    std::wstring data(text);
    if (terminated) data += L'\0';
    const auto* bytes = reinterpret_cast<const BYTE*>(data.data());
    SeedRegistryValue(root, subKey, name, type,
                      std::span<const BYTE>(bytes, data.size() * sizeof(wchar_t)));
}

void SeedRegistryDword(HKEY root, std::wstring_view subKey, std::wstring_view name, DWORD value) {
    BYTE bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    SeedRegistryValue(root, subKey, name, REG_DWORD, bytes);
}

void SeedRegistryKey(HKEY root, std::wstring_view subKey) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    KeyId id;
    if (Resolve(registry, root, subKey, id)) CreateKey(registry, id);
}

void ClearRegistry() {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.keys.clear();
}

int OpenRegistryKeyCount() {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    return static_cast<int>(registry.open.size());
}

}  // namespace host
