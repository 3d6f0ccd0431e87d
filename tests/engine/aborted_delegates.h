#pragma once
// Delegates whose every poll answers aborted, as a pass's polls do once the host stopped it;
// they ignore every text and progress.

#include <string>

#include "engine/line_effect_delegate.h"
#include "engine/thread_manager.h"

namespace Lnt4Lib {

class AbortedPoll final : public ThreadManagerDelegate {
public:
    void SetText(const std::string&) override {}
    void SetThreadText(int, const std::string&) override {}
    void SetProgress(float) override {}
    void SetThreadProgress(int, float) override {}
    bool IsAborted() override { return true; }
};

// Quiet as well: the passes make no texts for it.
class AbortedLineEffectDelegate final : public LineEffectDelegate {
public:
    bool IsQuiet() override { return true; }
    void SetText(const std::string&) override {}
    void SetThreadText(int, const std::string&) override {}
    void SetProgress(float) override {}
    void SetThreadProgress(int, float) override {}
    bool IsAborted() override { return true; }
};

}  // namespace Lnt4Lib
