#include "material/zw_polygon_editor.h"

#include <algorithm>
#include <cmath>

#include <hold.h>
#include <iparamb2.h>
#include <maxapi.h>
#include <windows.h>

#include "frame/language.h"
#include "frame/macro_recorder_off.h"
#include "frame/module_entry.h"
#include "material/zw_polygon_ctrl.h"

namespace {

using Lnt4Lib::Cross;
using Lnt4Lib::Dot;
using Lnt4Lib::Length;

constexpr int UndoLabel = 19990;  // "Param Change"
constexpr int CornerRadio = 1134;
constexpr int SmoothRadio = 1135;
constexpr int BezierCornerRadio = 1136;
constexpr int DeleteButton = 1074;
constexpr int ResetButton = 1075;
// The control column, placed right of the canvas.
constexpr int ColumnControls[] = {1074, 1075, 1131, 1023, 1129, 1130, 1134, 1135, 1136};
constexpr COLORREF GridGrey = 0xBFBFBF;
constexpr int NodeBoxLow = 3;  // node box: (x - 3, y - 3) to (x + 4, y + 4)
constexpr int HandleBoxLow = 2;

Lnt4Lib::Point2 Clamped(Lnt4Lib::Point2 p) {
    const float length = Length(p);
    return length > 1.0f ? p * (1.0f / length) : p;
}

bool BoxHolds(POINT center, int low, POINT p) {
    return p.x >= center.x - low && p.x <= center.x + low + 1 && p.y >= center.y - low &&
           p.y <= center.y + low + 1;
}

void FillBox(HDC dc, POINT center, int low, int inset, HBRUSH brush) {
    const RECT box{center.x - low + inset, center.y - low + inset, center.x + low + 1 - inset,
                   center.y + low + 1 - inset};
    FillRect(dc, &box, brush);
}

POINT MousePoint(LPARAM lParam) {
    return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

bool CanvasHolds(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// An edit elsewhere may leave the five node tables with different counts for a moment.
bool NodeTablesAgree(IParamBlock2* block) {
    const int n = block->Count(polyNodeAngle);
    for (ParamID id : {polyNodeRadius, polyNodeTYPE, polyHandle0, polyHandle1})
        if (block->Count(id) != n) return false;
    return true;
}

}  // namespace

void RefreshEditorCanvas(IParamMap2* editorMap) {
    if (!editorMap) return;
    if (auto* proc = dynamic_cast<ZWPolygonCtrlDlgProc*>(editorMap->GetUserDlgProc()))
        proc->RefreshCanvas();
}

void ZWPolygonCtrl::EditorClosed() {
    closedEditorMap = editorMap;
    editorMap = nullptr;
}

void ZWPolygonCtrl::ShowEditor(HWND parent) {
    if (closedEditorMap) {
        IParamMap2* closed = closedEditorMap;
        closedEditorMap = nullptr;
        DestroyModelessParamMap2(closed);
    }
    if (editorMap) {
        IParamMap2* open = editorMap;
        editorMap = nullptr;
        DestroyModelessParamMap2(open);
    }
    if (!parent || !block) return;
    auto* proc = new ZWPolygonCtrlDlgProc(this);  // the map owns it
    editorMap = CreateModelessParamMap2(
        0, block, GetCOREInterface()->GetTime(), ModuleInstanceHandle,
        MAKEINTRESOURCEW(static_cast<WORD>(LocalizedDialogID(ZWPolygonCtrlDlgProc::DialogId))),
        parent, proc);
    if (!editorMap) {
        proc->DeleteThis();
        return;
    }
    RECT client{};
    GetClientRect(parent, &client);
    HWND window = editorMap->GetHWnd();
    MoveWindow(window, 0, 0, client.right - client.left, client.bottom - client.top, TRUE);
    ShowWindow(window, SW_SHOW);
    proc->RefreshCanvas();
}

ZWPolygonCtrlDlgProc::ZWPolygonCtrlDlgProc(ZWPolygonCtrl* ctrl) : ctrl(ctrl) {}

ZWPolygonCtrlDlgProc::~ZWPolygonCtrlDlgProc() {
    if (memoryDc) DeleteDC(memoryDc);
    if (bitmap) DeleteObject(bitmap);
}

void ZWPolygonCtrlDlgProc::SetThing(ReferenceTarget* m) {
    ctrl = static_cast<ZWPolygonCtrl*>(m);
    pointsStale = true;
    hitNode = -1;
    selection.clear();
    clickDecided = rubberBand = nodeDragRunning = nodeDragStarting = false;
}

int ZWPolygonCtrlDlgProc::NodeCount() const {
    return ctrl ? ctrl->GetPolygonNodeCount() : 0;
}

PolygonNodes ZWPolygonCtrlDlgProc::StoredNodes() const {
    PolygonNodes nodes;
    IParamBlock2* block = ctrl ? ctrl->GetParamBlock(0) : nullptr;
    if (!block || !NodeTablesAgree(block)) return nodes;
    const int n = block->Count(polyNodeAngle);
    for (int i = 0; i < n; ++i) {
        PolygonNode node;
        node.angle = block->GetFloat(polyNodeAngle, 0, i);
        node.radius = block->GetFloat(polyNodeRadius, 0, i);
        node.type = block->GetInt(polyNodeTYPE, 0, i);
        const Point3 h0 = block->GetPoint3(polyHandle0, 0, i);
        const Point3 h1 = block->GetPoint3(polyHandle1, 0, i);
        node.handle0x = h0.x;
        node.handle0y = h0.y;
        node.handle1x = h1.x;
        node.handle1y = h1.y;
        nodes.push_back(node);
    }
    return nodes;
}

bool ZWPolygonCtrlDlgProc::WriteNodes(const PolygonNodes& nodes) {
    IParamBlock2* block = ctrl ? ctrl->GetParamBlock(0) : nullptr;
    if (!block || nodes == StoredNodes()) return false;
    MacroRecorderOff recorderOff;
    theHold.Begin();
    const int n = static_cast<int>(nodes.size());
    for (ParamID id : {polyNodeAngle, polyNodeRadius, polyNodeTYPE, polyHandle0, polyHandle1})
        block->SetCount(id, n);
    for (int i = 0; i < n; ++i) {
        const PolygonNode& node = nodes[static_cast<std::size_t>(i)];
        block->SetValue(polyNodeAngle, 0, node.angle, i);
        block->SetValue(polyNodeRadius, 0, node.radius, i);
        block->SetValue(polyNodeTYPE, 0, static_cast<int>(node.type), i);
        Point3 handle0(node.handle0x, node.handle0y, 0.0f);
        Point3 handle1(node.handle1x, node.handle1y, 0.0f);
        block->SetValue(polyHandle0, 0, handle0, i);
        block->SetValue(polyHandle1, 0, handle1, i);
    }
    theHold.Accept(StringOrEmpty(UndoLabel).c_str());
    MarkPointsStale();
    return true;
}

ZWPolygonCtrlDlgProc::Square ZWPolygonCtrlDlgProc::DrawingSquare() const {
    // The canvas less its first column and row.
    const int width = canvas.right - canvas.left - 1;
    const int height = canvas.bottom - canvas.top - 1;
    Square s;
    // A canvas too small for the margins keeps a square of one pixel.
    s.half = std::max(0, std::min(width, height) / 2 - 12);
    s.cx = canvas.left + 1 + width / 2;
    s.cy = canvas.top + 1 + height / 2;
    s.scale = static_cast<float>(2 * s.half + 1) * 0.5f;
    return s;
}

Lnt4Lib::Point2 ZWPolygonCtrlDlgProc::ToUnit(POINT p) const {
    const Square s = DrawingSquare();
    const float k = 1.0f / s.scale;
    return {static_cast<float>(p.x - s.cx) * k, static_cast<float>(p.y - s.cy) * k};
}

POINT ZWPolygonCtrlDlgProc::ToScreen(Lnt4Lib::Point2 u) const {
    const Square s = DrawingSquare();
    return {static_cast<int>(std::lround(static_cast<float>(s.cx) + u.x * s.scale)),
            static_cast<int>(std::lround(static_cast<float>(s.cy) + u.y * s.scale))};
}

const std::vector<POINT>& ZWPolygonCtrlDlgProc::ScreenPoints() {
    UpdateScreenPoints();
    return points;
}

void ZWPolygonCtrlDlgProc::RefreshCanvas() {
    IParamBlock2* block = ctrl ? ctrl->GetParamBlock(0) : nullptr;
    if (!block || !NodeTablesAgree(block)) return;
    MarkPointsStale();
    UpdateScreenPoints();
    Invalidate();
}

void ZWPolygonCtrlDlgProc::Invalidate() {
    if (hwnd) InvalidateRect(hwnd, &canvas, FALSE);
}

void ZWPolygonCtrlDlgProc::UpdateScreenPoints() {
    const PolygonNodes nodes = StoredNodes();
    const int n = static_cast<int>(nodes.size());
    if (n < 3) return;
    const std::size_t size = static_cast<std::size_t>(3 * n + 1);
    if (points.size() != size || pointsNodeCount != n) {
        points.assign(size, POINT{});
        pointsNodeCount = n;
        pointsStale = true;
    }
    if (!pointsStale) return;
    const bool fitting = selection.size() == nodes.size();
    const bool dragBuffers = nodeDragRunning && polar.size() == nodes.size();
    const int dragged = handleDrag && n > 0 ? handleCode % n : -1;
    const int which = handleDrag && n > 0 ? handleCode / n : 0;
    std::vector<Lnt4Lib::Point2> position(nodes.size()), in(nodes.size()), out(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        PolygonNode node = nodes[i];
        if (dragBuffers && fitting && selection[i]) {
            node.angle = polar[i].x;
            node.radius = polar[i].y;
        }
        position[i] = NodePosition(node);
        in[i] = EffectiveIncomingHandle(node);
        out[i] = EffectiveOutgoingHandle(node);
        if (static_cast<int>(i) == dragged && node.type > 0) {
            if (node.type == 1) {
                in[i] = handleValue;
                out[i] = handleValue * -1.0f;
            } else if (which == 1) {
                in[i] = handleValue;
            } else if (which == 2) {
                out[i] = handleValue;
            }
        }
    }
    for (int j = 1; j <= 3 * n + 1; ++j) {
        const std::size_t m = static_cast<std::size_t>((j / 3) % n);
        Lnt4Lib::Point2 u = position[m];
        if (j % 3 == 2) u = u + out[m];
        if (j % 3 == 0) u = u + in[m];
        points[static_cast<std::size_t>(j - 1)] = ToScreen(u);
    }
    pointsStale = false;
}

void ZWPolygonCtrlDlgProc::Layout(HWND dialog) {
    HWND parent = GetParent(dialog);
    RECT client{};
    if (parent) GetClientRect(parent, &client);
    RECT dialogRect{};
    GetWindowRect(dialog, &dialogRect);
    const int dialogWidth = dialogRect.right - dialogRect.left;
    canvas = client;
    canvas.right = std::max(canvas.left, canvas.right - dialogWidth);
    for (int id : ColumnControls) {
        HWND item = GetDlgItem(dialog, id);
        if (!item) continue;
        RECT r{};
        GetWindowRect(item, &r);
        const int width = r.right - r.left;
        const int height = r.bottom - r.top;
        POINT topLeft{r.left, r.top};
        ScreenToClient(dialog, &topLeft);
        MoveWindow(item, canvas.right + topLeft.x, topLeft.y, width, height, FALSE);
    }
    HDC windowDc = GetDC(dialog);
    memoryDc = CreateCompatibleDC(windowDc);
    ReleaseDC(dialog, windowDc);
    CheckRadioButton(dialog, CornerRadio, BezierCornerRadio, CornerRadio);
    newPointType = 0;
}

void ZWPolygonCtrlDlgProc::Paint() {
    UpdateScreenPoints();
    const int width = canvas.right - canvas.left + 1;
    const int height = canvas.bottom - canvas.top + 1;
    if (!memoryDc) {
        HDC windowDc = GetDC(hwnd);
        memoryDc = CreateCompatibleDC(windowDc);
        ReleaseDC(hwnd, windowDc);
    }
    if (!bitmap || bitmapSize.cx != width || bitmapSize.cy != height) {
        if (bitmap) DeleteObject(bitmap);
        HDC windowDc = GetDC(hwnd);
        bitmap = CreateCompatibleBitmap(windowDc, width, height);
        ReleaseDC(hwnd, windowDc);
        bitmapSize = {width, height};
    }
    HGDIOBJ oldBitmap = SelectObject(memoryDc, bitmap);
    HDC dc = memoryDc;
    // Drawn in canvas coordinates, shifted to the bitmap's origin.
    const int ox = canvas.left;
    const int oy = canvas.top;
    auto at = [&](POINT p) { return POINT{p.x - ox, p.y - oy}; };

    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    const RECT inner{1, 1, width - 2, height - 2};
    FillRect(dc, &inner, white);

    const Square s = DrawingSquare();
    HPEN grey = CreatePen(PS_SOLID, 1, GridGrey);
    HGDIOBJ oldPen = SelectObject(dc, grey);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Ellipse(dc, s.cx - s.half - 1 - ox, s.cy - s.half - 1 - oy, s.cx + s.half + 2 - ox,
            s.cy + s.half + 2 - oy);
    MoveToEx(dc, 0, s.cy - oy, nullptr);
    LineTo(dc, width - 1, s.cy - oy);
    MoveToEx(dc, s.cx - ox, 0, nullptr);
    LineTo(dc, s.cx - ox, height - 1);

    HPEN blackPen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    SelectObject(dc, blackPen);
    const int n = pointsNodeCount;
    if (n >= 3 && points.size() == static_cast<std::size_t>(3 * n + 1)) {
        std::vector<POINT> shifted;
        shifted.reserve(points.size());
        for (POINT p : points)
            shifted.push_back(at(p));
        PolyBezier(dc, shifted.data(), static_cast<DWORD>(shifted.size()));
        const bool fitting = selection.size() == static_cast<std::size_t>(n);
        const PolygonNodes nodes = StoredNodes();
        auto nodePoint = [&](int i) { return at(points[static_cast<std::size_t>(3 * i)]); };
        auto inPoint = [&](int i) {
            return at(points[static_cast<std::size_t>(i == 0 ? 3 * n - 1 : 3 * i - 1)]);
        };
        auto outPoint = [&](int i) { return at(points[static_cast<std::size_t>(3 * i + 1)]); };
        for (int i = 0; i < n; ++i)
            if (!fitting || !selection[static_cast<std::size_t>(i)])
                FillBox(dc, nodePoint(i), NodeBoxLow, 0, black);
        if (fitting && nodes.size() == static_cast<std::size_t>(n)) {
            for (int i = 0; i < n; ++i) {
                const int type = nodes[static_cast<std::size_t>(i)].type;
                if (!selection[static_cast<std::size_t>(i)] || type <= 0) continue;
                if (type == 2) {
                    const POINT p = nodePoint(i);
                    for (POINT h : {inPoint(i), outPoint(i)}) {
                        MoveToEx(dc, p.x, p.y, nullptr);
                        LineTo(dc, h.x, h.y);
                    }
                } else {
                    const POINT a = inPoint(i);
                    const POINT b = outPoint(i);
                    MoveToEx(dc, a.x, a.y, nullptr);
                    LineTo(dc, b.x, b.y);
                }
                FillBox(dc, inPoint(i), HandleBoxLow, 0, black);
                FillBox(dc, outPoint(i), HandleBoxLow, 0, black);
            }
            for (int i = 0; i < n; ++i) {
                if (!selection[static_cast<std::size_t>(i)]) continue;
                FillBox(dc, nodePoint(i), NodeBoxLow, 0, black);
                FillBox(dc, nodePoint(i), NodeBoxLow, 1, white);
            }
        }
    }
    if (rubberBand) {
        HPEN dotted = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
        SelectObject(dc, dotted);
        const POINT a = at(down);
        const POINT b = at(current);
        const POINT corners[] = {a, {b.x, a.y}, b, {a.x, b.y}, a};
        Polyline(dc, corners, 5);
        SelectObject(dc, blackPen);
        DeleteObject(dotted);
    }
    const RECT frame{0, 0, width - 1, height - 1};
    FrameRect(dc, &frame, black);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(grey);
    DeleteObject(blackPen);
    DeleteObject(white);
    DeleteObject(black);

    HDC windowDc = GetDC(hwnd);
    BitBlt(windowDc, ox, oy, width, height, memoryDc, 0, 0, SRCCOPY);
    ReleaseDC(hwnd, windowDc);
    SelectObject(memoryDc, oldBitmap);
    ValidateRect(hwnd, nullptr);
    for (int id : ColumnControls)
        if (HWND item = GetDlgItem(hwnd, id)) UpdateWindow(item);
}

int ZWPolygonCtrlDlgProc::HitTestNode(POINT p) {
    UpdateScreenPoints();
    const int n = pointsNodeCount;
    if (n < 3 || NodeCount() != n) return -1;
    for (int i = 0; i < n; ++i)
        if (BoxHolds(points[static_cast<std::size_t>(3 * i)], NodeBoxLow, p)) return i;
    return -1;
}

int ZWPolygonCtrlDlgProc::HitTestHandle(POINT p) {
    UpdateScreenPoints();
    const int n = pointsNodeCount;
    if (n < 3 || selection.size() != static_cast<std::size_t>(n)) return -1;
    const PolygonNodes nodes = StoredNodes();
    if (nodes.size() != static_cast<std::size_t>(n)) return -1;
    for (int i = 0; i < n; ++i) {
        if (!selection[static_cast<std::size_t>(i)] || nodes[static_cast<std::size_t>(i)].type <= 0)
            continue;
        const POINT in = points[static_cast<std::size_t>(i == 0 ? 3 * n - 1 : 3 * i - 1)];
        if (BoxHolds(in, HandleBoxLow, p)) return n + i;
        if (BoxHolds(points[static_cast<std::size_t>(3 * i + 1)], HandleBoxLow, p))
            return 2 * n + i;
    }
    return -1;
}

void ZWPolygonCtrlDlgProc::FitSelection() {
    const std::size_t n = static_cast<std::size_t>(std::max(0, NodeCount()));
    // After an undo or a change elsewhere the node count may have moved under the selection.
    if (selection.size() != n) selection.assign(n, false);
}

void ZWPolygonCtrlDlgProc::SelectAtPoint(POINT p, int mode, bool ctrlKey) {
    if (mode == 0) clickDecided = false;
    if (clickDecided) return;
    FitSelection();
    const int node = HitTestNode(p);
    if (node < 0) {
        if (mode == 0 && !ctrlKey) std::fill(selection.begin(), selection.end(), false);
        clickDecided = true;
    } else if (mode == 0) {
        if (!ctrlKey && !selection[static_cast<std::size_t>(node)]) {
            std::fill(selection.begin(), selection.end(), false);
            selection[static_cast<std::size_t>(node)] = true;
            clickDecided = true;
        }
    } else if (mode == 1) {
        selection[static_cast<std::size_t>(node)] = true;
        clickDecided = true;
    } else {
        if (ctrlKey) {
            selection[static_cast<std::size_t>(node)] = !selection[static_cast<std::size_t>(node)];
        } else {
            std::fill(selection.begin(), selection.end(), false);
            selection[static_cast<std::size_t>(node)] = true;
        }
        clickDecided = true;
    }
    Invalidate();
}

void ZWPolygonCtrlDlgProc::SelectInRect(POINT a, POINT b, bool ctrlKey) {
    FitSelection();
    if (!ctrlKey) std::fill(selection.begin(), selection.end(), false);
    UpdateScreenPoints();
    const int left = std::min(a.x, b.x);
    const int top = std::min(a.y, b.y);
    const int right = left + std::abs(a.x - b.x) - 1;
    const int bottom = top + std::abs(a.y - b.y) - 1;
    const int n = pointsNodeCount;
    if (n < 3 || selection.size() != static_cast<std::size_t>(n)) return;
    for (int i = 0; i < n; ++i) {
        const POINT c = points[static_cast<std::size_t>(3 * i)];
        const bool meets = c.x - NodeBoxLow <= right && c.x + NodeBoxLow + 1 >= left &&
                           c.y - NodeBoxLow <= bottom && c.y + NodeBoxLow + 1 >= top;
        if (!meets) continue;
        const std::size_t k = static_cast<std::size_t>(i);
        selection[k] = ctrlKey ? !selection[k] : true;
    }
}

void ZWPolygonCtrlDlgProc::OnButtonDown(POINT p) {
    if (nodeDragRunning || !CanvasHolds(canvas, p)) return;
    SetFocus(hwnd);
    down = current = p;
    const bool ctrlKey = GetKeyState(VK_CONTROL) < 0;
    if (HitTestNode(p) >= 0) {
        SetCursor(LoadCursorW(nullptr, IDC_SIZEALL));
    } else if (const int code = HitTestHandle(p); code >= 0) {
        handleDrag = true;
        handleCode = code;
        handleValue = {};
        SetCursor(LoadCursorW(nullptr, IDC_SIZEALL));
    } else {
        rubberBand = true;
    }
    if (!handleDrag) SelectAtPoint(p, 0, ctrlKey);
    nodeDragStarting = true;
    SetCapture(hwnd);
}

void ZWPolygonCtrlDlgProc::OnMouseMove(POINT p) {
    if (GetCapture() != hwnd) {
        const bool over = HitTestNode(p) >= 0 || HitTestHandle(p) >= 0;
        SetCursor(LoadCursorW(nullptr, over ? IDC_SIZEALL : IDC_ARROW));
        return;
    }
    current = p;
    if (handleDrag) {
        DragHandle();
    } else if (!rubberBand) {
        nodeDragRunning = true;
        SelectAtPoint(down, 1, false);
        DragNodes();
    }
    Invalidate();
}

void ZWPolygonCtrlDlgProc::OnButtonUp(POINT p) {
    if (GetCapture() != hwnd && !nodeDragRunning) return;
    current = p;
    const bool ctrlKey = GetKeyState(VK_CONTROL) < 0;
    const bool moved = current.x != down.x || current.y != down.y;
    if (rubberBand) {
        rubberBand = false;
        if (moved) SelectInRect(down, current, ctrlKey);
    } else if (handleDrag) {
        CommitHandleDrag();
    } else {
        SelectAtPoint(current, 2, ctrlKey);
        if (moved) CommitNodeDrag();
    }
    handleDrag = false;
    nodeDragRunning = false;
    nodeDragStarting = false;
    MarkPointsStale();
    Invalidate();
    if (GetCapture() == hwnd) ReleaseCapture();
}

void ZWPolygonCtrlDlgProc::CancelDrag() {
    handleDrag = nodeDragRunning = nodeDragStarting = rubberBand = false;
    MarkPointsStale();
    Invalidate();
    if (GetCapture() == hwnd) ReleaseCapture();
}

void ZWPolygonCtrlDlgProc::OnRightButtonDown(POINT p) {
    if (GetCapture() == hwnd) {
        CancelDrag();
        return;
    }
    if (!CanvasHolds(canvas, p)) return;
    const int node = HitTestNode(p);
    if (node < 0) return;
    FitSelection();
    if (!selection[static_cast<std::size_t>(node)]) SelectAtPoint(p, 0, false);
    const PolygonNodes nodes = StoredNodes();
    if (static_cast<std::size_t>(node) >= nodes.size()) return;
    HMENU bar = LoadMenuW(ModuleInstanceHandle,
                          MAKEINTRESOURCEW(static_cast<WORD>(LocalizedDialogID(MenuId))));
    if (!bar) return;
    HMENU popup = GetSubMenu(bar, 0);
    int command = 0;
    if (popup) {
        CheckMenuItem(popup, static_cast<UINT>(nodes[static_cast<std::size_t>(node)].type),
                      MF_BYPOSITION | MF_CHECKED);
        POINT screen = p;
        ClientToScreen(hwnd, &screen);
        command = TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, screen.x,
                                 screen.y, 0, hwnd, nullptr);
    }
    DestroyMenu(bar);
    if (command >= FirstTypeCommand && command <= FirstTypeCommand + 2)
        SetSelectedType(command - FirstTypeCommand);
}

void ZWPolygonCtrlDlgProc::OnDoubleClick(POINT p) {
    if (!CanvasHolds(canvas, p)) return;
    const int node = HitTestNode(p);
    if (node >= 0)
        DeleteListed({node});
    else
        InsertNodeAt(p);
}

void ZWPolygonCtrlDlgProc::OnCommand(int id) {
    switch (id) {
        case CornerRadio:
        case SmoothRadio:
        case BezierCornerRadio:
            newPointType = id - CornerRadio;
            break;
        case DeleteButton: {
            FitSelection();
            std::vector<int> listed;
            for (std::size_t i = 0; i < selection.size(); ++i)
                if (selection[i]) listed.push_back(static_cast<int>(i));
            if (!listed.empty()) DeleteListed(listed);
            break;
        }
        case ResetButton:
            ResetNodes();
            break;
        default:
            break;
    }
}

void ZWPolygonCtrlDlgProc::DragNodes() {
    const PolygonNodes nodes = StoredNodes();
    const std::size_t n = nodes.size();
    if (n < 3 || selection.size() != n) return;
    const float k = UnitsPerPixel();
    Lnt4Lib::Point2 delta = Lnt4Lib::Point2{static_cast<float>(current.x - down.x),
                                            static_cast<float>(current.y - down.y)} *
                            k;
    if (Length(delta) > 2.0f) delta = delta * (2.0f / Length(delta));
    if (dragPoints.size() != 5 * n || polar.size() != n) nodeDragStarting = true;
    Lnt4Lib::Point2* cur = nullptr;
    if (nodeDragStarting) {
        dragPoints.assign(5 * n, Lnt4Lib::Point2{});
        polar.assign(n, Lnt4Lib::Point2{});
        for (std::size_t i = 0; i < n; ++i) {
            dragPoints[i] = NodePosition(nodes[i]);
            polar[i] = {nodes[i].angle, nodes[i].radius};
            dragPoints[3 * n + i] = EffectiveIncomingHandle(nodes[i]);
            dragPoints[4 * n + i] = EffectiveOutgoingHandle(nodes[i]);
        }
        nodeDragStarting = false;
    }
    cur = dragPoints.data();
    Lnt4Lib::Point2* target = cur + n;
    Lnt4Lib::Point2* candidate = cur + 2 * n;
    const Lnt4Lib::Point2* hin = cur + 3 * n;
    const Lnt4Lib::Point2* hout = cur + 4 * n;
    auto storedTarget = [&](std::size_t i) { return Clamped(NodePosition(nodes[i]) + delta); };
    for (std::size_t i = 0; i < n; ++i)
        target[i] = selection[i] ? storedTarget(i) : cur[i];

    const float stepLimit = 0.25f * k;
    int sinceChange = 0;
    bool anyMoved = false;
    do {
        anyMoved = false;
        for (std::size_t i = 0; i < n; ++i) {
            if (!selection[i] || target[i] == cur[i]) {
                candidate[i] = cur[i];
                continue;
            }
            const Lnt4Lib::Point2 step = target[i] - cur[i];
            const float stepLength = Length(step);
            const Lnt4Lib::Point2 c =
                stepLength <= stepLimit ? target[i] : cur[i] + step * (stepLimit / stepLength);
            bool moved = true;
            const std::size_t prev = (i + n - 1) % n;
            const std::size_t next = (i + 1) % n;
            const Lnt4Lib::Point2 p = cur[prev];
            const Lnt4Lib::Point2 nx = cur[next];
            const Lnt4Lib::Point2 hi = hin[i];
            const Lnt4Lib::Point2 ho = hout[i];
            Lnt4Lib::Point2 violation;
            bool violated = true;
            if (Cross(c + hi, p) > 0.0f)
                violation = p;
            else if (Cross(c + ho, nx) < 0.0f)
                violation = nx;
            else if (Cross(c, p) > 0.0f)
                violation = p;
            else if (Cross(c, nx) < 0.0f)
                violation = nx;
            else if (Cross(p + hout[prev], c) < 0.0f)
                violation = p + hout[prev];
            else if (Cross(nx + hin[next], c) > 0.0f)
                violation = nx + hin[next];
            else if (Cross(c, c + hi) > 0.0f)
                violation = hi;
            else if (Cross(c, c + ho) < 0.0f)
                violation = ho;
            else
                violated = false;
            if (!violated) {
                candidate[i] = c;
            } else {
                candidate[i] = cur[i];
                const float length = Length(violation);
                if (length == 0.0f) {
                    target[i] = cur[i];
                    moved = false;
                } else {
                    // Slide along the boundary that was met.
                    const Lnt4Lib::Point2 v = violation * (1.0f / length);
                    const Lnt4Lib::Point2 wanted = storedTarget(i) - cur[i];
                    target[i] = Clamped(cur[i] + v * Dot(wanted, v));
                }
            }
            anyMoved = anyMoved || moved;
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (!selection[i] || candidate[i] == cur[i]) continue;
            sinceChange = -1;
            if (candidate[i] == Lnt4Lib::Point2{})
                candidate[i] = candidate[i] + (cur[i] - candidate[i]) * 0.0001f;
        }
        for (std::size_t i = 0; i < n; ++i)
            cur[i] = candidate[i];
        ++sinceChange;
    } while (anyMoved && sinceChange < 6);

    for (std::size_t i = 0; i < n; ++i)
        if (selection[i]) polar[i] = {std::atan2(cur[i].x, -cur[i].y), Length(cur[i])};
    MarkPointsStale();
    UpdateScreenPoints();
}

void ZWPolygonCtrlDlgProc::CommitNodeDrag() {
    nodeDragRunning = true;
    DragNodes();
    PolygonNodes nodes = StoredNodes();
    if (selection.size() == nodes.size() && polar.size() == nodes.size()) {
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (!selection[i]) continue;
            nodes[i].angle = polar[i].x;
            nodes[i].radius = polar[i].y;
        }
        nodeDragRunning = false;
        WriteNodes(nodes);
    }
    nodeDragRunning = false;
    MarkPointsStale();
    UpdateScreenPoints();
}

