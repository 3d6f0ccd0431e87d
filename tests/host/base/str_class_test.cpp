// The host's text class: owns its characters, reads as const MCHAR*, and takes a null
// pointer as the empty string.

#include "host/base/str_class.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

namespace {

TEST(WStr, OwnsACopyOfTheTextItIsGiven) {
    std::wstring source = L"Lintra";
    MSTR s(source.c_str());
    source[0] = L'X';
    EXPECT_EQ(std::wcscmp(s.data(), L"Lintra"), 0);
    EXPECT_EQ(s.Length(), 6);
    EXPECT_FALSE(s.isNull());

    MSTR copy = s;
    s = L"other";
    EXPECT_TRUE(copy == L"Lintra");
    EXPECT_TRUE(s == L"other");
}

TEST(WStr, NullAndEmptyAreTheEmptyString) {
    const MCHAR* none = nullptr;
    for (const MSTR& s : {MSTR(), MSTR(none), MSTR(L"")}) {
        EXPECT_TRUE(s.isNull());
        EXPECT_EQ(s.Length(), 0);
        ASSERT_NE(s.data(), nullptr);
        EXPECT_EQ(s.data()[0], L'\0');
    }
    MSTR s = L"text";
    s = none;
    EXPECT_TRUE(s.isNull());
}

TEST(WStr, ReadsAsTheHostsCharacterPointerAndJoins) {
    MSTR name = L"Brush";
    name += L" Details";
    const MCHAR* text = name;
    EXPECT_EQ(std::wstring(text), L"Brush Details");
    EXPECT_EQ(std::wstring(name + L" 2"), L"Brush Details 2");
    EXPECT_TRUE(MSTR(L"a") < MSTR(L"b"));
    EXPECT_FALSE(MSTR(L"a") == MSTR(L"b"));
}

}  // namespace
