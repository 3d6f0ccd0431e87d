#include "host/ref/hold.h"

#include <utility>

#include "host/notify/notify.h"
#include "host/ref/ref_message_suspend.h"

namespace {

void (*macroRecorderHook)(bool suspend) = nullptr;

}  // namespace

// Its record types are its own members: a type from an anonymous namespace in a field
// trips GCC's subobject-linkage warning when this file is part of a unity batch.
struct Hold::State {
    enum class Mode { Idle, Restoring, Redoing };
    struct Step {
        std::wstring label;
        std::vector<std::unique_ptr<RestoreObj>> records;  // in order of Put
    };

    int depth = 0;    // nested Begin count
    int suspend = 0;  // nested Suspend count
    int putCount = 0;
    Mode mode = Mode::Idle;
    std::vector<std::unique_ptr<RestoreObj>> open;  // records of the open hold
    std::vector<std::size_t> beginMarks;            // open.size() at each Begin
    std::vector<Step> undo;                         // oldest first
    std::vector<Step> redo;                         // oldest undone last
};

namespace {

using Mode = Hold::State::Mode;
using Step = Hold::State::Step;

// Sets the mode for the span of a restore or redo pass, also when a record throws.
class ModeScope {
public:
    ModeScope(Hold::State& s, Mode m) : state(s), saved(s.mode) { state.mode = m; }
    ~ModeScope() { state.mode = saved; }
    ModeScope(const ModeScope&) = delete;
    ModeScope& operator=(const ModeScope&) = delete;

private:
    Hold::State& state;
    Mode saved;
};

}  // namespace

// Never destroyed: records may point into plug-ins already unloaded at process exit.
Hold& theHold = *new Hold();

Hold::State& HoldState() {
    return *theHold.state;
}

Hold::Hold() : state(std::make_unique<State>()) {}

Hold::~Hold() = default;

void Hold::Begin() {
    state->beginMarks.push_back(state->open.size());
    ++state->depth;
}

void Hold::Accept(const MCHAR* label) {
    if (state->depth == 0) return;
    --state->depth;
    state->beginMarks.pop_back();
    if (state->depth > 0) return;  // the records stay with the enclosing Begin
    Step step{label != nullptr ? label : L"", std::move(state->open)};
    state->open.clear();
    for (auto& r : step.records)
        r->EndHold();
    std::vector<Step> dropped = std::move(state->redo);
    state->redo.clear();
    state->undo.push_back(std::move(step));
    dropped.clear();  // may delete targets only the redo list kept alive
}

void Hold::Cancel() {
    if (state->depth == 0) return;
    const std::size_t mark = state->beginMarks.back();
    state->beginMarks.pop_back();
    --state->depth;
    std::vector<std::unique_ptr<RestoreObj>> undone;
    for (std::size_t i = mark; i < state->open.size(); ++i)
        undone.push_back(std::move(state->open[i]));
    state->open.resize(mark);
    {
        ModeScope scope(*state, Mode::Restoring);
        for (auto it = undone.rbegin(); it != undone.rend(); ++it)
            (*it)->Restore(FALSE);
    }
    undone.clear();
}

bool Hold::Put(RestoreObj* rob) {
    std::unique_ptr<RestoreObj> owned(rob);
    if (owned == nullptr || !Holding()) return false;
    state->open.push_back(std::move(owned));
    ++state->putCount;
    return true;
}

int Hold::Holding() {
    return state->depth > 0 && state->suspend == 0 && state->mode == Mode::Idle ? TRUE : FALSE;
}

void Hold::Suspend() {
    ++state->suspend;
}

void Hold::Resume() {
    if (state->suspend > 0) --state->suspend;
}

int Hold::IsSuspended() const {
    return state->suspend > 0 ? TRUE : FALSE;
}

int Hold::GetGlobalPutCount() {
    return state->putCount;
}

int Hold::RestoreOrRedoing() {
    return state->mode != Mode::Idle ? TRUE : FALSE;
}

int Hold::Restoring() const {
    return state->mode == Mode::Restoring ? TRUE : FALSE;
}

int Hold::Redoing() const {
    return state->mode == Mode::Redoing ? TRUE : FALSE;
}

SuspendAll::SuspendAll(BOOL holdState, BOOL macroRecorder, BOOL, BOOL, BOOL, BOOL, BOOL refMsgs)
    : hold(holdState != FALSE),
      macro(macroRecorder != FALSE && macroRecorderHook != nullptr),
      messages(refMsgs != FALSE) {
    if (hold) theHold.Suspend();
    if (macro) macroRecorderHook(true);
    if (messages) DisableRefMsgs();
}

void SuspendAll::Resume() {
    if (hold) theHold.Resume();
    if (macro && macroRecorderHook != nullptr) macroRecorderHook(false);
    if (messages) EnableRefMsgs();
    hold = macro = messages = false;
}

namespace host {

bool Undo() {
    Hold::State& s = HoldState();
    if (s.depth > 0 || s.mode != Mode::Idle || s.undo.empty()) return false;
    Step step = std::move(s.undo.back());
    s.undo.pop_back();
    {
        ModeScope scope(s, Mode::Restoring);
        for (auto it = step.records.rbegin(); it != step.records.rend(); ++it)
            (*it)->Restore(TRUE);
    }
    s.redo.push_back(std::move(step));
    BroadcastNotification(NOTIFY_SCENE_UNDO);
    return true;
}

bool Redo() {
    Hold::State& s = HoldState();
    if (s.depth > 0 || s.mode != Mode::Idle || s.redo.empty()) return false;
    Step step = std::move(s.redo.back());
    s.redo.pop_back();
    {
        ModeScope scope(s, Mode::Redoing);
        for (auto& r : step.records)
            r->Redo();
    }
    s.undo.push_back(std::move(step));
    BroadcastNotification(NOTIFY_SCENE_REDO);
    return true;
}

std::vector<std::wstring> UndoStepLabels() {
    std::vector<std::wstring> out;
    for (const Step& st : HoldState().undo)
        out.push_back(st.label);
    return out;
}

std::vector<std::wstring> RedoStepLabels() {
    std::vector<std::wstring> out;
    for (const Step& st : HoldState().redo)
        out.push_back(st.label);
    return out;
}

void ClearUndo() {
    Hold::State& s = HoldState();
    // Move everything out first: deleting a record may delete targets whose destructors
    // touch the hold again.
    std::vector<Step> undo = std::move(s.undo);
    std::vector<Step> redo = std::move(s.redo);
    std::vector<std::unique_ptr<RestoreObj>> open = std::move(s.open);
    s.undo.clear();
    s.redo.clear();
    s.open.clear();
    s.beginMarks.clear();
    s.depth = 0;
    s.suspend = 0;
    open.clear();
    redo.clear();
    undo.clear();
}

void SetMacroRecorderSuspendHook(void (*hook)(bool suspend)) {
    macroRecorderHook = hook;
}

}  // namespace host
