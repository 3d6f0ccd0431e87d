#pragma once
// The gradation control of the Gradations rollout: a custom-drawn window that shows the toon
// material's zones as a gradient bar with one marker per zone edge, and turns mouse and key
// messages into edits of the zones (edge and zone drags, the selection bracket, swaps,
// duplication, deletion). One press makes at most one "Zone Change" undo step, which also
// brings back the selection from before the press; a press that only selects makes none.

#include <functional>
#include <mutex>
#include <vector>

#include <evuser.h>
#include <hold.h>
#include <tab.h>
#include <windows.h>

#include "material/grad_ctrl_layout.h"
#include "material/grad_ctrl_state.h"

class IMtlParams;
class Lnt4Mtl;
struct NotifyInfo;

// Restores the control's selection and the material's current zone around one edit: a
// side-0 record on undo, a side-1 record on redo.
class GradCtrlRestore : public RestoreObj {
public:
    enum class Side : int { Before = 0, After = 1 };
    GradCtrlRestore(Lnt4Mtl* mtl, std::vector<std::uint32_t> flags, int current, Side side)
        : mtl(mtl), flags(std::move(flags)), current(current), side(side) {}
    void Restore(int isUndo) override;
    void Redo() override;
    int Size() override { return 24; }
    std::wstring Description() override { return L"GradCtrlRestore"; }

    Lnt4Mtl* mtl;
    std::vector<std::uint32_t> flags;
    int current;
    Side side;

private:
    void Apply();
};

enum class GradDragMode : int { None = 0, Edge = 1, ZoneBody = 2, RubberBand = 3, Bracket = 4 };

class GradCtrl : public EventUser {
public:
    static constexpr int ControlId = 1032;  // the rollout's dialog item

    GradCtrl(Lnt4Mtl* mtl, IMtlParams* params);
    ~GradCtrl() override;
    GradCtrl(const GradCtrl&) = delete;
    GradCtrl& operator=(const GradCtrl&) = delete;

    void SetMaterial(Lnt4Mtl* m);
    Lnt4Mtl* Material() const { return mtl; }
    // The window becomes the control's: its user data points here and its procedure is
    // GradCtrlWndProc. Unbind clears the user data.
    void Bind(HWND window);
    void Unbind();
    HWND Window() const { return hwnd; }
    // Opens the current zone's colour picker on a double click of a zone; none by default.
    void SetZoneColorEditor(std::function<void()> editor) { editZoneColor = std::move(editor); }

    // Re-reads the material (reload) and repaints when anything shown changed; forceRedraw
    // repaints everything.
    void Sync(bool reload, bool forceRedraw);
    // Copies the flags over the selection (as many as there are zones).
    void SetSelectionFlags(const Tab<int>* flags);
    GradCtrlState State();

    // Drag steps, one per pointer move.
    void DragEdges(GradCtrlContextHandler& h, bool shift, bool shiftAlt);
    void DragSelectionBracket(GradCtrlContextHandler& h, bool shift, bool shiftAlt);
    void DragSwapZones(GradCtrlContextHandler& h);
    void DragDuplicateZones();
    // Commits.
    void DeleteSelectedZones();
    void DuplicateSelectedZones();
    // Button down and up; the window wraps them in a hold.
    void BeginEdit(POINT point, WPARAM keys);
    void CommitZoneDrag(POINT point, WPARAM keys);
    void AcceptEdit();
    // The host's delete event while the control has the focus.
    void DeleteSelection();
    void Notify() override { DeleteSelection(); }

    void UpdateModifierHint();
    void OnMouseMove(POINT point, WPARAM keys);
    void OnDoubleClick(POINT point, WPARAM keys);
    void Paint();
    GradCtrlLayout Layout() const;

    static LRESULT CALLBACK GradCtrlWndProc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);

private:
    static void OnColorChange(void* param, NotifyInfo* info);
    void WriteEdgePositions(GradCtrlContextHandler& h);
    void WriteZoneOrder(GradCtrlContextHandler& h, const std::vector<int>& order);
    float Percent(int x) const { return Layout().PixelToPercent(x); }
    void DrawState(HDC dc, const GradCtrlState& s, const GradCtrlLayout& layout, bool focused);
    // The record that brings back the selection and current zone on undo; the put count
    // after it tells at the commit whether anything else changed.
    void PutSelectionBefore();
    void SetPressCursor();
    void SetHoverCursor(POINT point);

    Lnt4Mtl* mtl;
    IMtlParams* params;
    HWND hwnd = nullptr;
    HBITMAP backBuffer = nullptr;
    bool deleteUserRegistered = false;
    std::function<void()> editZoneColor;

    std::recursive_mutex mutex;  // guards state, drawn and the drag fields
    GradCtrlState state;
    GradCtrlState drawn;

    GradDragMode dragMode = GradDragMode::None;
    POINT downPoint;
    POINT curPoint;
    POINT prevPoint;
    bool moved = false;
    float grabOffset = 0.0f;  // percent
    int hitIndex = -1;
    bool hitMin = false;
    bool hitMax = false;
    bool plainClick = false;
    bool toggleMin = false;
    bool toggleMax = false;
    bool hitWasSelected = false;
    int putCountAtDown = 0;
    GradCtrlRestore* pendingRestore = nullptr;  // owned by the hold
    std::vector<float> relMin;
    std::vector<float> relMax;
};