void ZWPolygonCtrlDlgProc::DragHandle() {
    const PolygonNodes nodes = StoredNodes();
    const int n = static_cast<int>(nodes.size());
    handleValue = {};
    if (n < 3 || handleCode < 0) return;
    const int which = handleCode / n;
    const std::size_t i = static_cast<std::size_t>(handleCode % n);
    const PolygonNode& node = nodes[i];
    if ((which != 1 && which != 2) || node.type <= 0) return;
    const bool smooth = node.type == 1;
    POINT mouse = current;
    mouse.x = std::clamp(mouse.x, canvas.left, std::max(canvas.left, canvas.right - 1));
    mouse.y = std::clamp(mouse.y, canvas.top, std::max(canvas.top, canvas.bottom - 1));
    const Lnt4Lib::Point2 delta = Lnt4Lib::Point2{static_cast<float>(mouse.x - down.x),
                                                  static_cast<float>(mouse.y - down.y)} *
                                  UnitsPerPixel();
    Lnt4Lib::Point2 start = (which == 1 || smooth) ? Lnt4Lib::Point2{node.handle0x, node.handle0y}
                                                   : Lnt4Lib::Point2{node.handle1x, node.handle1y};
    if (smooth && which == 2) start = start * -1.0f;
    Lnt4Lib::Point2 h = start + delta;

    // Keep the handle on its own side of the node's ray.
    const Lnt4Lib::Point2 u = NodeDirection(node.angle);
    const Lnt4Lib::Point2 p = u * node.radius;
    const float side = Cross(p + h, p);
    if ((which == 1 && side < 0.0f) || (which == 2 && side > 0.0f)) {
        float t = std::max(Dot(u, h), -node.radius);
        if (smooth) t = std::min(t, node.radius);
        const float e = side >= 0.0f ? -0.001f : 0.001f;
        h = u * t + Lnt4Lib::Point2{u.y, -u.x} * e;
    }

    // Keep it off the neighbours' rays.
    const Lnt4Lib::Point2 previous =
        NodeDirection(nodes[(i + nodes.size() - 1) % nodes.size()].angle);
    const Lnt4Lib::Point2 next = NodeDirection(nodes[(i + 1) % nodes.size()].angle);
    if (!smooth) {
        const float f = 0.99f * HandleReach(which == 1 ? previous : next, p, h);
        if (f > 0.0f && f < 1.0f) h = h * f;
    } else {
        const Lnt4Lib::Point2 hi = which == 1 ? h : h * -1.0f;
        const Lnt4Lib::Point2 ho = hi * -1.0f;
        const float f1 = 0.99f * HandleReach(previous, p, hi);
        const float f2 = 0.99f * HandleReach(next, p, ho);
        float g = 1.0f;
        if (f1 > 0.0f) g = f1;
        if (f2 > 0.0f && f2 < g) g = f2;
        if (g < 1.0f) h = h * g;
    }
    handleValue = smooth && which == 2 ? h * -1.0f : h;
    MarkPointsStale();
    UpdateScreenPoints();
}

