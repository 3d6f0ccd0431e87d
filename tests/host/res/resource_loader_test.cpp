#include "host/res/resource_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/language.h"
#include "tests/host/res/test_modules.h"

namespace {

// Restores the host language a test changes.
class HostLanguageGuard {
public:
    HostLanguageGuard() : saved(MaxSDK::Util::GetLanguageID()) {}
    ~HostLanguageGuard() { host::SetHostLanguage(saved); }

private:
    LANGID saved;
};

std::wstring Load(HINSTANCE module, UINT id, int bufferMax = 256) {
    std::vector<wchar_t> buffer(std::size_t(bufferMax) + 1, L'#');
    const int count = LoadStringW(module, id, buffer.data(), bufferMax);
    const std::wstring text(buffer.data());
    EXPECT_EQ(std::size_t(count), text.size());
    return text;
}

TEST(LoadStringW, CutsToBufferMinusOneAndAnswersTheCount) {
    struct Case {
        int bufferMax;
        const wchar_t* expected;
    };
    for (const Case& c : {Case{256, L"Test Module"}, Case{12, L"Test Module"},
                          Case{11, L"Test Modul"}, Case{5, L"Test"}, Case{2, L"T"}, Case{1, L""}}) {
        SCOPED_TRACE(c.bufferMax);
        EXPECT_EQ(Load(TestModuleImage(), 1, c.bufferMax), c.expected);
    }
}

TEST(LoadStringW, MissingStringOrModuleAnswersZeroAndAnEmptyBuffer) {
    struct Case {
        HINSTANCE module;
        UINT id;
    };
    for (const Case& c :
         {Case{TestModuleImage(), 2}, Case{TestModuleImage(), 50200},
          Case{TestModuleImage(), 65536 + 1}, Case{nullptr, 1}, Case{TestModuleImage(), 103}}) {
        SCOPED_TRACE(c.id);
        wchar_t buffer[8] = L"stale";
        EXPECT_EQ(LoadStringW(c.module, c.id, buffer, 8), 0);
        EXPECT_EQ(buffer[0], L'\0');
    }
}

TEST(LoadStringW, NoBufferAnswersZero) {
    wchar_t buffer[4] = L"abc";
    EXPECT_EQ(LoadStringW(TestModuleImage(), 1, nullptr, 4), 0);
    EXPECT_EQ(LoadStringW(TestModuleImage(), 1, buffer, 0), 0);
    EXPECT_EQ(LoadStringW(TestModuleImage(), 1, buffer, -1), 0);
    EXPECT_STREQ(buffer, L"abc");
}

TEST(LoadStringW, KeepsEveryCharacter) {
    EXPECT_EQ(Load(TestModuleImage(), 100),
              L"Quote \" backslash \\ tab\t CR LF\r\njoined # not a comment");
    EXPECT_EQ(Load(TestModuleImage(), 101),
              L"Non-BMP \U0001F600 \U0001F600, full-width \uFF08Obj\uFF09");
    EXPECT_EQ(Load(TestModuleImage(), 102), L"\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8");
    EXPECT_EQ(Load(TestModuleImage(), 50100), L"Lintra 4 \u30DE\u30C6\u30EA\u30A2\u30EB");
}

TEST(LoadStringW, CutNeverSplitsANonBmpCharacter) {
    // "Non-BMP " is 8 characters; the emoji is one wchar_t.
    EXPECT_EQ(Load(TestModuleImage(), 101, 10), L"Non-BMP \U0001F600");
}

TEST(LoadStringW, EachModuleAnswersItsOwnStrings) {
    EXPECT_EQ(Load(TestModuleImage(), 1), L"Test Module");
    EXPECT_EQ(Load(OtherModuleImage(), 1), L"Other Module");
    EXPECT_EQ(Load(OtherModuleImage(), 10100), L"");
}

TEST(HostLanguage, PicksAmongTheVariantsOfOneId) {
    HostLanguageGuard guard;
    struct Case {
        LANGID language;
        UINT id;
        const wchar_t* expected;
    };
    const wchar_t* japanese200 = L"\u65E5\u672C\u8A9E 200";
    const wchar_t* japanese201 = L"\u65E5\u672C\u8A9E 201";
    for (const Case& c : {
             Case{0x0409, 200, L"English 200"},
             Case{0x0411, 200, japanese200},
             Case{0x0811, 200, japanese200},     // another Japanese sub-language
             Case{0x0407, 200, L"English 200"},  // no German: English
             Case{0x0409, 201, L"Neutral 201"},
             Case{0x0407, 201, L"Neutral 201"},  // no German: neutral before English
             Case{0x0411, 201, japanese201},
             Case{0x0411, 1, L"Test Module"},  // one variant serves every language
             Case{0x0411, 10100, L"Lintra 4 Material"},
         }) {
        SCOPED_TRACE(testing::Message() << c.language << " " << c.id);
        host::SetHostLanguage(c.language);
        EXPECT_EQ(Load(TestModuleImage(), c.id), c.expected);
    }
}

TEST(FindDialogTemplate, AnswersTheTemplateWithItsControlsInOrder) {
    const host::DialogTemplate* dialog = host::FindDialogTemplate(TestModuleImage(), 9147);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->id, 9147);
    EXPECT_EQ(dialog->language, 0x0409);
    EXPECT_EQ(dialog->style, 0x40000000u | 0x10000000u | 0x40u);
    EXPECT_EQ(dialog->exStyle, 0u);
    EXPECT_STREQ(dialog->fontName, L"MS UI Gothic");
    EXPECT_EQ(dialog->pointSize, 9);
    EXPECT_STREQ(dialog->title, L"");
    EXPECT_EQ(dialog->rect, (host::DialogRect{0, 0, 181, 93}));
    ASSERT_EQ(dialog->controls.size(), 3u);

