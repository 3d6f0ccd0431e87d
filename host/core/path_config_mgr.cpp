#include "host/core/path_config_mgr.h"

#include <map>

namespace {

std::map<int, std::wstring> DefaultDirectories() {
    return {{host::HostRootDirectoryId, host::DefaultHostRootDirectory}};
}

std::map<int, std::wstring>& Directories() {
    static std::map<int, std::wstring> dirs = DefaultDirectories();
    return dirs;
}

}  // namespace

IPathConfigMgr* IPathConfigMgr::GetPathConfigMgr() {
    static IPathConfigMgr manager;
    return &manager;
}

const MCHAR* IPathConfigMgr::GetDir(int which) const {
    const auto& dirs = Directories();
    auto it = dirs.find(which);
    return it != dirs.end() ? it->second.c_str() : L"";
}

namespace host {

void SetHostDirectory(int which, const std::wstring& path) {
    Directories()[which] = path;
}

void ResetHostDirectories() {
    Directories() = DefaultDirectories();
}

}  // namespace host