void ZWPolygonCtrlDlgProc::CommitHandleDrag() {
    // The value follows the release point, so a click without a move keeps the handle
    // instead of writing the (0, 0) the drag starts from.
    DragHandle();
    PolygonNodes nodes = StoredNodes();
    const int n = static_cast<int>(nodes.size());
    if (n >= 3 && handleCode >= 0) {
        const int which = handleCode / n;
        PolygonNode& node = nodes[static_cast<std::size_t>(handleCode % n)];
        if (which == 1 || which == 2) {
            if (node.type == 1 || which == 1) {
                node.handle0x = handleValue.x;
                node.handle0y = handleValue.y;
            } else {
                node.handle1x = handleValue.x;
                node.handle1y = handleValue.y;
            }
            handleDrag = false;
            WriteNodes(nodes);
        }
    }
    handleDrag = false;
    MarkPointsStale();
}

void ZWPolygonCtrlDlgProc::InsertNodeAt(POINT p) {
    PolygonNodes nodes = StoredNodes();
    if (nodes.empty()) return;
    const Lnt4Lib::Point2 u = ToUnit(p);
    const std::pair<float, float> value{std::atan2(u.x, -u.y), std::min(Length(u), 1.0f)};
    InsertNodes(nodes, selection, std::span(&value, 1), newPointType);
    WriteNodes(nodes);
    Invalidate();
}

