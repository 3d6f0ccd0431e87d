#pragma once
// The render drivers: one line effect's detection, connection and drawing into one kind of
// output (the rendered image, a reflection/refraction map, a vector file). They share one
// sequence and differ in how they prepare the settings and where they draw.

#include <memory>

#include <maxtypes.h>
#include <tab.h>
#include <windows.h>

#include "line/lnt4_line.h"

class Bitmap;
class IParamBlock2;
class Lnt4FileOut;
class Lnt4Line;
class Lnt4RefMap;
class ModelessCheckAbortCallback;
class Point4;
class ReferenceTarget;
class RenderGlobalContext;
namespace Lnt4Lib {
class ThreadManager;
}

// Line sizes are given for an image 640 pixels wide when "lineSizeType" is relative.
float LineSizeFactor(LineSizeType lineSizeType, int width);

// Without a bitmap nothing is drawn, but detection and connection still run and stay
// cached for the frame's file outputs.
void DrawLinesToBitmap(Lnt4Line& line, TimeValue t,
                       const std::shared_ptr<Lnt4Lib::ThreadManager>& pool,
                       ModelessCheckAbortCallback& callback, Bitmap* bitmap,
                       RenderGlobalContext* gc);
void DrawLinesForReferenceMap(Lnt4Line& line, TimeValue t,
                              const std::shared_ptr<Lnt4Lib::ThreadManager>& pool,
                              ModelessCheckAbortCallback& callback, Lnt4RefMap* map, Bitmap* bitmap,
                              RenderGlobalContext* gc, BOOL mirror, Point4* clipPlanes,
                              int clipPlaneCount);
void DrawLinesForFileOut(Lnt4Line& line, TimeValue t,
                         const std::shared_ptr<Lnt4Lib::ThreadManager>& pool,
                         ModelessCheckAbortCallback& callback, Lnt4FileOut* fileout,
                         RenderGlobalContext* gc);
