#pragma once
// The host's custom control classes, registered as classes of the stand-in itself so a
// dialog template of any module can name them:
//   "SpinnerControl", "ColorSwatch", "CustButton", "CustEdit", "RollupWindow".
// Loading the host registers them; the call is idempotent for code that runs earlier.

namespace host {

void RegisterCustomControls();

}  // namespace host
