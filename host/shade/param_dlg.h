#pragma once
// The material editor's dialog of one material, map or coordinates generator. The
// editor keeps it while the object is shown, points it at another object of the same
// class with SetThing, and deletes it through DeleteThis.

#include "host/base/max_types.h"
#include "host/base/win_types.h"

class ReferenceTarget;

class ParamDlg {
public:
    ParamDlg() = default;
    ParamDlg(const ParamDlg&) = delete;
    ParamDlg& operator=(const ParamDlg&) = delete;
    virtual ~ParamDlg() = default;

    virtual Class_ID ClassID() = 0;
    virtual void SetThing(ReferenceTarget* m) = 0;
    virtual ReferenceTarget* GetThing() = 0;
    virtual void SetTime(TimeValue t) = 0;
    // Shows the values of the current thing again.
    virtual void ReloadDialog() = 0;
    virtual void DeleteThis() = 0;
    virtual void ActivateDlg(BOOL onOff) = 0;
    // The sub-map or sub-material whose control is that window; -1 for none.
    virtual int FindSubTexFromHWND(HWND /*hwnd*/) { return -1; }
    virtual int FindSubMtlFromHWND(HWND /*hwnd*/) { return -1; }
    virtual INT_PTR Execute(int /*cmd*/, ULONG_PTR /*arg1*/ = 0, ULONG_PTR /*arg2*/ = 0,
                            ULONG_PTR /*arg3*/ = 0) {
        return 0;
    }
};
