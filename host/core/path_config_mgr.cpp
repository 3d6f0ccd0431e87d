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

namespace host {

class PathConfigMgr final : public IPathConfigMgr {
public:
    const MCHAR* GetDir(int which) const override {
        const auto& dirs = Directories();
        auto it = dirs.find(which);
        return it != dirs.end() ? it->second.c_str() : L"";
    }
};

}  // namespace host

IPathConfigMgr* IPathConfigMgr::GetPathConfigMgr() {
    static host::PathConfigMgr manager;
    return &manager;
}

namespace host {

void SetHostDirectory(int which, const std::wstring& path) {
    Directories()[which] = path;
}

void ResetHostDirectories() {
    Directories() = DefaultDirectories();
}

}  // namespace host