    const host::DialogControl& group = dialog->controls[0];
    EXPECT_STREQ(group.className, L"Button");
    EXPECT_EQ(group.id, 1001);
    EXPECT_EQ(group.style, 0x50000007u);
    EXPECT_EQ(group.rect, (host::DialogRect{4, 2, 173, 30}));
    EXPECT_STREQ(group.text, L"Output Parameter");

    const host::DialogControl& progress = dialog->controls[1];
    EXPECT_STREQ(progress.className, L"msctls_progress32");
    EXPECT_EQ(progress.style, 0x50800000u);
    EXPECT_STREQ(progress.text, L"");

    const host::DialogControl& edit = dialog->controls[2];
    EXPECT_EQ(edit.id, -1);
    EXPECT_EQ(edit.style, 0x40000080u);
    EXPECT_EQ(edit.exStyle, 0x200u);
    EXPECT_EQ(edit.rect, (host::DialogRect{-3, 40, 50, 12}));
    EXPECT_STREQ(edit.text, L"a \"b\"");
}

TEST(FindDialogTemplate, MissingIdOrModuleAnswersNull) {
    EXPECT_EQ(host::FindDialogTemplate(TestModuleImage(), 9547), nullptr);
    EXPECT_EQ(host::FindDialogTemplate(OtherModuleImage(), 9147), nullptr);
    EXPECT_EQ(host::FindDialogTemplate(nullptr, 9147), nullptr);
}

TEST(FindDialogTemplate, HostLanguagePicksTheVariant) {
    HostLanguageGuard guard;
    host::SetHostLanguage(0x0409);
    const host::DialogTemplate* english = host::FindDialogTemplate(TestModuleImage(), 65534);
    ASSERT_NE(english, nullptr);
    EXPECT_STREQ(english->title, L"Select Materials");
    EXPECT_STREQ(english->fontName, L"Courier");
    EXPECT_EQ(english->pointSize, 10);
    EXPECT_EQ(english->style, 0x80C80180u);
    EXPECT_TRUE(english->controls.empty());

    host::SetHostLanguage(0x0411);
    const host::DialogTemplate* japanese = host::FindDialogTemplate(TestModuleImage(), 65534);
    ASSERT_NE(japanese, nullptr);
    EXPECT_EQ(japanese->language, 0x0411);
    EXPECT_STREQ(japanese->title, L"\u30DE\u30C6\u30EA\u30A2\u30EB\u306E\u9078\u629E");
    ASSERT_EQ(japanese->controls.size(), 1u);
    EXPECT_EQ(japanese->controls[0].id, 1);
}

TEST(FindMenuTemplate, AnswersTheItemTree) {
    const host::MenuTemplate* menu = host::FindMenuTemplate(TestModuleImage(), 9100);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->items.size(), 1u);
    const host::MenuItem& popup = menu->items[0];
    EXPECT_EQ(popup.kind, host::MenuItemKind::Popup);
    EXPECT_STREQ(popup.text, L"Point");
    const auto items = popup.Children();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].kind, host::MenuItemKind::Command);
    EXPECT_EQ(items[0].id, 60001u);
    EXPECT_STREQ(items[0].text, L"Corner");
    EXPECT_TRUE(items[0].checked);
    EXPECT_FALSE(items[0].grayed);
    EXPECT_EQ(items[1].kind, host::MenuItemKind::Separator);
    EXPECT_EQ(items[2].id, 60002u);
    EXPECT_TRUE(items[2].grayed);
    EXPECT_EQ(items[3].kind, host::MenuItemKind::Popup);
    ASSERT_EQ(items[3].Children().size(), 1u);
    EXPECT_EQ(items[3].Children()[0].id, 60003u);

    EXPECT_EQ(host::FindMenuTemplate(TestModuleImage(), 9500), nullptr);
    EXPECT_EQ(host::FindMenuTemplate(nullptr, 9100), nullptr);
}

}  // namespace
