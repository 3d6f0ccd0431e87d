#pragma once
// Encapsulated PostScript image: records every drawing command except layers, drops
// state commands that repeat the current state, joins connected segments into one path,
// and writes the file as CR LF text.

#include <string>

#include "line/vector_image.h"

struct EPSBoundingBox {
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
};

class EPSImage : public VectorImage {
public:
    void SetBoundingBox(float x0, float y0, float x1, float y1) override;
    void InsertTranslate(Position at, float tx, float ty) override;
    void InsertColor(Position at, float r, float g, float b) override;
    void InsertScale(Position at, float sx, float sy) override;
    void InsertLineWidth(Position at, float width) override;
    void InsertDash(Position at, const float* values, int n, float phase) override;
    void InsertLineJoin(Position at, int join) override;
    void InsertLineCap(Position at, int cap) override;
    void InsertNewPath(Position at) override;
    void InsertMoveTo(Position at, float x, float y) override;
    void InsertLine(Position at, float x0, float y0, float x1, float y1) override;
    void InsertLineTo(Position at, float x, float y) override;
    void InsertStroke(Position at) override;
    void InsertClipRect(Position at, float x0, float y0, float x1, float y1) override;
    void InsertClosePath(Position at) override;
    void InsertGSave(Position at) override;
    void InsertGRestore(Position at) override;
    void InsertComment(Position at, const char* text) override;

    void Optimize() override;
    VectorWriteResult Write(const wchar_t* path) override;
    void Clear() override;

    const EPSBoundingBox& BoundingBox() const { return boundingBox; }

    // The file's text with "\n" line ends (the text-mode file turns them into CR LF).
    virtual std::string Text() const;

protected:
    void OptimizeWith(bool wrapGroups);

    // The plug-in's version line, shared by both formats.
    static std::string RenderLine();
    static void AppendNumber(std::string& out, double value);
    static void AppendPoint(std::string& out, float x, float y, const char* op);
    // The four corners of a clip rectangle from two opposite ones, as "m l l l".
    static void AppendRectangle(std::string& out, const std::vector<float>& corners);
    static void AppendCommonCommand(std::string& out, const VectorCommand& command);
    static VectorWriteResult WriteText(const wchar_t* path, const std::string& text);

    EPSBoundingBox boundingBox;
};

// "(...)" with "\", "(" and ")" escaped and bytes outside printable ASCII as "\ddd", so
// scene text cannot end the string early and run as PostScript. At most maxLength
// characters, parentheses included: a longer text is cut before the escape or the UTF-8
// character that would not fit.
std::string PostScriptString(const std::string& text, std::size_t maxLength = std::string::npos);

// DSC readers stop a line at 255 characters, line break not counted.
inline constexpr std::size_t DscMaxLineLength = 255;
