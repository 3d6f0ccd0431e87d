#pragma once
// A list of drawing commands filled while a frame's lines are drawn, then optimised and
// written as a vector file. The base image records nothing; the EPS and Illustrator EPS
// images record and write.

#include <cstdint>
#include <list>
#include <string>
#include <vector>

enum class VectorCommandKind : std::int32_t {
    None = 0,  // emptied by a filter; never written
    MoveTo = 1,
    Line = 2,  // four values (a segment) or two (a LineTo)
    Stroke = 3,
    Translate = 4,
    Color = 5,
    Scale = 6,
    LineWidth = 7,
    Dash = 8,  // the dash values, then the phase
    LineJoin = 9,
    LineCap = 10,
    NewPath = 11,
    ClipRect = 12,
    ClosePath = 13,
    GSave = 14,
    GRestore = 15,
    Comment = 16,
    Layer = 17,
    BeginGroup = 101,
    EndGroup = 102,
    BeginClipGroup = 103,
};

struct VectorCommand {
    VectorCommandKind kind = VectorCommandKind::None;
    std::vector<float> values;  // coordinates, widths, colours and dashes
    std::int32_t integer = 0;   // join or cap
    std::string text;           // comment or layer name (8-bit)
};

// Whether the command holds the values its kind reads (a Line needs exactly two or four).
// The list is open to callers, so writers and optimisers skip a command that does not.
bool HasItsValues(const VectorCommand& command);

enum class VectorWriteResult {
    Written,
    NotWritten,  // the image has no file format
    OpenFailed,
    WriteFailed,
};

class VectorImage {
public:
    // A linked list, so the optimisers insert and delete in the middle while walking once.
    using CommandList = std::list<VectorCommand>;
    using Position = CommandList::iterator;

    VectorImage() = default;
    VectorImage(const VectorImage&) = delete;
    VectorImage& operator=(const VectorImage&) = delete;
    virtual ~VectorImage() = default;

    virtual void SetBoundingBox(float x0, float y0, float x1, float y1);
    virtual void InsertTranslate(Position at, float tx, float ty);
    void Translate(float tx, float ty) { InsertTranslate(insertionPoint, tx, ty); }
    virtual void InsertColor(Position at, float r, float g, float b);
    void SetColor(float r, float g, float b) { InsertColor(insertionPoint, r, g, b); }
    virtual void InsertScale(Position at, float sx, float sy);
    void Scale(float sx, float sy) { InsertScale(insertionPoint, sx, sy); }
    virtual void InsertLineWidth(Position at, float width);
    void SetLineWidth(float width) { InsertLineWidth(insertionPoint, width); }
    void InsertSolid(Position at) { InsertDash(at, nullptr, 0, 0.0f); }
    // Copies the n values and appends the phase. A negative n, or values missing for
    // n > 0, is refused with std::invalid_argument.
    virtual void InsertDash(Position at, const float* values, int n, float phase);
    void SetSolid() { SetDash(nullptr, 0, 0.0f); }
    void SetDash(const float* values, int n, float phase) {
        InsertDash(insertionPoint, values, n, phase);
    }
    virtual void InsertLineJoin(Position at, int join);
    void SetLineJoin(int join) { InsertLineJoin(insertionPoint, join); }
    virtual void InsertLineCap(Position at, int cap);
    void SetLineCap(int cap) { InsertLineCap(insertionPoint, cap); }
    virtual void InsertLayer(Position at, const wchar_t* name);
    virtual void InsertLayer(Position at, const char* name);
    void BeginLayer(const wchar_t* name) { InsertLayer(insertionPoint, name); }
    void BeginLayer(const char* name) { InsertLayer(insertionPoint, name); }
    virtual void InsertNewPath(Position at);
    void NewPath() { InsertNewPath(insertionPoint); }
    virtual void InsertMoveTo(Position at, float x, float y);
    void MoveTo(float x, float y) { InsertMoveTo(insertionPoint, x, y); }
    virtual void InsertLine(Position at, float x0, float y0, float x1, float y1);
    virtual void InsertLineTo(Position at, float x, float y);
    void Line(float x0, float y0, float x1, float y1) {
        InsertLine(insertionPoint, x0, y0, x1, y1);
    }
    void LineTo(float x, float y) { InsertLineTo(insertionPoint, x, y); }
    virtual void InsertStroke(Position at);
    void Stroke() { InsertStroke(insertionPoint); }
    virtual void InsertClipRect(Position at, float x0, float y0, float x1, float y1);
    void ClipRect(float x0, float y0, float x1, float y1) {
        InsertClipRect(insertionPoint, x0, y0, x1, y1);
    }
    virtual void InsertClosePath(Position at);
    void ClosePath() { InsertClosePath(insertionPoint); }
    virtual void InsertGSave(Position at);
    void GSave() { InsertGSave(insertionPoint); }
    virtual void InsertGRestore(Position at);
    void GRestore() { InsertGRestore(insertionPoint); }
    virtual void InsertComment(Position at, const char* text);
    void Comment(const char* text) { InsertComment(insertionPoint, text); }

    virtual bool SupportsLayers() const { return false; }
    virtual void Optimize() {}
    // Writes the whole file at the Windows path. A file that cannot be opened or written
    // is reported on the debug output with its path; a render goes on regardless.
    virtual VectorWriteResult Write(const wchar_t* path);
    virtual void Clear();

    // Both coordinate differences at most the tolerance (inclusive).
    bool IsSamePoint(float x0, float y0, float x1, float y1) const;

    CommandList& Commands() { return commands; }
    const CommandList& Commands() const { return commands; }
    float Tolerance() const { return tolerance; }
    void SetTolerance(float value) { tolerance = value; }

protected:
    Position Insert(Position at, VectorCommandKind kind, std::vector<float> values = {});

    CommandList commands;
    float tolerance = 0.0f;
    // Plain operations insert before it; nothing moves it off the end, so they append.
    Position insertionPoint = commands.end();
};
