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
    struct Title {
        StatusTitle title;
        const wchar_t* name;
        const wchar_t* english;
        const wchar_t* japanese;
    };
    const Title titles[] = {
        {StatusTitle::PreparingObjects, L"", L"Preparing objects", L"オブジェクトを準備中"},
        {StatusTitle::RenderingImage, L"", L"Rendering image", L"イメージをレンダリング中"},
        {StatusTitle::Applying, L"Lintra 4 ライン", L"Applying Lintra 4 ライン",
         L"Lintra 4 ライン を適用中"},
        {StatusTitle::Applying, L"", L"Applying an effect", L"エフェクト を適用中"},
        {StatusTitle::Reading, L"a.obj", L"Reading a.obj", L"a.obj を読み込み中"},
    };
    // Any Japanese sublanguage reads Japanese; a language without texts of its own, English.
    struct Language {
        LANGID id;
        bool japanese;
    };
    for (const Language& language : {Language{1033, false}, Language{1041, true},
                                     Language{2065, true}, Language{1031, false}}) {
        host::SetHostLanguage(language.id);
        for (const Title& t : titles) {
            SCOPED_TRACE(testing::Message()
                         << "language " << language.id << ", title row " << &t - titles);
            EXPECT_EQ(host::StatusText(t.title, t.name),
                      language.japanese ? t.japanese : t.english);
        }
    }
    host::SetHostLanguage(1033);
}

}  // namespace
