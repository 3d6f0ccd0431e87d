#pragma once
// The host's handle on an external file, as external references and containers give it.

#include <string>

#include "host/base/str_class.h"

// A file an external reference or container comes from.
struct XRefFileRecord {
    std::wstring fileName;  // empty when there is none
    std::wstring assetId;   // the host's asset id, as text
};

namespace MaxSDK::AssetManagement {
// The host's handle on an external file: its name and its asset id.
class AssetUser {
public:
    AssetUser() = default;
    explicit AssetUser(const XRefFileRecord& f)
        : fileName(f.fileName.c_str()), assetId(f.assetId.c_str()) {}
    const MSTR& GetFileName() const { return fileName; }
    MSTR GetIdAsString() const { return assetId; }

private:
    MSTR fileName;
    MSTR assetId;
};
}  // namespace MaxSDK::AssetManagement
