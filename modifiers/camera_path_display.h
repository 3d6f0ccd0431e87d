#pragma once
// The perspective path as the camera modifier shows it in the viewports: the view frame of
// every switch point and the paths of the four frame corners between them, in the camera's
// object space.

#include <vector>

#include <box3.h>
#include <geom.h>
#include <matrix3.h>

class GraphicsWindow;
class PerspectiveDeformer;

// Samples per segment of a corner's path: u = j * 0.01 for j = 0..100.
inline constexpr int PathSamplesPerSegment = 101;
// The longest polyline the drawing hands the viewport at once.
inline constexpr int MaxPathPolylinePoints = 32;

// The points of corner `corner` (0..3) of the frame along segment `segment`, thinned: the
// first and last samples are kept, and a sample where the path turns away from the run
// since the last kept point.
std::vector<Point3> SampleCornerPath(const PerspectiveDeformer& deformer, int segment, int corner,
                                     float aspect);

// Draws the path into gw (its transform already the camera's): keyColor for the real keys,
// selectedColor for key selectedKey (-1: none), extraColor for the extrapolated last key.
struct PathColors {
    Point3 key;
    Point3 selected;
    Point3 extra;
};
void DrawPerspectivePath(const PerspectiveDeformer& deformer, GraphicsWindow& gw, int selectedKey,
                         const PathColors& colors, float aspect);

// Extends box by the frame corners along every segment, through cameraTM.
void AddPerspectivePathToBox(const PerspectiveDeformer& deformer, const Matrix3& cameraTM,
                             float aspect, Box3& box);
