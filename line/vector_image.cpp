#include "line/vector_image.h"

#include <cmath>

bool HasItsValues(const VectorCommand& command) {
    const std::size_t count = command.values.size();
    switch (command.kind) {
        case VectorCommandKind::MoveTo:
        case VectorCommandKind::Translate:
        case VectorCommandKind::Scale:
            return count == 2;
        case VectorCommandKind::Line:
            return count == 2 || count == 4;
        case VectorCommandKind::Color:
            return count == 3;
        case VectorCommandKind::LineWidth:
            return count == 1;
        case VectorCommandKind::Dash:
            return count >= 1;  // the phase at least
        case VectorCommandKind::ClipRect:
            return count == 4;
        default:
            return true;
    }
}

// The base image records nothing: the formats decide which commands they keep.
void VectorImage::SetBoundingBox(float, float, float, float) {}
void VectorImage::InsertTranslate(Position, float, float) {}
void VectorImage::InsertColor(Position, float, float, float) {}
void VectorImage::InsertScale(Position, float, float) {}
void VectorImage::InsertLineWidth(Position, float) {}
void VectorImage::InsertDash(Position, const float*, int, float) {}
void VectorImage::InsertLineJoin(Position, int) {}
void VectorImage::InsertLineCap(Position, int) {}
void VectorImage::InsertLayer(Position, const wchar_t*) {}
void VectorImage::InsertLayer(Position, const char*) {}
void VectorImage::InsertNewPath(Position) {}
void VectorImage::InsertMoveTo(Position, float, float) {}
void VectorImage::InsertLine(Position, float, float, float, float) {}
void VectorImage::InsertLineTo(Position, float, float) {}
void VectorImage::InsertStroke(Position) {}
void VectorImage::InsertClipRect(Position, float, float, float, float) {}
void VectorImage::InsertClosePath(Position) {}
void VectorImage::InsertGSave(Position) {}
void VectorImage::InsertGRestore(Position) {}
void VectorImage::InsertComment(Position, const char*) {}

VectorWriteResult VectorImage::Write(const wchar_t*) {
    return VectorWriteResult::NotWritten;
}

void VectorImage::Clear() {
    commands.clear();
    tolerance = 0.0f;
    insertionPoint = commands.end();
}

bool VectorImage::IsSamePoint(float x0, float y0, float x1, float y1) const {
    return std::fabs(x0 - x1) <= tolerance && std::fabs(y0 - y1) <= tolerance;
}

VectorImage::Position VectorImage::Insert(Position at, VectorCommandKind kind,
                                          std::vector<float> values) {
    VectorCommand command;
    command.kind = kind;
    command.values = std::move(values);
    return commands.insert(at, std::move(command));
}
