#include "lintra-host/shown_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using lintrahost::ShownText;

TEST(ShownText, QuotesWhatATerminalWouldActOnAndKeepsText) {
    struct Case {
        const char* what;
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"plain ASCII", "out/lines.eps", "out/lines.eps"},
        {"a Windows path's backslashes", "C:\\out\\x.eps", "C:\\out\\x.eps"},
        {"UTF-8 of every length", "caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80",
         "caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80"},
        {"ESC", "out/\x1B[31mred.ln4", "out/\\x1B[31mred.ln4"},
        {"newline and carriage return", "a\nb\r", "a\\x0Ab\\x0D"},
        {"tab and other C0 controls", "\t\x01\x1F", "\\x09\\x01\\x1F"},
        {"NUL", std::string("a\0b", 3), "a\\x00b"},
        {"DEL", "x\x7F", "x\\x7F"},
        {"a Latin-1 byte", "caf\xE9.eps", "caf\\xE9.eps"},
        {"a stray continuation byte", "\x80x", "\\x80x"},
        {"an overlong slash", "\xC0\xAF", "\\xC0\\xAF"},
        {"a surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
        {"a sequence cut short", "a\xE6\x97", "a\\xE6\\x97"},
        {"the highest code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {"U+0800, the lowest of three bytes", "\xE0\xA0\x80", "\xE0\xA0\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ShownText(c.text), c.shown);
    }
}

}  // namespace