void ZWPolygonCtrlDlgProc::DeleteListed(const std::vector<int>& indices) {
    PolygonNodes nodes = StoredNodes();
    if (!DeleteNodes(nodes, selection, indices)) {
        MessageBeep(0);
        return;
    }
    WriteNodes(nodes);
    Invalidate();
}

void ZWPolygonCtrlDlgProc::SetSelectedType(int type) {
    PolygonNodes nodes = StoredNodes();
    if (selection.size() != nodes.size()) return;
    SetNodesType(nodes, selection, type);
    WriteNodes(nodes);
    Invalidate();
}

void ZWPolygonCtrlDlgProc::ResetNodes() {
    IParamBlock2* block = ctrl ? ctrl->GetParamBlock(0) : nullptr;
    if (!block) return;
    const int n = block->GetInt(polyNodeResetNum, 0);
    theHold.Begin();
    {
        MacroRecorderOff recorderOff;
        ctrl->ResetPolygonNodes(n);
    }
    selection.assign(static_cast<std::size_t>(std::max(0, n)), false);
    if (newPointType != 0) {
        std::fill(selection.begin(), selection.end(), true);
        PolygonNodes nodes = StoredNodes();
        SetNodesType(nodes, selection, newPointType);
        WriteNodes(nodes);  // nests in this step
    }
    std::fill(selection.begin(), selection.end(), false);
    theHold.Accept(StringOrEmpty(UndoLabel).c_str());
    MarkPointsStale();
    Invalidate();
}

INT_PTR ZWPolygonCtrlDlgProc::DlgProc(TimeValue /*t*/, IParamMap2* /*map*/, HWND hWnd, UINT msg,
                                      WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG:
            hwnd = hWnd;
            Layout(hWnd);
            return TRUE;
        case WM_PAINT:
            hwnd = hWnd;
            Paint();
            return TRUE;
        case WM_LBUTTONDOWN:
            OnButtonDown(MousePoint(lParam));
            return TRUE;
        case WM_MOUSEMOVE:
            OnMouseMove(MousePoint(lParam));
            return TRUE;
        case WM_LBUTTONUP:
            OnButtonUp(MousePoint(lParam));
            return TRUE;
        case WM_RBUTTONDOWN:
            OnRightButtonDown(MousePoint(lParam));
            return TRUE;
        case WM_LBUTTONDBLCLK:
            OnDoubleClick(MousePoint(lParam));
            return TRUE;
        case WM_COMMAND:
            OnCommand(LOWORD(wParam));
            return TRUE;
        case WM_DESTROY:
            if (ctrl && ctrl->EditorMap()) ctrl->EditorClosed();
            hwnd = nullptr;
            return FALSE;
        default:
            return FALSE;
    }
}
