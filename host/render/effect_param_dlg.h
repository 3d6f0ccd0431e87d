#pragma once
// The render effects dialog's handle on the rollouts of the effect it shows. The dialog
// keeps it while the effect is shown, points it at another effect of the same class with
// SetThing, and deletes it through DeleteThis.

#include "host/base/max_types.h"

class ReferenceTarget;

class EffectParamDlg {
public:
    EffectParamDlg() = default;
    EffectParamDlg(const EffectParamDlg&) = delete;
    EffectParamDlg& operator=(const EffectParamDlg&) = delete;
    virtual ~EffectParamDlg() = default;

    virtual Class_ID ClassID() = 0;
    virtual void SetThing(ReferenceTarget* m) = 0;
    virtual ReferenceTarget* GetThing() = 0;
    virtual void SetTime(TimeValue t) = 0;
    virtual void DeleteThis() = 0;
};
