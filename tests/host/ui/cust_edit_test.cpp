#include "host/ui/cust_edit.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/host/ui/ui_test_support.h"

namespace {

class CustEditTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window = Make(L"CustEdit", 1122);
        edit = GetICustEdit(window);
        ASSERT_NE(edit, nullptr);
    }

    HWND window = nullptr;
    ICustEdit* edit = nullptr;
};

TEST_F(CustEditTest, EnterTellsTheParent) {
    ASSERT_TRUE(host::TypeCustEditText(window, L"Lines"));
    const std::vector<Notice> expected = {{WM_CUSTEDIT_ENTER, 1122, 0, window}};
    EXPECT_EQ(Notices(), expected);
    wchar_t text[16] = {};
    edit->GetText(text, 16);
    EXPECT_EQ(std::wstring(text), L"Lines");
}

TEST_F(CustEditTest, TypingWithoutEnterAndSettingTextStayQuiet) {
    ASSERT_TRUE(host::TypeCustEditText(window, L"a", false));
    edit->SetText(L"b");
    EXPECT_TRUE(Notices().empty());
}

TEST_F(CustEditTest, GetTextReadsAtMost255Characters) {
    edit->SetText(std::wstring(300, L'x').c_str());
    wchar_t text[400];
    std::fill(std::begin(text), std::end(text), L'#');
    edit->GetText(text, 400);
    EXPECT_EQ(std::wstring(text).size(), 255u);
    edit->GetText(text, 3);
    EXPECT_EQ(std::wstring(text), L"xx");
}

TEST_F(CustEditTest, NumbersParseInTheCLocale) {
    struct Case {
        const wchar_t* text;
        BOOL valid;
        int value;
    };
    for (const Case& c : {Case{L" 42 ", TRUE, 42}, Case{L"-7", TRUE, -7}, Case{L"4x", FALSE, 0},
                          Case{L"", FALSE, 0}}) {
        SCOPED_TRACE(testing::Message() << c.value);
        edit->SetText(c.text);
        BOOL valid = -1;
        EXPECT_EQ(edit->GetInt(&valid), c.value);
        EXPECT_EQ(valid, c.valid);
    }
    edit->SetText(L"2.5");
    EXPECT_FLOAT_EQ(edit->GetFloat(), 2.5f);
}

TEST_F(CustEditTest, DisabledEditIgnoresTyping) {
    edit->Disable();
    EXPECT_FALSE(host::TypeCustEditText(window, L"x"));
    EXPECT_TRUE(Notices().empty());
}

}  // namespace
