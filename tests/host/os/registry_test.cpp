#include "host/os/registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const wchar_t* InstallKey = L"SOFTWARE\\QUOLT\\Lintra for 3ds Max\\4.0.0";

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { host::ClearRegistry(); }
    void TearDown() override {
        host::ClearRegistry();
        EXPECT_EQ(host::OpenRegistryKeyCount(), openBefore);
    }
    int openBefore = host::OpenRegistryKeyCount();
};

TEST_F(RegistryTest, ReadsASeededStringInTwoSteps) {
    host::SeedRegistryString(HKEY_LOCAL_MACHINE, InstallKey, L"ManualDir", L"C:\\Manual\\");
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, InstallKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    ASSERT_NE(key, nullptr);
    DWORD type = 0;
    DWORD size = 0;
    ASSERT_EQ(RegQueryValueExW(key, L"ManualDir", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 11 * sizeof(wchar_t));  // ten characters and the terminator
    std::vector<wchar_t> text(size / sizeof(wchar_t));
    ASSERT_EQ(RegQueryValueExW(key, L"ManualDir", nullptr, &type,
                               reinterpret_cast<BYTE*>(text.data()), &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(text.data(), L"C:\\Manual\\");
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, KeysAndNamesIgnoreCase) {
    host::SeedRegistryString(HKEY_LOCAL_MACHINE, InstallKey, L"ToolsDir", L"T");
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"software\\quolt\\\\LINTRA FOR 3DS MAX\\4.0.0", 0,
                            KEY_READ, &key),
              ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(key, L"TOOLSDIR", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 2 * sizeof(wchar_t));
    RegCloseKey(key);

    // Parents exist, and a key opens relative to an open one.
    HKEY parent = nullptr, child = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\QUOLT", 0, KEY_READ, &parent),
              ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyExW(parent, L"Lintra for 3ds Max\\4.0.0", 0, KEY_READ, &child),
              ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExW(child, L"ToolsDir", nullptr, nullptr, nullptr, &size),
              ERROR_SUCCESS);
    RegCloseKey(child);
    RegCloseKey(parent);
}

TEST_F(RegistryTest, MissingKeysAndValuesAnswerNotFound) {
    HKEY key = reinterpret_cast<HKEY>(std::uintptr_t{1});
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, InstallKey, 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);

    host::SeedRegistryKey(HKEY_LOCAL_MACHINE, InstallKey);
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, InstallKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD size = 7;
    EXPECT_EQ(RegQueryValueExW(key, L"ManualDir", nullptr, nullptr, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);

    // The other root is another tree.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, InstallKey, 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, ValuesKeepTheirTypeAndBytes) {
    host::SeedRegistryDword(HKEY_LOCAL_MACHINE, InstallKey, L"HWShader", 0x01020304);
    host::SeedRegistryString(HKEY_LOCAL_MACHINE, InstallKey, L"SamplesDir", L"ab", false);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, InstallKey, 0, KEY_READ, &key), ERROR_SUCCESS);

    DWORD type = 0;
    BYTE bytes[16];
    DWORD size = sizeof bytes;
    ASSERT_EQ(RegQueryValueExW(key, L"HWShader", nullptr, &type, bytes, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    ASSERT_EQ(size, 4u);
    DWORD value;
    std::memcpy(&value, bytes, 4);
    EXPECT_EQ(value, 0x01020304u);

    // An unterminated string is handed back as stored: no terminator is added.
    wchar_t text[4] = {L'#', L'#', L'#', L'#'};
    size = sizeof text;
    ASSERT_EQ(
        RegQueryValueExW(key, L"SamplesDir", nullptr, &type, reinterpret_cast<BYTE*>(text), &size),
        ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 2 * sizeof(wchar_t));
    EXPECT_EQ(std::wstring(text, 4), L"ab##");
    RegCloseKey(key);
}

TEST_F(RegistryTest, SmallBufferAnswersMoreDataAndCopiesNothing) {
    host::SeedRegistryString(HKEY_LOCAL_MACHINE, InstallKey, L"ManualDir", L"C:\\Manual");
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, InstallKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    wchar_t text[4] = {L'#', L'#', L'#', L'#'};
    DWORD size = sizeof text;
    EXPECT_EQ(
        RegQueryValueExW(key, L"ManualDir", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size),
        ERROR_MORE_DATA);
    EXPECT_EQ(size, 10 * sizeof(wchar_t));
    EXPECT_EQ(std::wstring(text, 4), L"####");
    EXPECT_EQ(RegQueryValueExW(key, L"ManualDir", nullptr, nullptr, reinterpret_cast<BYTE*>(text),
                               nullptr),
              ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
}

TEST_F(RegistryTest, ClearEmptiesTheTree) {
    host::SeedRegistryString(HKEY_LOCAL_MACHINE, InstallKey, L"ManualDir", L"x");
    host::ClearRegistry();
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, InstallKey, 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
}

}  // namespace
