#pragma once
// The host's handle on an external file, as external references and containers give it.

#include <string>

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
    explicit AssetUser(const XRefFileRecord& f) : file(f) {}
    const std::wstring& GetFileName() const { return file.fileName; }
    std::wstring GetIdAsString() const { return file.assetId; }

private:
    XRefFileRecord file;
};
}  // namespace MaxSDK::AssetManagement
