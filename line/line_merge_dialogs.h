#pragma once
// The line merge helper's two modal dialogs: the merge options that automatic merging
// follows, and the question, for each arriving line effect, of how it is merged.

#include "host/base/win_types.h"

class Lnt4HelperLineMerge;
struct LineMergeDialogRequest;

// Dialog 9151 on the helper's parameters. OK sets what changed inside one undo step
// "Param Change" (none when nothing changed) and answers 0; cancel answers -1.
int RunMergeOptionsDialog(Lnt4HelperLineMerge* helper, HWND owner);

// Dialog 9150 for the request's arriving effect, owned by the host's main window. True
// when it ended through OK, the request's choice then holding the answer.
bool RunLineMergeDialog(LineMergeDialogRequest& request);
