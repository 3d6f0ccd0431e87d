#include "host/core/language.h"

#include <atomic>

namespace {
// Read while plug-ins load and from render threads.
std::atomic<LANGID> hostLanguage{1033};
}  // namespace

LANGID MaxSDK::Util::GetLanguageID() {
    return hostLanguage.load();
}

void host::SetHostLanguage(LANGID language) {
    hostLanguage.store(language);
}

std::wstring host::StatusText(StatusTitle title, std::wstring_view name) {
    const bool japanese = (MaxSDK::Util::GetLanguageID() & 0x3FF) == 0x11;
    const std::wstring named(name);
    switch (title) {
        case StatusTitle::PreparingObjects:
            return japanese ? L"オブジェクトを準備中" : L"Preparing objects";
        case StatusTitle::RenderingImage:
            return japanese ? L"イメージをレンダリング中" : L"Rendering image";
        case StatusTitle::Applying:
            if (japanese) return (named.empty() ? L"エフェクト" : named) + L" を適用中";
            return L"Applying " + (named.empty() ? std::wstring(L"an effect") : named);
        case StatusTitle::Reading:
            return japanese ? named + L" を読み込み中" : L"Reading " + named;
    }
    return named;
}
