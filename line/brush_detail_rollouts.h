#pragma once
// The six rollouts of a brush detail map, one per block, shown as the pages of the detail's
// floating editor: basic (brush tip), stroke, distortion, size reduction, alpha reduction
// and colour range. Each is made for one detail. They add to the parameter maps the type
// combo and radio groups, enabling by brush type, stroke style and distortion switch, map
// buttons, copy and paste (kinds 1 to 5), Make Default into "lintra4_brush.ini", named
// presets, and the tip and stroke previews. Mouse moves and presses go on to the parent,
// so the editor's panel scrolls by dragging anywhere.

#include <array>
#include <memory>
#include <vector>

#include "frame/color_mod_dlg_proc.h"
#include "frame/curve_cap_dlg_proc.h"
#include "frame/preset_dlg_proc.h"
#include "line/brush_preview.h"

class Lnt4BrushDetail;
class MemIniHandler;
class PictureControlExtension;

// What the basic, stroke and distortion rollouts share: the edited detail, the rollout's
// window, the preset row and mouse forwarding handled before their own messages, and Copy,
// Paste and Make Default of their block (with the basic rollout's tip map and the distortion
// rollout's noise map).
class Lnt4BrushDetailPresetDlgProc : public PresetDlgProc {
public:
    // Keeps the detail.
    void SetThing(ReferenceTarget* m) override;

    // Holds the block and map under the rollout's copy kind (1 basic, 2 stroke, 3 distortion).
    void OnCopy(TimeValue t, IParamMap2* map, UINT message) override;
    // Only what the rollout itself copied: the block (rebound to the open map) and the map,
    // as copies, in one undo step.
    void OnPaste(TimeValue t, IParamMap2* map, UINT message) override;
    // Writes the block as the defaults of new details, which start from them at once.
    void OnMakeDefault(TimeValue t, IParamMap2* map, UINT message) override;

    Lnt4BrushDetail* GetDetail() const { return detail; }
    HWND Window() const { return dialog; }

protected:
    // The block's reference, the copied map's reference (-1: none) and the block's section of
    // "lintra4_brush.ini".
    struct BlockCopy {
        int kind;
        int blockRef;
        int mapRef;
        const wchar_t* iniSection;
    };

    Lnt4BrushDetailPresetDlgProc(Lnt4BrushDetail* detail, MemIniHandler* presetList,
                                 const BlockCopy& copy);
    // True when the preset row or the mouse forwarding took the message; `answer` is then
    // the dialog procedure's.
    bool HandleSharedMessage(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                             LPARAM lParam, INT_PTR& answer);

    Lnt4BrushDetail* detail;
    HWND dialog = nullptr;

private:
    BlockCopy copy;
};

class Lnt4BrushDetailBasicDlgProc : public Lnt4BrushDetailPresetDlgProc {
public:
    static constexpr int TypeComboId = 1090;
    static constexpr int PreviewId = 1089;
    static constexpr int MapButtonId = 1094;

    explicit Lnt4BrushDetailBasicDlgProc(Lnt4BrushDetail* detail);
    ~Lnt4BrushDetailBasicDlgProc() override;

    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override;
    // Re-selects the type, updates the enables and restarts the preview timer.
    void Update(TimeValue t) override;

    void LoadPreset(const wchar_t* name) override;
    void SavePreset(const wchar_t* name) override;

    // Selects the detail's "type" in combo 1090.
    void SelectTypeCombo();
    // Enables the controls of block 0 by the brush type at t.
    void UpdateTypeEnables(TimeValue t);
    void RestartPreviewTimer(int milliseconds);

private:
    std::shared_ptr<PictureControlExtension> preview;
};

class Lnt4BrushDetailStrokeDlgProc : public Lnt4BrushDetailPresetDlgProc {
public:
    static constexpr int PreviewId = 1127;
    // Radio buttons in value order.
    static constexpr std::array<int, 3> StrokeTypeIds = {1075, 1076, 1077};
    static constexpr std::array<int, 2> StrokeStyleIds = {1078, 1079};
    static constexpr std::array<int, 2> LoopDirectionIds = {1087, 1092};

    explicit Lnt4BrushDetailStrokeDlgProc(Lnt4BrushDetail* detail);
    ~Lnt4BrushDetailStrokeDlgProc() override;

    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override;
    // Updates the enables and the three radio groups and restarts the preview timer.
    void Update(TimeValue t) override;

    // Blocks 1 to 5 and both reduction curves.
    void LoadPreset(const wchar_t* name) override;
    void SavePreset(const wchar_t* name) override;

