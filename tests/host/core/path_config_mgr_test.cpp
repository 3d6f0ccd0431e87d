/*
 * Checks the host path manager: the root directory id reports the default folder, unknown ids give
 * an empty string, and a directory set by id reverts to the default after reset.
 */
#include "host/core/path_config_mgr.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PathConfigMgr, HostFolderIsSettableAndUnknownIdsAreEmpty) {
    IPathConfigMgr* paths = IPathConfigMgr::GetPathConfigMgr();
    ASSERT_NE(paths, nullptr);
    EXPECT_EQ(std::wstring(paths->GetDir(host::HostRootDirectoryId)),
              host::DefaultHostRootDirectory);
    EXPECT_EQ(std::wstring(paths->GetDir(999)), L"");
    host::SetHostDirectory(20, L"D:\\Apps\\Host");
    EXPECT_EQ(std::wstring(paths->GetDir(20)), L"D:\\Apps\\Host");
    host::ResetHostDirectories();
    EXPECT_EQ(std::wstring(paths->GetDir(20)), host::DefaultHostRootDirectory);
}

}  // namespace
