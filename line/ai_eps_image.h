#pragma once
// Adobe Illustrator 8 EPS image: the EPS commands plus layers, clip groups and one group
// per stroked path, written with the translate and scale already applied to path points.

#include "line/eps_image.h"

class AIEPSImage : public EPSImage {
public:
    // The wide name is converted to the host's 8-bit text.
    void InsertLayer(Position at, const wchar_t* name) override;
    void InsertLayer(Position at, const char* name) override;
    // A clip group begins right before the clip rectangle.
    void InsertClipRect(Position at, float x0, float y0, float x1, float y1) override;

    bool SupportsLayers() const override { return true; }
    void Optimize() override;
    std::string Text() const override;
};
