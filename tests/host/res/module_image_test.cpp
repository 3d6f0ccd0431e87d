#include "host/res/module_image.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "host/res/resource_loader.h"
#include "tests/host/res/test_modules.h"

namespace {

// Loaded while globals are built, as plug-in globals do before the entry point runs.
std::wstring LoadDuringStaticConstruction() {
    wchar_t buffer[64];
    LoadStringW(TestModuleImage(), 1, buffer, 64);
    return buffer;
}
const std::wstring loadedEarly = LoadDuringStaticConstruction();

// A module image of its own, so setting a file name does not leak into other tests.
class ModuleFileName : public testing::Test {
protected:
    static constexpr host::ResourceTable Empty{};
    host::ModuleImage image{Empty};
};

TEST_F(ModuleFileName, CopiesTheNameOrCutsItAsWin32Does) {
    image.SetFileName(L"C:\\Plugins\\Lintra4_2017.dlt");  // 27 characters
    struct Case {
        DWORD size;
        DWORD answer;
        const wchar_t* expected;
    };
    for (const Case& c :
         {Case{260, 27, L"C:\\Plugins\\Lintra4_2017.dlt"},
          Case{28, 27, L"C:\\Plugins\\Lintra4_2017.dlt"},
          Case{27, 27, L"C:\\Plugins\\Lintra4_2017.dl"}, Case{4, 4, L"C:\\"}, Case{1, 1, L""}}) {
        SCOPED_TRACE(c.size);
        std::wstring buffer(300, L'#');
        EXPECT_EQ(GetModuleFileNameW(&image, buffer.data(), c.size), c.answer);
        EXPECT_STREQ(buffer.c_str(), c.expected);
    }
}

TEST_F(ModuleFileName, NoNameOrModuleAnswersZero) {
    wchar_t buffer[8] = L"stale";
    EXPECT_EQ(GetModuleFileNameW(&image, buffer, 8), 0u);
    EXPECT_STREQ(buffer, L"");
    image.SetFileName(L"C:\\a.dlt");
    EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, 8), 0u);
    EXPECT_EQ(GetModuleFileNameW(&image, buffer, 0), 0u);
    EXPECT_EQ(GetModuleFileNameW(&image, nullptr, 8), 0u);
}

TEST_F(ModuleFileName, KeepsNonAsciiAndRefusesOverlongNames) {
    image.SetFileName(L"C:\\\u30D7\u30E9\u30B0\\\U0001F600.dlt");
    EXPECT_EQ(image.FileName(), L"C:\\\u30D7\u30E9\u30B0\\\U0001F600.dlt");
    const std::wstring longest(host::ModuleImage::MaxFileNameLength, L'x');
    image.SetFileName(longest);
    EXPECT_EQ(image.FileName(), longest);
    EXPECT_THROW(image.SetFileName(longest + L"x"), std::length_error);
    EXPECT_EQ(image.FileName(), longest);
}

TEST(ModuleImage, AccessorAnswersOneImageFromStaticConstruction) {
    // The image is constant-initialised, so it serves globals whatever the order in which
    // translation units are initialised, and the accessor always answers the same object.
    EXPECT_EQ(TestModuleImage(), TestModuleImage());
    EXPECT_NE(TestModuleImage(), OtherModuleImage());
    EXPECT_EQ(loadedEarly, L"Test Module");
}

}  // namespace
