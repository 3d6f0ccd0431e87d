#pragma once
// The highlight shape editor: a modeless parameter map of a ZWPolygonCtrl's block whose dialog
// shows the outline on a canvas around the unit circle, left of a column of controls. Nodes
// are selected, dragged, inserted, deleted and switched between corner and Bezier types with
// the mouse; Bezier handles are dragged. Drags are constrained so that every ray from the
// centre crosses the outline once, and nothing reaches the block before the button is
// released; each edit that writes the block is one "Param Change" undo step.

#include <vector>

#include <iparamm2.h>
#include <windows.h>

#include "engine/geometry.h"
#include "material/zw_polygon_edit.h"

class ZWPolygonCtrl;

// Redraws the canvas of the editor behind the map (none: nothing happens).
void RefreshEditorCanvas(IParamMap2* editorMap);

class ZWPolygonCtrlDlgProc : public ParamMap2UserDlgProc {
public:
    static constexpr int DialogId = 9128;
    static constexpr int MenuId = 9100;
    // Menu items: the node types 0 to 2.
    static constexpr int FirstTypeCommand = 60001;

    explicit ZWPolygonCtrlDlgProc(ZWPolygonCtrl* ctrl);
    ~ZWPolygonCtrlDlgProc() override;
    ZWPolygonCtrlDlgProc(const ZWPolygonCtrlDlgProc&) = delete;
    ZWPolygonCtrlDlgProc& operator=(const ZWPolygonCtrlDlgProc&) = delete;

    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override;
    void DeleteThis() override { delete this; }
    // A new control to edit: the selection and every drag are dropped.
    void SetThing(ReferenceTarget* m) override;

    // Rebuilds the screen points and invalidates the window, when the block's five tables
    // have one count.
    void RefreshCanvas();

    // What the editor shows, for its owner and tests.
    const RECT& Canvas() const { return canvas; }
    const NodeSelection& Selection() const { return selection; }
    int NewPointType() const { return newPointType; }
    // A unit-space point (the nodes' frame) in client pixels.
    POINT ToScreen(Lnt4Lib::Point2 u) const;
    // 3n + 1 points: node 0, its outgoing handle, node 1's incoming handle, node 1, ...,
    // node 0 again.
    const std::vector<POINT>& ScreenPoints();

private:
    struct Square {
        int cx = 0;
        int cy = 0;
        int half = 0;
        float scale = 1.0f;  // pixels per unit
    };
    Square DrawingSquare() const;
    Lnt4Lib::Point2 ToUnit(POINT p) const;
    float UnitsPerPixel() const { return 1.0f / DrawingSquare().scale; }
    int NodeCount() const;
    PolygonNodes StoredNodes() const;
    // Writes the nodes to the block as one undo step; false (no step) when nothing differs.
    bool WriteNodes(const PolygonNodes& nodes);

    void Layout(HWND dialog);
    void UpdateScreenPoints();
    void MarkPointsStale() { pointsStale = true; }
    void Paint();
    void Invalidate();

    int HitTestNode(POINT p);
    int HitTestHandle(POINT p);
    void SelectAtPoint(POINT p, int mode, bool ctrl);
    void SelectInRect(POINT a, POINT b, bool ctrl);
    void FitSelection();

    void OnButtonDown(POINT p);
    void OnMouseMove(POINT p);
    void OnButtonUp(POINT p);
    void OnRightButtonDown(POINT p);
    void OnDoubleClick(POINT p);
    void OnCommand(int id);
    void CancelDrag();

    void DragNodes();
    void CommitNodeDrag();
    void DragHandle();
    void CommitHandleDrag();
    void InsertNodeAt(POINT p);
    void DeleteListed(const std::vector<int>& indices);
    void SetSelectedType(int type);
    void ResetNodes();

    HWND hwnd = nullptr;
    ZWPolygonCtrl* ctrl;

    std::vector<POINT> points;
    int pointsNodeCount = 0;
    bool pointsStale = true;

    // Node drag: every node's polar value, and five runs of n unit points (current
    // positions, targets, candidates, incoming handles, outgoing handles).
    std::vector<Lnt4Lib::Point2> polar;
    std::vector<Lnt4Lib::Point2> dragPoints;

    NodeSelection selection;
    bool clickDecided = false;
    int hitNode = -1;
    POINT down{};
    POINT current{};
    bool rubberBand = false;
    bool handleDrag = false;
    bool nodeDragRunning = false;
    bool nodeDragStarting = false;
    int handleCode = -1;  // which * n + node, which 1 incoming, 2 outgoing
    Lnt4Lib::Point2 handleValue;

    HDC memoryDc = nullptr;
    HBITMAP bitmap = nullptr;
    SIZE bitmapSize{};
    RECT canvas{};
    int newPointType = 0;
};
