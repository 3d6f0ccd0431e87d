#pragma once
// The brush rollout (dialog 9114): blend mode, alpha, colour and size with their maps, the
// brush detail's "stretch" and "angle", the detail's slot button and a tip preview. It is
// map 0 of the brush's block in the brush's floating editor (Lnt4BrushDlgProc) and map 1
// embedded in a line set's basic rollout (Lnt4BrushDlgProcForLineset). BrushDialogPBAccessor
// drives the brush's floating editor from "dialogOpen" and "detailDialogOpen".

#include <string>

#include "frame/brush_button_user.h"
#include "host/base/max_types.h"
#include "host/base/win_types.h"
#include "host/pb2/param_map2.h"
#include "host/pb2/pb_accessor.h"

class Lnt4Brush;
class Lnt4LinesetBasicDlgProc;

class Lnt4BrushDlgProc : public BrushButtonUserDlgProc {
public:
    explicit Lnt4BrushDlgProc(Lnt4Brush* brush);
    ~Lnt4BrushDlgProc() override;

    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override;
    void DeleteThis() override { delete this; }
    void SetThing(ReferenceTarget* m) override;
    void Update(TimeValue t, Interval& valid, IParamMap2* map) override;

    // The edited brush; for the line set form, the brush its owning rollout shows, or null.
    virtual Lnt4Brush* GetBrush();

    // Selects the brush's "blend" in combo 1047 (when the combo exists).
    void SelectBlendMode();
    // The slot caption, then the size-map button's text and tooltip.
    void RefreshBrushRolloutLabels(IParamMap2* map);
    void RestartPreviewTimer(int milliseconds);

    // BrushButtonUser: slot 0 holds the brush's detail.
    int GetSlotCount() override;
    HWND GetSlotButton(int i) override;
    ReferenceTarget* GetSlotOwner(int i) override;
    ReferenceTarget* GetSlotObject(int i) override;
    void SetSlotObject(int i, ReferenceTarget* object) override;
    std::wstring GetSlotCaption(int i) override;
    Class_ID GetSlotClassID(int i) override;
    SClass_ID GetSlotSuperClassID(int i) override;

    HWND Window() const { return dialog; }

protected:
    HWND dialog = nullptr;

private:
    Lnt4Brush* brush;
};

// The form a line set's basic rollout embeds; its slot 0 holds the brush itself.
class Lnt4BrushDlgProcForLineset : public Lnt4BrushDlgProc {
public:
    Lnt4BrushDlgProcForLineset(Lnt4LinesetBasicDlgProc* owner, int offsetX, int offsetY);

    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override;
    Lnt4Brush* GetBrush() override;

    ReferenceTarget* GetSlotObject(int i) override;
    void SetSlotObject(int i, ReferenceTarget* object) override;
    std::wstring GetSlotCaption(int i) override;
    Class_ID GetSlotClassID(int i) override;

private:
    [[maybe_unused]] Lnt4LinesetBasicDlgProc* owner;
    [[maybe_unused]] int offsetX;  // pixels, from the owning rollout's placeholder
    [[maybe_unused]] int offsetY;
};

// "dialogOpen" and "detailDialogOpen" of a brush: read from and drive its floating editor.
class BrushDialogPBAccessor : public PBAccessor {
public:
    void Get(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t,
             Interval& valid) override;
    void Set(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t) override;
};

// The module's one accessor of the two parameters.
BrushDialogPBAccessor* GetBrushDialogPBAccessor();
