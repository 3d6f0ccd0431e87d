#include "host/base/strings.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(FormatW, FollowsHostSemanticsInTheCLocale) {
    struct Case {
        std::wstring got;
        std::wstring expected;
    };
    const Case cases[] = {
        {host::FormatW(L"%f", 0.5), L"0.500000"},
        {host::FormatW(L"%G", 1e6), L"1E+06"},
        {host::FormatW(L"%f %f %f", 1.0, 0.25, -2.5), L"1.000000 0.250000 -2.500000"},
        {host::FormatW(L"%d", INT_MIN), L"-2147483648"},
        {host::FormatW(L"%u %u", 4294967295u, 7u), L"4294967295 7"},
        {host::FormatW(L"%04d", 7), L"0007"},
        {host::FormatW(L"%08x%08x", 0xABCu, 0x12345678u), L"00000abc12345678"},
        // In a wide format "%s" is a wide string, as the resource formats expect.
        {host::FormatW(L"%s ( %d / %d )", L"Frame", 3, 10), L"Frame ( 3 / 10 )"},
        {host::FormatW(L"%s#%d", L"\u7DDA\U0001F600", 2), L"\u7DDA\U0001F600#2"},
        {host::FormatW(L"%s%s", L"a", L""), L"a"},
        {host::FormatW(L"%ls|%S|%hs", L"w", "n", "\xE7\xB7\x9A"), L"w|n|\u7DDA"},
        {host::FormatW(L"%c%C", L'\u03A9', 'x'), L"\u03A9x"},
        {host::FormatW(L"[%-4s][%4s][%.2s]", L"ab", L"ab", L"abc"), L"[ab  ][  ab][ab]"},
        {host::FormatW(L"%5.1f|%-5d|%+d", 3.14159, 42, 5), L"  3.1|42   |+5"},
        {host::FormatW(L"%*d", 4, 9), L"   9"},
        {host::FormatW(L"100%%"), L"100%"},
        {host::FormatW(L"%s", static_cast<const wchar_t*>(nullptr)), L"(null)"},
        {host::FormatW(L"%lld %zu", -5000000000LL, std::size_t{12}), L"-5000000000 12"},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(row++);
        EXPECT_EQ(c.got, c.expected);
    }
}

TEST(Format, NarrowStringsAndWideArguments) {
    EXPECT_EQ(host::Format("%G", 1e6), "1E+06");
    EXPECT_EQ(host::Format("%s = %s", "key", "value"), "key = value");
    // Wide arguments reach 8-bit text as UTF-8, so nothing is lost.
    EXPECT_EQ(host::Format("%ls", L"\u7DDA\U0001F600"), "\xE7\xB7\x9A\xF0\x9F\x98\x80");
    EXPECT_EQ(host::Format("Thread %d", 3), "Thread 3");
    EXPECT_EQ(host::Format("%f", 0.5), "0.500000");
}

TEST(ParseNumbers, ReadLikeScanfInTheCLocale) {
    struct IntCase {
        const wchar_t* text;
        std::optional<int> expected;
    };
    for (const IntCase& c :
         {IntCase{L"42", 42}, IntCase{L"  -7  ", -7}, IntCase{L"+3", 3}, IntCase{L"\t12abc", 12},
          IntCase{L"abc", std::nullopt}, IntCase{L"", std::nullopt}, IntCase{L"-", std::nullopt},
          IntCase{L"2147483647", INT_MAX}, IntCase{L"-2147483648", INT_MIN},
          IntCase{L"2147483648", std::nullopt}, IntCase{L"99999999999999999999", std::nullopt}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(host::ParseInt(c.text), c.expected);
    }
    struct UIntCase {
        const wchar_t* text;
        std::optional<unsigned> expected;
    };
    for (const UIntCase& c :
         {UIntCase{L" 4294967295 ", 4294967295u}, UIntCase{L"0", 0u},
          UIntCase{L"4294967296", std::nullopt}, UIntCase{L"-1", std::nullopt}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(host::ParseUInt(c.text), c.expected);
    }
    struct FloatCase {
        const wchar_t* text;
        std::optional<float> expected;
    };
    for (const FloatCase& c :
         {FloatCase{L" 0.500000 ", 0.5f}, FloatCase{L"1E+06", 1e6f}, FloatCase{L"-2.25x", -2.25f},
          FloatCase{L"3", 3.0f}, FloatCase{L"x1", std::nullopt}, FloatCase{L"", std::nullopt},
          FloatCase{L"1e40", std::nullopt}, FloatCase{L"0,5", 0.0f}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(host::ParseFloat(c.text), c.expected);
    }
}

TEST(ScanNumbers, ReadSeveralValuesFromOneText) {
    std::wstring_view text = L"  1.000000 0.500000\t0.250000 ";
    EXPECT_EQ(host::ScanFloat(text), 1.0f);
    EXPECT_EQ(host::ScanFloat(text), 0.5f);
    EXPECT_EQ(host::ScanFloat(text), 0.25f);
    EXPECT_EQ(host::ScanFloat(text), std::nullopt);
    EXPECT_EQ(text, L" ");

    std::wstring_view pair = L"3000 42";
    EXPECT_EQ(host::ScanUInt(pair), 3000u);
    EXPECT_EQ(host::ScanUInt(pair), 42u);

    std::wstring_view bad = L" x";
    EXPECT_EQ(host::ScanInt(bad), std::nullopt);
    EXPECT_EQ(bad, L" x");  // nothing read, nothing consumed
}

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

TEST(TrimBlanks, DropsBlanksAtBothEnds) {
    EXPECT_EQ(host::TrimBlanks(L" \t key \r\n"), L"key");
    EXPECT_EQ(host::TrimBlanks(L"a b"), L"a b");
    EXPECT_EQ(host::TrimBlanks(L"   "), L"");
}

}  // namespace
