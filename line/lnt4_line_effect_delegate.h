#pragma once
// Hands the engine's texts, progress and abort question to the progress window of one
// driver call. The engine calls it only on the thread that started the pass.

#include <string>

#include "engine/line_effect_delegate.h"
#include "line/line_effect_progress.h"

class ModelessCheckAbortCallback;

class Lnt4LineEffectDelegate : public Lnt4Lib::LineEffectDelegate {
public:
    // The callback is borrowed for the driver call; null makes every operation a no-op.
    explicit Lnt4LineEffectDelegate(ModelessCheckAbortCallback* callback) : callback(callback) {}

    // The passes' progress goes to the window as one figure for the whole effect; a pass
    // that is skipped (its result reused) still moves it to the next one's start.
    void BeginPass(LinePass next);

    bool IsQuiet() override { return false; }
    void SetText(const std::string& text) override;
    void SetThreadText(int threadIndex, const std::string& text) override;
    void SetProgress(float progress) override;
    void SetThreadProgress(int threadIndex, float progress) override;
    bool IsAborted() override;

private:
    ModelessCheckAbortCallback* callback;
    LinePass pass = LinePass::Detection;
};
