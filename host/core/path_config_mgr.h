#pragma once
// The host's path manager: the folders of the host installation, by directory id.

#include <string>

#include "host/base/win_types.h"

class IPathConfigMgr {
public:
    IPathConfigMgr(const IPathConfigMgr&) = delete;
    IPathConfigMgr& operator=(const IPathConfigMgr&) = delete;
    virtual ~IPathConfigMgr() = default;

    // The host's one manager (host::PathConfigMgr).
    static IPathConfigMgr* GetPathConfigMgr();
    // A Windows-form folder without a closing backslash; an empty text for an id the host
    // does not know. The text stays valid until that id is set again or the folders are
    // reset.
    virtual const MCHAR* GetDir(int which) const = 0;

protected:
    IPathConfigMgr() = default;
};

namespace host {

// The host installation folder; directory 20 answers it until a test sets another.
constexpr int HostRootDirectoryId = 20;
inline constexpr const wchar_t* DefaultHostRootDirectory = L"C:\\Program Files\\3ds Max";

void SetHostDirectory(int which, const std::wstring& path);
// Back to the defaults (ResetCore).
void ResetHostDirectories();

}  // namespace host
