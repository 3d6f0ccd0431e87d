#pragma once
// The command panel's state behind the core interface: its task mode and the object it
// edits (Interface::SetCommandPanelTaskMode, Interface7::SetCurEditObject). The panel holds
// the edited object by a reference, so a deleted object simply ends the edit.

namespace host {

// Ends the current edit (EndEditParams) and goes back to task mode 0.
void ResetCommandPanel();

}  // namespace host
