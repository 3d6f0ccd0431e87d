#pragma once
// The line merge helper's two modal dialogs: the merge options that automatic merging
// follows, and the question, for each arriving line effect, of how it is merged.

#include <iparamm2.h>
#include <windows.h>

class Lnt4HelperLineMerge;
struct LineMergeDialogRequest;

// The helper's rollout: how it merges (by dialog or automatically) and the button of the
// merge options. One procedure serves every helper the command panel shows.
class Lnt4HelperLineMergeBasicDlgProc : public ParamMap2UserDlgProc {
public:
    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override;
    void DeleteThis() override {}
    void SetThing(ReferenceTarget* m) override;
    // Shows "auto" in the radios and enables the options button with it.
    void UpdateLineMergeRollout();
    HWND Window() const { return window; }
    // The rollout went with the end of editing; the next one opens anew.
    void RolloutClosed() { window = nullptr; }
    // A destroyed helper is no longer shown.
    void Forget(Lnt4HelperLineMerge* gone) {
        if (helper == gone) helper = nullptr;
    }

private:
    Lnt4HelperLineMerge* helper = nullptr;
    HWND window = nullptr;
};

// The module's one rollout procedure.
Lnt4HelperLineMergeBasicDlgProc& GetLineMergeRolloutProc();

// Dialog 9151 on the helper's parameters. OK sets what changed inside one undo step
// "Param Change" (none when nothing changed) and answers 0; cancel answers -1.
int RunMergeOptionsDialog(Lnt4HelperLineMerge* helper, HWND owner);

// Dialog 9150 for the request's arriving effect, owned by the host's main window. True
// when it ended through OK, the request's choice then holding the answer.
bool RunLineMergeDialog(LineMergeDialogRequest& request);