    void UpdateStrokeEnables(TimeValue t);
    void UpdateStrokeTypeRadios(TimeValue t);
    void UpdateStrokeStyleRadios(TimeValue t);
    void UpdateLoopDirectionRadios(TimeValue t);
    void RestartPreviewTimer(int milliseconds);

    // The stroke preview's raster, kept at the control's size (BuildStrokePreview).
    std::shared_ptr<PreviewRaster>& StrokeRaster() { return raster; }

private:
    std::shared_ptr<PictureControlExtension> preview;
    std::shared_ptr<PreviewRaster> raster;
};

class Lnt4BrushDetailNoiseDlgProc : public Lnt4BrushDetailPresetDlgProc {
public:
    static constexpr int MapButtonId = 1100;

    explicit Lnt4BrushDetailNoiseDlgProc(Lnt4BrushDetail* detail);

    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override;
    void Update(TimeValue t) override;

    // Every control of block 2 but "noiseEnable" follows "noiseEnable" at t.
    void UpdateDistortionEnables(TimeValue t);
};

// Size reduction along a stroke: copy kind 4; accepts the curves of kinds 7, 6 and 5.
class Lnt4BrushDetailDampSizeDlgProc : public CurveCapDlgProc {
public:
    explicit Lnt4BrushDetailDampSizeDlgProc(Lnt4BrushDetail* detail);

    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override;
    // Shows the detail as the base does, without holding it.
    void SetThing(ReferenceTarget* m) override;
    ReferenceTarget* EditedObject() const override;
    bool IsCurveEnabled(TimeValue t) override;
    int GetCopyKind() override;
    std::vector<int> GetPasteKinds() override;
    int GetCurveRefIndex() override;
    const wchar_t* GetCurveIniKey() override;
    int GetBlockRefIndex() override;
    const wchar_t* GetIniSection() override;
    IniHandler* GetIniHandler() override;

    Lnt4BrushDetail* GetDetail() const { return detail; }

protected:
    // Not held: a detail that goes while an editor shows it sends the editor back to its
    // brush first, which closes this rollout.
    Lnt4BrushDetail* detail;
};

// Alpha reduction along a stroke: copy kind 5; accepts the curves of kinds 7, 6 and 4.
class Lnt4BrushDetailDampAlphaDlgProc : public Lnt4BrushDetailDampSizeDlgProc {
public:
    explicit Lnt4BrushDetailDampAlphaDlgProc(Lnt4BrushDetail* detail);

    bool IsCurveEnabled(TimeValue t) override;
    int GetCopyKind() override;
    std::vector<int> GetPasteKinds() override;
    int GetCurveRefIndex() override;
    const wchar_t* GetCurveIniKey() override;
    int GetBlockRefIndex() override;
    const wchar_t* GetIniSection() override;
};

// The colour range around the colour of the first brush that uses the detail. Like the
// reduction rollouts it edits the detail it was made for without holding it.
class Lnt4BrushDetailColorModDlgProc : public ColorModDlgProc {
public:
    explicit Lnt4BrushDetailColorModDlgProc(Lnt4BrushDetail* detail);

    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override;
    // Keeps the detail and shows it.
    void SetThing(ReferenceTarget* m) override;
    ReferenceTarget* EditedObject() const override;

    // Black when no brush uses the detail.
    Color GetBaseColor(TimeValue t) override;
    std::array<float, 3> GetRangeAmounts(TimeValue t) override;
    int GetRangeType(TimeValue t) override;
    void SetRangeType(int type, TimeValue t) override;
    IParamBlock2* GetColorRangeBlock() override;
    const wchar_t* GetIniSection() override;
    IniHandler* GetIniHandler() override;

    Lnt4BrushDetail* GetDetail() const { return detail; }

private:
    Lnt4BrushDetail* detail;
};

// The detail's brush tip at t, painted into the width x height surface (PaintBrushTipPreview).
void DrawBrushTipPreview(Lnt4BrushDetail* detail, HDC dc, int width, int height, TimeValue t);
// The engine's sample stroke with the detail's brush and link settings at t, drawn into the
// raster (width x height) and painted (PaintStrokePreview). False when it was not drawn.
bool DrawStrokePreview(Lnt4BrushDetail* detail, HDC dc, int width, int height, TimeValue t,
                       PreviewRaster& raster);
// Keeps the rollout's raster at width x height and draws its detail's stroke at the host's
// current time; nothing without a detail or when the raster cannot be made.
void BuildStrokePreview(Lnt4BrushDetailStrokeDlgProc* rollout, HDC dc, int width, int height);
