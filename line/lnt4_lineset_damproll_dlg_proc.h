#pragma once
// The reduction rollout (dialog 9005, an empty panel) with one child, the shown half's
// reduction switches (dialog 9107); the panel takes the child's size.

#include <iparamm2.h>
#include <maxtypes.h>
#include <windows.h>

#include "engine/half.h"

class Lnt4Lineset;
class Lnt4LinesetDampDlgProc;
class LinesetRolloutOwner;

class Lnt4LinesetDamprollDlgProc : public ParamMap2UserDlgProc {
public:
    static constexpr int DialogId = 9005;
    static constexpr int TitleStringId = 11202;

    // `ip` is the render dialog the child is made for (null: the host's own).
    Lnt4LinesetDamprollDlgProc(Lnt4Lineset* lineset, LinesetRolloutOwner* owner, IRendParams* ip);
    // Destroys the child.
    ~Lnt4LinesetDamprollDlgProc() override;
    Lnt4LinesetDamprollDlgProc(const Lnt4LinesetDamprollDlgProc&) = delete;
    Lnt4LinesetDamprollDlgProc& operator=(const Lnt4LinesetDamprollDlgProc&) = delete;

    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override;
    void DeleteThis() override { delete this; }
    // Another line set: the panel shows its "dampRoll" block and the child follows it. Null
    // (the line set is going) leaves the panel without its child.
    void SetThing(ReferenceTarget* m) override;

    // The child shows the owner's half of the line set.
    void UpdateChild();

    Lnt4Lineset* GetLineset() const { return lineset; }
    // The owner's half; visible without an owner.
    Lnt4Lib::Half GetShownHalf() const;
    HWND Window() const { return dialog; }
    IParamMap2* GetChildMap() const { return childMap; }
    // The child's procedure, or null without the child.
    Lnt4LinesetDampDlgProc* GetDampDlgProc() const;

private:
    void DestroyChild();
    void FitToChild();

    Lnt4Lineset* lineset;
    LinesetRolloutOwner* owner;
    IRendParams* ip;
    HWND dialog = nullptr;
    IParamMap2* map = nullptr;
    IParamMap2* childMap = nullptr;
};

// The open reduction rollout of the line set, or null.
Lnt4LinesetDamprollDlgProc* FindLinesetDamprollDlgProc(Lnt4Lineset* lineset);
