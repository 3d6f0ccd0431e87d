#include "frame/text_format.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(FormatW, FollowsHostSemanticsInTheCLocale) {
    struct Case {
        std::wstring got;
        std::wstring expected;
    };
    const Case cases[] = {
        {Lnt4Text::FormatW(L"%f", 0.5), L"0.500000"},
        {Lnt4Text::FormatW(L"%G", 1e6), L"1E+06"},
        {Lnt4Text::FormatW(L"%f %f %f", 1.0, 0.25, -2.5), L"1.000000 0.250000 -2.500000"},
        {Lnt4Text::FormatW(L"%d", INT_MIN), L"-2147483648"},
        {Lnt4Text::FormatW(L"%u %u", 4294967295u, 7u), L"4294967295 7"},
        {Lnt4Text::FormatW(L"%04d", 7), L"0007"},
        {Lnt4Text::FormatW(L"%08x%08x", 0xABCu, 0x12345678u), L"00000abc12345678"},
        // In a wide format "%s" is a wide string, as the resource formats expect.
        {Lnt4Text::FormatW(L"%s ( %d / %d )", L"Frame", 3, 10), L"Frame ( 3 / 10 )"},
        {Lnt4Text::FormatW(L"%s#%d", L"\u7DDA\U0001F600", 2), L"\u7DDA\U0001F600#2"},
        {Lnt4Text::FormatW(L"%s%s", L"a", L""), L"a"},
        {Lnt4Text::FormatW(L"%ls|%S|%hs", L"w", "n", "\xE7\xB7\x9A"), L"w|n|\u7DDA"},
        {Lnt4Text::FormatW(L"%c%C", L'\u03A9', 'x'), L"\u03A9x"},
        {Lnt4Text::FormatW(L"[%-4s][%4s][%.2s]", L"ab", L"ab", L"abc"), L"[ab  ][  ab][ab]"},
        {Lnt4Text::FormatW(L"%5.1f|%-5d|%+d", 3.14159, 42, 5), L"  3.1|42   |+5"},
        {Lnt4Text::FormatW(L"%*d", 4, 9), L"   9"},
        {Lnt4Text::FormatW(L"100%%"), L"100%"},
        {Lnt4Text::FormatW(L"%s", static_cast<const wchar_t*>(nullptr)), L"(null)"},
        {Lnt4Text::FormatW(L"%lld %zu", -5000000000LL, std::size_t{12}), L"-5000000000 12"},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(row++);
        EXPECT_EQ(c.got, c.expected);
    }
}

TEST(Format, NarrowStringsAndWideArguments) {
    EXPECT_EQ(Lnt4Text::Format("%G", 1e6), "1E+06");
    EXPECT_EQ(Lnt4Text::Format("%s = %s", "key", "value"), "key = value");
    // Wide arguments reach 8-bit text as UTF-8, so nothing is lost.
    EXPECT_EQ(Lnt4Text::Format("%ls", L"\u7DDA\U0001F600"), "\xE7\xB7\x9A\xF0\x9F\x98\x80");
    EXPECT_EQ(Lnt4Text::Format("Thread %d", 3), "Thread 3");
    EXPECT_EQ(Lnt4Text::Format("%f", 0.5), "0.500000");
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
        EXPECT_EQ(Lnt4Text::ParseInt(c.text), c.expected);
    }
    struct UIntCase {
        const wchar_t* text;
        std::optional<unsigned> expected;
    };
    for (const UIntCase& c :
         {UIntCase{L" 4294967295 ", 4294967295u}, UIntCase{L"0", 0u},
          UIntCase{L"4294967296", std::nullopt}, UIntCase{L"-1", std::nullopt}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Lnt4Text::ParseUInt(c.text), c.expected);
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
        EXPECT_EQ(Lnt4Text::ParseFloat(c.text), c.expected);
    }
}

TEST(ScanNumbers, ReadSeveralValuesFromOneText) {
    std::wstring_view text = L"  1.000000 0.500000\t0.250000 ";
    EXPECT_EQ(Lnt4Text::ScanFloat(text), 1.0f);
    EXPECT_EQ(Lnt4Text::ScanFloat(text), 0.5f);
    EXPECT_EQ(Lnt4Text::ScanFloat(text), 0.25f);
    EXPECT_EQ(Lnt4Text::ScanFloat(text), std::nullopt);
    EXPECT_EQ(text, L" ");

    std::wstring_view pair = L"3000 42";
    EXPECT_EQ(Lnt4Text::ScanUInt(pair), 3000u);
    EXPECT_EQ(Lnt4Text::ScanUInt(pair), 42u);

    std::wstring_view bad = L" x";
    EXPECT_EQ(Lnt4Text::ScanInt(bad), std::nullopt);
    EXPECT_EQ(bad, L" x");  // nothing read, nothing consumed
}

TEST(TrimBlanks, DropsBlanksAtBothEnds) {
    EXPECT_EQ(Lnt4Text::TrimBlanks(L" \t key \r\n"), L"key");
    EXPECT_EQ(Lnt4Text::TrimBlanks(L"a b"), L"a b");
    EXPECT_EQ(Lnt4Text::TrimBlanks(L"   "), L"");
}

TEST(PluginText, ConvertsThroughTheCodePages) {
    EXPECT_EQ(Lnt4Text::ToUtf8(L"Soft \u7DDA\U0001F600"), "Soft \xE7\xB7\x9A\xF0\x9F\x98\x80");
    EXPECT_EQ(Lnt4Text::FromUtf8("Soft \xE7\xB7\x9A\xF0\x9F\x98\x80"), L"Soft \u7DDA\U0001F600");
    EXPECT_EQ(Lnt4Text::ToUtf8(L""), "");
    EXPECT_EQ(Lnt4Text::FromUtf8(""), L"");
    // Lenient: one replacement character per bad unit or byte.
    EXPECT_EQ(Lnt4Text::ToUtf8(L"a\xD800"), "a\xEF\xBF\xBD");
    EXPECT_EQ(Lnt4Text::FromUtf8("a\xFF\xFE"), L"a\uFFFD\uFFFD");

    // The strict form refuses what would not read back, and leaves nothing behind.
    std::string narrow = "old";
    EXPECT_FALSE(Lnt4Text::WideToAnsi(L"key=\xDC00", narrow));
    EXPECT_TRUE(narrow.empty());
    ASSERT_TRUE(Lnt4Text::WideToAnsi(L"key=\u7DDA", narrow));
    EXPECT_EQ(narrow, "key=\xE7\xB7\x9A");

    EXPECT_EQ(Lnt4Text::Utf16Length(L"a\U0001F600b"), 4u);
    EXPECT_EQ(Lnt4Text::Utf16Length(L"\u7DDA"), 1u);
}

}  // namespace
