#include "host/core/language.h"

#include <gtest/gtest.h>

namespace {

TEST(HostLanguage, DefaultsToEnglishAndIsSettable) {
    EXPECT_EQ(MaxSDK::Util::GetLanguageID(), 1033);
    host::SetHostLanguage(1041);
    EXPECT_EQ(MaxSDK::Util::GetLanguageID(), 1041);
    host::SetHostLanguage(1033);
}

// The host's own progress titles are in its language, as the plug-in's texts are in theirs:
// a Japanese host does not show English steps around Japanese ones.
TEST(HostLanguage, StatusTitlesFollowTheLanguage) {
    using host::StatusTitle;
    struct Case {
        LANGID language;
        StatusTitle title;
        const wchar_t* name;
        const wchar_t* expected;
    };
    for (const Case& c : {
             Case{1033, StatusTitle::PreparingObjects, L"", L"Preparing objects"},
             Case{1033, StatusTitle::RenderingImage, L"", L"Rendering image"},
             Case{1033, StatusTitle::Applying, L"Lintra 4 Line", L"Applying Lintra 4 Line"},
             Case{1033, StatusTitle::Applying, L"", L"Applying an effect"},
             Case{1033, StatusTitle::Reading, L"a.obj", L"Reading a.obj"},
             Case{1041, StatusTitle::PreparingObjects, L"", L"オブジェクトを準備中"},
             Case{1041, StatusTitle::RenderingImage, L"", L"イメージをレンダリング中"},
             Case{1041, StatusTitle::Applying, L"Lintra 4 ライン", L"Lintra 4 ライン を適用中"},
             Case{1041, StatusTitle::Applying, L"", L"エフェクト を適用中"},
             Case{1041, StatusTitle::Reading, L"a.obj", L"a.obj を読み込み中"},
             Case{2065, StatusTitle::RenderingImage, L"", L"イメージをレンダリング中"},
             Case{1031, StatusTitle::RenderingImage, L"", L"Rendering image"},
         }) {
        SCOPED_TRACE(c.language);
        host::SetHostLanguage(c.language);
        EXPECT_EQ(host::StatusText(c.title, c.name), c.expected);
    }
    host::SetHostLanguage(1033);
}

}  // namespace
