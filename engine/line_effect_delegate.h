#pragma once
// How the engine reports progress and status texts to the host and learns of an abort.
// The passes call it only on the thread that called the LineEffect operation.

#include <memory>
#include <string>

namespace Lnt4Lib {

class LineEffectDelegate {
public:
    virtual ~LineEffectDelegate() = default;
    // True: the passes produce no texts or progress at all. Asked once per pass.
    virtual bool IsQuiet() = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual void SetThreadText(int threadIndex, const std::string& text) = 0;
    virtual void SetProgress(float progress) = 0;  // 0 to 1
    virtual void SetThreadProgress(int threadIndex, float progress) = 0;
    virtual bool IsAborted() = 0;
};

// Quiet, never aborted, ignores every text.
class LineEffectDelegateDefault final : public LineEffectDelegate {
public:
    bool IsQuiet() override { return true; }
    void SetText(const std::string&) override {}
    void SetThreadText(int, const std::string&) override {}
    void SetProgress(float) override {}
    void SetThreadProgress(int, float) override {}
    bool IsAborted() override { return false; }
};

// The one process-wide default delegate, made on first use from any thread and kept until
// the module unloads.
std::weak_ptr<LineEffectDelegate> DefaultLineEffectDelegate();

}  // namespace Lnt4Lib
