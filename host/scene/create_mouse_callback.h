#pragma once
// Interactive creation of an object: the host hands each mouse event in a viewport to the
// object's callback until the callback stops or aborts.

#include "host/base/matrix3.h"
#include "host/shade/ipoint2.h"

class ViewExp;

// Mouse events.
constexpr int MOUSE_ABORT = 0;
constexpr int MOUSE_POINT = 1;
constexpr int MOUSE_MOVE = 2;
constexpr int MOUSE_DBLCLICK = 3;
constexpr int MOUSE_INIT = 4;
constexpr int MOUSE_UNINIT = 5;
constexpr int MOUSE_FREEMOVE = 6;

// Answers of a callback.
constexpr int CREATE_STOP = 0;
constexpr int CREATE_CONTINUE = 1;
constexpr int CREATE_ABORT = 2;

class CreateMouseCallBack {
public:
    virtual ~CreateMouseCallBack() = default;
    // point: the index of the click in this creation; mat: the new node's transform.
    virtual int proc(ViewExp* vpt, int msg, int point, int flags, IPoint2 m, Matrix3& mat) = 0;
};
