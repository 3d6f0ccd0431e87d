#pragma once
// Where the gradation control draws and hit-tests, in client pixels: the hint line, the
// framed gradient bar, one marker per zone edge below it and the selection bracket at the
// bottom. Three spans are in use, each where it is stated: the gradient's columns w, the
// markers w + 1 and the pointer conversions w + 2, w being the bar's width.

#include <windows.h>

#include "material/grad_ctrl_state.h"

struct GradCtrlLayout {
    explicit GradCtrlLayout(const RECT& client);

    RECT client;
    RECT hint;
    RECT frame;
    RECT bar;
    RECT zoneHitArea;
    RECT markerStrip;  // where a double click adds a zone

    float PixelToPercent(int x) const;
    int PercentToPixel(float p) const;
    // The marker of an edge at position p: 10 wide, 20 high, under the bar.
    RECT EdgeMarkerRect(float p) const;
    RECT EdgeMarkerRect(const GradCtrlState& s, int zone, bool isMax) const;
    // From the first selected edge's marker to the last one's; empty unless two edges are.
    RECT SelectionBracketRect(const GradCtrlState& s) const;
    // Outside the client area grown by 96 left and right, 32 up and 26 down.
    bool OutsideDragLimit(POINT p) const;

    // The edge marker under the point; preferCurrent tries the current zone's markers first.
    // The order reaches every marker of a stack of coincident ones and the outer two last.
    bool HitEdgeMarker(const GradCtrlState& s, POINT p, bool preferCurrent, int& index,
                       bool& takesMin, bool& takesMax) const;
    // The zone under the point in the bar (current zone first) and where in it (0 to 1).
    bool HitZoneBar(const GradCtrlState& s, POINT p, int& index, float& fraction) const;
    bool HitSelectionBracket(const GradCtrlState& s, POINT p) const;
    // side: 1 the right end, 0 the left end.
    bool HitSelectionBracketEnd(const GradCtrlState& s, POINT p, int& side) const;
};

// Rectangles meet when they overlap or touch.
bool RectsMeet(const RECT& a, const RECT& b);
