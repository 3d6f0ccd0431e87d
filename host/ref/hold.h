#pragma once
// Undo: theHold collects restore records between Begin and Accept into one labelled step
// of the host's undo stack.

#include <memory>
#include <string>
#include <vector>

#include "host/base/max_types.h"
#include "host/base/win_types.h"

class BaseInterface;

// One undoable change. The hold owns it once put.
class RestoreObj {
public:
    RestoreObj() = default;
    RestoreObj(const RestoreObj&) = delete;
    RestoreObj& operator=(const RestoreObj&) = delete;
    virtual ~RestoreObj() = default;

    // isUndo is TRUE for an undo by the user, FALSE when a Cancel rolls the change back.
    virtual void Restore(int isUndo) = 0;
    virtual void Redo() = 0;
    virtual int Size() { return 1; }
    virtual std::wstring Description() { return L"---"; }
    // Called once when the step holding the record is accepted.
    virtual void EndHold() {}
    virtual BaseInterface* GetInterface(Interface_ID /*id*/) { return nullptr; }
    virtual INT_PTR Execute(int /*cmd*/, ULONG_PTR /*arg1*/ = 0, ULONG_PTR /*arg2*/ = 0,
                            ULONG_PTR /*arg3*/ = 0) {
        return -1;
    }
};

class Hold {
public:
    Hold();
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

    // Begin nests: only the outermost Accept makes a step.
    void Begin();
    // Ends the current Begin; the outermost one pushes one step with the label (an empty
    // step included), calls each record's EndHold and clears the redo list.
    void Accept(const MCHAR* label);
    // Ends the current Begin and rolls back (Restore(FALSE), newest first) and deletes the
    // records put since it.
    void Cancel();
    // Takes ownership. While not holding (no Begin, suspended, or restoring) the record is
    // deleted at once and the answer is false.
    bool Put(RestoreObj* rob);

    // TRUE between Begin and Accept/Cancel while not suspended and not restoring.
    int Holding();
    // Suspension nests (a counter); records put while suspended are deleted.
    void Suspend();
    void Resume();
    int IsSuspended() const;
    // Counts the records the hold has kept since the process started.
    int GetGlobalPutCount();
    // TRUE while an undo, a redo or a Cancel is running the records.
    int RestoreOrRedoing();
    int Restoring() const;
    int Redoing() const;

    struct State;

private:
    friend State& HoldState();
    std::unique_ptr<State> state;
};

// The host's one hold. It is never destroyed: records may belong to plug-ins that are
// already unloaded at process exit.
extern Hold& theHold;

// Suspends, for its lifetime, what its arguments name: undo recording, the macro recorder
// (when the core has hooked it) and reference messages. Every state defaults to not
// suspended, so a default-built one suspends nothing. The host here has no animate or
// set-key mode, auto backup or save-required mark: those arguments are taken and do nothing.
class SuspendAll {
public:
    explicit SuspendAll(BOOL holdState = FALSE, BOOL macroRecorder = FALSE,
                        BOOL animateMode = FALSE, BOOL setKeyMode = FALSE, BOOL autoBackup = FALSE,
                        BOOL saveRequired = FALSE, BOOL refMsgs = FALSE);
    ~SuspendAll() { Resume(); }
    SuspendAll(const SuspendAll&) = delete;
    SuspendAll& operator=(const SuspendAll&) = delete;
    // Ends the suspension early; later calls do nothing.
    void Resume();

private:
    bool hold = false;
    bool macro = false;
    bool messages = false;
};

namespace host {
// Undoes the newest step (Restore(TRUE), newest record first), then broadcasts
// NOTIFY_SCENE_UNDO. Answers false when there is nothing to undo or a hold is open.
bool Undo();
// Redoes the newest undone step (Redo, oldest record first), then broadcasts
// NOTIFY_SCENE_REDO. Answers false when there is nothing to redo or a hold is open.
bool Redo();
// Labels of the undo and redo lists, oldest first.
std::vector<std::wstring> UndoStepLabels();
std::vector<std::wstring> RedoStepLabels();
// Deletes every step and any open hold's records; the hold ends up closed and not suspended.
void ClearUndo();
// The core installs this to suspend (true) and resume (false) its macro recorder.
void SetMacroRecorderSuspendHook(void (*hook)(bool suspend));
}  // namespace host
