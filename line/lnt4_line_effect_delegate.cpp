#include "line/lnt4_line_effect_delegate.h"

#include "frame/text_format.h"
#include "line/modeless_check_abort_callback.h"

namespace {

constexpr int ProgressTotal = 1000;

int ProgressDone(float progress) {
    return static_cast<int>(progress * ProgressTotal + 0.5f);
}

}  // namespace

void Lnt4LineEffectDelegate::SetText(const std::string& text) {
    if (callback) callback->SetTitle(Lnt4Text::FromUtf8(text).c_str());
}

void Lnt4LineEffectDelegate::SetThreadText(int threadIndex, const std::string& text) {
    if (callback) callback->SetThreadText(threadIndex, Lnt4Text::FromUtf8(text).c_str());
}

void Lnt4LineEffectDelegate::BeginPass(LinePass next) {
    pass = next;
    SetProgress(0.0f);
}

void Lnt4LineEffectDelegate::SetProgress(float progress) {
    if (callback)
        callback->Progress(ProgressDone(OverallLineProgress(pass, progress)), ProgressTotal);
}

void Lnt4LineEffectDelegate::SetThreadProgress(int threadIndex, float progress) {
    if (callback) callback->SetThreadProgress(threadIndex, ProgressDone(progress), ProgressTotal);
}

bool Lnt4LineEffectDelegate::IsAborted() {
    return callback && callback->Check() != FALSE;
}
