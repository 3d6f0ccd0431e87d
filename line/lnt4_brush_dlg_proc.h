#pragma once
// The brush rollout (dialog 9114): blend mode, alpha, colour and size with their maps, the
// brush detail's "stretch" and "angle", the detail's slot button and a tip preview. It is
// map 0 of the brush's block in the brush's floating editor (Lnt4BrushDlgProc) and map 1
// embedded in a line set's basic rollout (Lnt4BrushDlgProcForLineset). BrushDialogPBAccessor
// drives the brush's floating editor from "dialogOpen" and "detailDialogOpen".

#include <memory>
#include <string>

#include <iparamb2.h>
#include <iparamm2.h>
#include <maxtypes.h>
#include <windows.h>

#include "frame/brush_button_user.h"

class Lnt4Brush;
class PictureControlExtension;

class Lnt4BrushDlgProc : public BrushButtonUserDlgProc {
public:
    static constexpr int BlendComboId = 1047;
    static constexpr int SlotButtonId = 1072;
    static constexpr int PreviewId = 1089;
    static constexpr int ColorMapButtonId = 1112;
    static constexpr int SizeMapButtonId = 1122;
    // Posted when the labels must be refreshed outside the current message.
    static constexpr UINT RefreshLabelsMessage = WM_USER + 1;

    explicit Lnt4BrushDlgProc(Lnt4Brush* brush);
    // Releases the preview.
    ~Lnt4BrushDlgProc() override;

    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override;
    void DeleteThis() override { delete this; }
    // Keeps the brush, re-selects the blend mode and posts a label refresh.
    void SetThing(ReferenceTarget* m) override;
    // The detail's "stretch" and "angle" at t, then the preview timer.
    void Update(TimeValue t, Interval& valid, IParamMap2* map) override;
    void Update(TimeValue) override {}
    void SetParamBlock(IParamBlock2*) override {}

    // The edited brush; for the line set form, the brush its owning rollout shows, or null.
    virtual Lnt4Brush* GetBrush();

    // Selects the brush's "blend" in combo 1047 (when the combo exists).
    void SelectBlendMode();
    // The slot caption, then the size-map button's text ("M" with a map, " " without) and
    // tooltip (the map's full name, or empty).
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
    bool OnCommand(TimeValue t, HWND hWnd, WPARAM wParam);
    void OnSpinnerChange(TimeValue t, int controlId);
    // Binds the spinners of "stretch" and "angle" to the detail's block 0 at t.
    void ShowDetailSpinners(TimeValue t, Interval& valid);

    Lnt4Brush* brush;
    std::shared_ptr<PictureControlExtension> preview;
};

// What the line set's basic rollout offers the brush form it embeds; that rollout
// (Lnt4LinesetBasicDlgProc) implements it.
class LinesetBrushFormOwner {
public:
    virtual ~LinesetBrushFormOwner() = default;
    // The line set's brush of the half the rollout shows, or null.
    virtual Lnt4Brush* GetShownBrush() = 0;
    // Puts a dropped or pasted brush into the line set as the shown half's brush; runs inside
    // the caller's undo step.
    virtual void SetShownBrush(ReferenceTarget* brush) = 0;
};

// The form a line set's basic rollout embeds; its slot 0 holds the brush itself.
class Lnt4BrushDlgProcForLineset : public Lnt4BrushDlgProc {
public:
    // The offset places the form over the owner's placeholder (pixels).
    Lnt4BrushDlgProcForLineset(LinesetBrushFormOwner* owner, int offsetX, int offsetY);

    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override;
    Lnt4Brush* GetBrush() override;

    ReferenceTarget* GetSlotObject(int i) override;
    void SetSlotObject(int i, ReferenceTarget* object) override;
    std::wstring GetSlotCaption(int i) override;
    Class_ID GetSlotClassID(int i) override;

private:
    LinesetBrushFormOwner* owner;
    int offsetX;
    int offsetY;
};

// "dialogOpen" and "detailDialogOpen" of a brush: read from and drive its floating editor.
// Owners that are not brush maps read 0 and are left alone.
class BrushDialogPBAccessor : public PBAccessor {
public:
    void Get(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t,
             Interval& valid) override;
    void Set(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t) override;
};

// The module's one accessor of the two parameters.
BrushDialogPBAccessor* GetBrushDialogPBAccessor();
