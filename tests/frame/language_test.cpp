#include "frame/language.h"
#include "tests/frame/language_reset.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "frame/ini_handler.h"
#include "frame/module_entry.h"
#include "host/core/language.h"
#include "tests/frame/settings_fixture.h"

namespace {

constexpr LANGID English = 1033;
constexpr LANGID Japanese = 1041;

TEST(LocalizedIds, MapByLanguage) {
    struct Case {
        int id;
        int english;
        int japanese;
    };
    for (const Case& c :
         {Case{10050, 10050, 50050}, Case{8800, 8800, 8800}, Case{19990, 19990, 59990},
          Case{13001, 13001, 53001}, Case{10000, 10000, 50000}, Case{9999, 9999, 9999}}) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(LocalizedStringIDIn(c.id, English), c.english);
        EXPECT_EQ(LocalizedStringIDIn(c.id, Japanese), c.japanese);
    }
    for (const Case& c : {Case{9142, 9142, 9542}, Case{9147, 9147, 9547}, Case{9005, 9005, 9005},
                          Case{9100, 9100, 9500}, Case{9099, 9099, 9099}}) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(LocalizedDialogIDIn(c.id, English), c.english);
        EXPECT_EQ(LocalizedDialogIDIn(c.id, Japanese), c.japanese);
    }
}

TEST(LocalizedIds, JapaneseIsPrimaryLanguage0x11) {
    EXPECT_TRUE(IsJapaneseLanguage(1041));
    EXPECT_TRUE(IsJapaneseLanguage(2065));
    EXPECT_TRUE(IsJapaneseLanguage(0x11));
    EXPECT_FALSE(IsJapaneseLanguage(1033));
    EXPECT_FALSE(IsJapaneseLanguage(0));
    EXPECT_FALSE(IsJapaneseLanguage(0x12));
}

class LanguageTest : public SettingsFixture {
protected:
    static void StoreSetting(const wchar_t* value) {
        LintraIni ini;
        ASSERT_EQ(ini.WriteString(L"General", L"Language", value), TRUE);
    }
};

TEST_F(LanguageTest, SettingSelectsTheLanguageElseTheHostDoes) {
    struct Case {
        const wchar_t* setting;  // null: no key
        LANGID host;
        LANGID language;
    };
    for (const Case& c : {Case{L"1041", English, 1041}, Case{L"1033", Japanese, 1033},
                          Case{L"0", Japanese, Japanese}, Case{nullptr, Japanese, Japanese},
                          Case{nullptr, English, English}, Case{L"2065", English, 2065},
                          Case{L"66577", English, 1041}}) {  // 66577 = 0x10411: low 16 bits
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.setting ? c.setting : L"<none>")));
        if (c.setting != nullptr) StoreSetting(c.setting);
        host::SetHostLanguage(c.host);
        ResetLanguageForTesting();
        EXPECT_EQ(GetLanguage(), c.language);
        const bool japanese = IsJapaneseLanguage(c.language);
        EXPECT_EQ(LocalizedStringID(10050), japanese ? 50050 : 10050);
        EXPECT_EQ(LocalizedDialogID(9142), japanese ? 9542 : 9142);
        EXPECT_EQ(LocalizedStringID(8800), 8800);
        EXPECT_EQ(LocalizedDialogID(9005), 9005);
        EXPECT_EQ(LocalizedDialogOrdinal(9142), japanese ? 9542 : 9142);
    }
}

TEST_F(LanguageTest, NewSettingIsReadAtOnceButUsedFromTheNextStart) {
    ASSERT_EQ(WriteLanguageSetting(Japanese), TRUE);
    EXPECT_EQ(GetLanguage(), Japanese);
    EXPECT_EQ(LocalizedDialogID(9142), 9542);
    const std::wstring japaneseText = GetString(10020) ? GetString(10020) : L"";

    ASSERT_EQ(WriteLanguageSetting(English), TRUE);
    EXPECT_EQ(ReadLanguageSetting(), English);
    EXPECT_EQ(GetLanguage(), Japanese);
    EXPECT_EQ(LocalizedDialogID(9142), 9542);
    EXPECT_EQ(LocalizedStringID(10020), 50020);
    ASSERT_NE(GetString(10020), nullptr);
    EXPECT_EQ(std::wstring(GetString(10020)), japaneseText);

    ResetLanguageForTesting();  // the next start
    EXPECT_EQ(GetLanguage(), English);
    EXPECT_EQ(LocalizedDialogID(9142), 9142);
}

TEST_F(LanguageTest, SettingIsStoredAsDecimalAndReadAsSixteenBits) {
    EXPECT_EQ(ReadLanguageSetting(), 0);
    ASSERT_EQ(WriteLanguageSetting(2065), TRUE);
    LintraIni ini;
    wchar_t buffer[IniTextBufferSize];
    ASSERT_EQ(ini.ReadString(L"General", L"Language", buffer, IniTextBufferSize), TRUE);
    EXPECT_EQ(std::wstring(buffer), L"2065");
    StoreSetting(L"131089");  // 0x20011
    EXPECT_EQ(ReadLanguageSetting(), 0x11);
}

TEST_F(LanguageTest, GetStringLoadsTheStringOfTheLanguage) {
    host::SetHostLanguage(English);
    ASSERT_NE(GetString(10020), nullptr);
    EXPECT_EQ(std::wstring(GetString(10020)), L"The file could not be saved.\r\n%s");
    EXPECT_EQ(GetString(65000), nullptr);

    ResetLanguageForTesting();
    host::SetHostLanguage(Japanese);
    ASSERT_NE(GetString(10020), nullptr);
    EXPECT_EQ(std::wstring(GetString(10020)),
              L"\u30d5\u30a1\u30a4\u30eb\u3092\u4fdd\u5b58\u3067\u304d\u307e\u305b\u3093\u3067"
              L"\u3057\u305f\u3002\r\n%s");
}

TEST_F(LanguageTest, GetStringAnswersNullBeforeTheModuleHandleIsSet) {
    const HINSTANCE kept = std::exchange(ModuleInstanceHandle, nullptr);
    EXPECT_EQ(GetString(10020), nullptr);
    ModuleInstanceHandle = kept;
}

}  // namespace
