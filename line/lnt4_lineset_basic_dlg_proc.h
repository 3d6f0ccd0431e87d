#pragma once
// The line set rollout (dialog 9104): the main block's controls and two tabs that choose the
// half shown, with two children for that half placed over their placeholders: the half's
// main brush in the brush form (dialog 9114) and the half's edge settings (dialog 9108).
// The children are kept and switched to other blocks as the half or the line set changes.

#include <iparamm2.h>
#include <maxtypes.h>
#include <windows.h>

#include "engine/half.h"
#include "line/lnt4_brush_dlg_proc.h"

class Lnt4Lineset;
class Lnt4LinesetEdgeDlgProc;
class LinesetRolloutOwner;

class Lnt4LinesetBasicDlgProc : public ParamMap2UserDlgProc, public LinesetBrushFormOwner {
public:
    static constexpr int DialogId = 9104;
    static constexpr int TitleStringId = 11201;
    static constexpr int TabId = 1030;
    static constexpr int BrushPlaceholderId = 1046;
    static constexpr int EdgePlaceholderId = 1047;
    static constexpr int VisibleTabStringId = 11108;
    static constexpr int HiddenTabStringId = 11109;

    // `ip` is the render dialog the children are made for (null: the host's own).
    Lnt4LinesetBasicDlgProc(Lnt4Lineset* lineset, LinesetRolloutOwner* owner, IRendParams* ip);
    // Destroys the children.
    ~Lnt4LinesetBasicDlgProc() override;
    Lnt4LinesetBasicDlgProc(const Lnt4LinesetBasicDlgProc&) = delete;
    Lnt4LinesetBasicDlgProc& operator=(const Lnt4LinesetBasicDlgProc&) = delete;

    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override;
    void DeleteThis() override { delete this; }
    // Another line set: the rollout shows its main block and both children follow it. Null
    // (the line set is going) leaves the rollout without children.
    void SetThing(ReferenceTarget* m) override;

    // The shown half's main brush, or null.
    Lnt4Brush* GetShownBrush() override;
    // A brush put into the form's slot becomes the shown half's main brush.
    void SetShownBrush(ReferenceTarget* brush) override;

    // The tab and both children follow the owner's half and the line set.
    void UpdateChildren();
    // The brush child alone: made, switched to the half's main brush, or destroyed when the
    // half has none.
    void UpdateBrushChild();

    Lnt4Lineset* GetLineset() const { return lineset; }
    // The owner's half; visible without an owner.
    Lnt4Lib::Half GetShownHalf() const;
    HWND Window() const { return dialog; }
    IParamMap2* GetBrushChildMap() const { return brushMap; }
    IParamMap2* GetEdgeChildMap() const { return edgeMap; }
    // The edge child's procedure, or null without the child.
    Lnt4LinesetEdgeDlgProc* GetEdgeDlgProc() const;

private:
    void UpdateEdgeChild();
    void DestroyChildren();
    // The top of a placeholder in the dialog's client area (pixels).
    int PlaceholderTop(int id) const;

    Lnt4Lineset* lineset;
    LinesetRolloutOwner* owner;
    IRendParams* ip;
    HWND dialog = nullptr;
    IParamMap2* map = nullptr;
    IParamMap2* brushMap = nullptr;
    IParamMap2* edgeMap = nullptr;
};

// The open line set rollout of the line set, or null.
Lnt4LinesetBasicDlgProc* FindLinesetBasicDlgProc(Lnt4Lineset* lineset);
