#include "host/base/strings.h"

#include <gtest/gtest.h>

#include <climits>

#include "host/base/system.h"

namespace {

TEST(CodePage, RoundTripsEveryCharacterAndRefusesUnpairedSurrogates) {
    const std::wstring text = L"Soft \u7DDA\u753B \U0001F600";
    std::string narrow;
    ASSERT_TRUE(host::WideToAnsi(text, narrow));
    EXPECT_EQ(narrow, "Soft \xE7\xB7\x9A\xE7\x94\xBB \xF0\x9F\x98\x80");
    std::wstring back;
    ASSERT_TRUE(host::AnsiToWide(narrow, back));
    EXPECT_EQ(back, text);

    // A surrogate pair (text that came from UTF-16) is one character.
    ASSERT_TRUE(host::WideToAnsi(L"\xD83D\xDE00", narrow));
    EXPECT_EQ(narrow, "\xF0\x9F\x98\x80");

    for (const wchar_t* bad : {L"a\xD800"
                               L"b",
                               L"\xDC00", L"x\xD83D"}) {
        std::string out = "old";
        EXPECT_FALSE(host::WideToAnsi(bad, out));
        EXPECT_TRUE(out.empty());
    }
    for (const char* bad : {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "a\xFF"}) {
        SCOPED_TRACE(bad);
        std::wstring out = L"old";
        EXPECT_FALSE(host::AnsiToWide(bad, out));
        EXPECT_TRUE(out.empty());
    }
    // The lenient forms substitute instead.
    EXPECT_EQ(host::ToUtf8(L"a\xD800"), "a\xEF\xBF\xBD");
    EXPECT_EQ(host::FromUtf8("a\xFF"), L"a\uFFFD");
}

// File names travel as host text and come back byte for byte, UTF-8 or not; UTF-8 reads as
// its characters.
TEST(FileNameText, RoundTripsEveryNameTheSystemTakes) {
    struct Case {
        const char* what;
        std::string bytes;
        std::wstring text;
    };
    const Case cases[] = {
        {"ASCII", "a/b.scene", L"a/b.scene"},
        {"accent", "\xC3\xA9.scene", L"\u00E9.scene"},
        {"CJK folder", "\xE6\x97\xA5\xE6\x9C\xAC/ms.scene", L"\u65E5\u672C/ms.scene"},
        {"Latin-1 byte", "caf\xE9", L"caf\xDCE9"},
        {"cut sequence", "\xE6\x97", L"\xDCE6\xDC97"},
        {"encoded surrogate", "\xED\xB2\x80", L"\xDCED\xDCB2\xDC80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(host::FileNameText(c.bytes), c.text);
        EXPECT_EQ(host::FileNameBytes(c.text), c.bytes);
    }
    // A surrogate that stands for no byte has no name to give back.
    EXPECT_EQ(host::FileNameBytes(L"\xD800x"), "\xEF\xBF\xBDx");
}

TEST(Utf16, CountsAndOrdersInCodeUnits) {
    EXPECT_EQ(host::Utf16Length(L""), 0u);
    EXPECT_EQ(host::Utf16Length(L"abc"), 3u);
    EXPECT_EQ(host::Utf16Length(L"a\U0001F600b"), 4u);
    EXPECT_EQ(host::Utf16Length(L"\u7DDA"), 1u);

    EXPECT_EQ(host::CompareUtf16(L"abc", L"abc"), 0);
    EXPECT_LT(host::CompareUtf16(L"ab", L"abc"), 0);
    EXPECT_GT(host::CompareUtf16(L"b", L"abc"), 0);
    // U+1F600 is D83D DE00 in UTF-16, so it sorts before U+FF08 although its code point
    // is larger.
    EXPECT_LT(host::CompareUtf16(L"\U0001F600", L"\uFF08"), 0);
    EXPECT_LT(host::CompareUtf16(L"\uD7FF", L"\U0001F600"), 0);
}

TEST(EqualsNoCase, IgnoresLetterCaseOnly) {
    EXPECT_TRUE(host::EqualsNoCase(L"General", L"GENERAL"));
    EXPECT_TRUE(host::EqualsNoCase(L"\u00C4rger", L"\u00E4RGER"));
    EXPECT_FALSE(host::EqualsNoCase(L"Gen", L"General"));
    EXPECT_FALSE(host::EqualsNoCase(L"Soft1", L"Soft2"));
    EXPECT_EQ(host::FoldCase(L"Lintra4.INI"), host::FoldCase(L"lintra4.ini"));
}

TEST(Win32Text, ConvertsCodePagesWithTheirSizesAndErrors) {
    const char* utf8 = "a\xE7\xB7\x9A\xF0\x9F\x98\x80";
    // Size first, then the text; -1 counts the terminator.
    ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0), 4);
    wchar_t wide[4];
    ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide, 4), 4);
    EXPECT_EQ(std::wstring(wide), L"a\u7DDA\U0001F600");
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, wide, 3, nullptr, 0, nullptr, nullptr), 8);

    SetLastError(0);
    wchar_t small[2];
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, utf8, -1, small, 2), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xFF", 2, wide, 4), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "a\xFF", 2, wide, 4), 2);  // lenient
    EXPECT_EQ(wide[1], L'\uFFFD');
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "a", 1, wide, 4), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "a", 0, wide, 4), 0);  // nothing to convert

    // The 8-bit code page takes the default character and says so; UTF-8 refuses one.
    const wchar_t lone[] = L"k\xD800v";
    char out[8];
    BOOL used = FALSE;
    ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, lone, 3, out, 8, nullptr, &used), 3);
    EXPECT_TRUE(used);
    EXPECT_EQ(std::string(out, 3), "k?v");
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, lone, 3, out, 8, nullptr, &used), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, 3, out, 8, nullptr, nullptr),
              0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, WC_ERR_INVALID_CHARS, lone, 3, out, 8, nullptr, nullptr),
              0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
}

TEST(Win32Text, CompareStringOrdinalOrdersInUtf16Units) {
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        BOOL ignoreCase;
        int expected;
    } cases[] = {
        {L"abc", L"abc", FALSE, CSTR_EQUAL},
        {L"ab", L"abc", FALSE, CSTR_LESS_THAN},
        {L"B", L"a", FALSE, CSTR_LESS_THAN},
        {L"B", L"a", TRUE, CSTR_GREATER_THAN},
        {L"Soft", L"SOFT", TRUE, CSTR_EQUAL},
        {L"_", L"a", FALSE, CSTR_LESS_THAN},
        {L"_", L"a", TRUE, CSTR_GREATER_THAN},  // compared as "_" and "A"
        // U+1F600 is D83D DE00 in UTF-16: before U+FF08 although its code point is larger.
        {L"\U0001F600", L"\uFF08", FALSE, CSTR_LESS_THAN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " / " << c.b);
        EXPECT_EQ(CompareStringOrdinal(c.a, -1, c.b, -1, c.ignoreCase), c.expected);
    }
    EXPECT_EQ(CompareStringOrdinal(L"abX", 2, L"abY", 2, FALSE), CSTR_EQUAL);
    EXPECT_EQ(CompareStringOrdinal(nullptr, -1, L"a", -1, FALSE), 0);
}

}  // namespace
