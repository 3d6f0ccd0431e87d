#include "line/eps_image.h"

#include <charconv>
#include <cstdio>
#include <stdexcept>

#include "frame/lnt4_version.h"
#include "frame/text_format.h"
#include "line/vector_file_writer.h"

namespace {

const char* const EpsDefinitions[] = {
    "/m {moveto} def",       "/l {lineto} def",  "/h {closepath} def",    "/W {clip} def",
    "/n {newpath} def",      "/d {setdash} def", "/w {setlinewidth} def", "/j {setlinejoin} def",
    "/J {setlinecap} def",   "/S {stroke} def",  "/_t {translate} def",   "/_s {scale} def",
    "/_c {setrgbcolor} def",
};

}  // namespace

void EPSImage::SetBoundingBox(float x0, float y0, float x1, float y1) {
    boundingBox = {x0, y0, x1, y1};
}
void EPSImage::InsertTranslate(Position at, float tx, float ty) {
    Insert(at, VectorCommandKind::Translate, {tx, ty});
}
void EPSImage::InsertColor(Position at, float r, float g, float b) {
    Insert(at, VectorCommandKind::Color, {r, g, b});
}
void EPSImage::InsertScale(Position at, float sx, float sy) {
    Insert(at, VectorCommandKind::Scale, {sx, sy});
}
void EPSImage::InsertLineWidth(Position at, float width) {
    Insert(at, VectorCommandKind::LineWidth, {width});
}
void EPSImage::InsertDash(Position at, const float* values, int n, float phase) {
    if (n < 0 || (n > 0 && values == nullptr))
        throw std::invalid_argument("EPSImage::InsertDash: a negative count or no values");
    std::vector<float> dash(values, values + n);
    dash.push_back(phase);
    Insert(at, VectorCommandKind::Dash, std::move(dash));
}
void EPSImage::InsertLineJoin(Position at, int join) {
    Insert(at, VectorCommandKind::LineJoin)->integer = join;
}
void EPSImage::InsertLineCap(Position at, int cap) {
    Insert(at, VectorCommandKind::LineCap)->integer = cap;
}
void EPSImage::InsertNewPath(Position at) {
    Insert(at, VectorCommandKind::NewPath);
}
void EPSImage::InsertMoveTo(Position at, float x, float y) {
    Insert(at, VectorCommandKind::MoveTo, {x, y});
}
void EPSImage::InsertLine(Position at, float x0, float y0, float x1, float y1) {
    Insert(at, VectorCommandKind::Line, {x0, y0, x1, y1});
}
void EPSImage::InsertLineTo(Position at, float x, float y) {
    Insert(at, VectorCommandKind::Line, {x, y});
}
void EPSImage::InsertStroke(Position at) {
    Insert(at, VectorCommandKind::Stroke);
}
void EPSImage::InsertClipRect(Position at, float x0, float y0, float x1, float y1) {
    Insert(at, VectorCommandKind::ClipRect, {x0, y0, x1, y1});
}
void EPSImage::InsertClosePath(Position at) {
    Insert(at, VectorCommandKind::ClosePath);
}
void EPSImage::InsertGSave(Position at) {
    Insert(at, VectorCommandKind::GSave);
}
void EPSImage::InsertGRestore(Position at) {
    Insert(at, VectorCommandKind::GRestore);
}
void EPSImage::InsertComment(Position at, const char* text) {
    if (text == nullptr) throw std::invalid_argument("EPSImage::InsertComment: no text");
    Insert(at, VectorCommandKind::Comment)->text = text;
}

void EPSImage::Clear() {
    VectorImage::Clear();
    boundingBox = {};
}

void EPSImage::Optimize() {
    OptimizeWith(false);
}

// One walk over the list. State commands that repeat the current state go; a segment
// that starts where the path stands becomes a LineTo, so connected segments make one
// path. With groups, every stroked path is wrapped in a group for Illustrator.
void EPSImage::OptimizeWith(bool wrapGroups) {
    bool pathStarted = false;  // survives a Stroke: only NewPath ends it
    float lastX = 0.0f, lastY = 0.0f;
    std::vector<float> width{1.0f};
    std::vector<float> color{0.0f, 0.0f, 0.0f};
    std::vector<float> dash{0.0f};  // no values, phase 0
    int join = 0, cap = 0;
    bool groupOpen = false;

    auto openGroup = [&](Position before) {
        if (wrapGroups && !groupOpen) {
            Insert(before, VectorCommandKind::BeginGroup);
            groupOpen = true;
        }
    };
    // Deletes a repeat of the state, else makes it the state. Answers the next command.
    auto keepIfChanged = [&](Position at, std::vector<float>& state) {
        if (at->values == state) return commands.erase(at);
        state = at->values;
        return std::next(at);
    };
    auto keepIfChangedInt = [&](Position at, int& state) {
        if (at->integer == state) return commands.erase(at);
        state = at->integer;
        return std::next(at);
    };

    for (auto it = commands.begin(); it != commands.end();) {
        VectorCommand& command = *it;
        if (!HasItsValues(command)) {
            ++it;
            continue;
        }
        switch (command.kind) {
            case VectorCommandKind::MoveTo:
                openGroup(it);
                pathStarted = true;
                lastX = command.values[0];
                lastY = command.values[1];
                ++it;
                break;
            case VectorCommandKind::Line:
                if (command.values.size() == 4) {
                    const float x0 = command.values[0], y0 = command.values[1];
                    const float x1 = command.values[2], y1 = command.values[3];
                    if (pathStarted && IsSamePoint(lastX, lastY, x0, y0)) {
                        // Becomes a LineTo where it stands: the same as a new command in its
                        // place, without a free and an allocation per joined segment.
                        command.values = {x1, y1};
                        ++it;
                    } else {
                        if (!pathStarted) {
                            openGroup(it);
                            pathStarted = true;
                        }
                        ++it;
                    }
                    lastX = x1;
                    lastY = y1;
                } else {
                    if (command.values.size() == 2) {
                        lastX = command.values[0];
                        lastY = command.values[1];
                    }
                    ++it;
                }
                break;
            case VectorCommandKind::NewPath:
                openGroup(it);
                pathStarted = false;
                ++it;
                break;
            case VectorCommandKind::Stroke:
                ++it;
                if (wrapGroups && groupOpen) {
                    Insert(it, VectorCommandKind::EndGroup);
                    groupOpen = false;
                }
                break;
            case VectorCommandKind::Layer:
                if (wrapGroups && groupOpen) {
                    Insert(it, VectorCommandKind::EndGroup);
                    groupOpen = false;
                }
                ++it;
                break;
            case VectorCommandKind::Color:
                it = keepIfChanged(it, color);
                break;
            case VectorCommandKind::LineWidth:
                it = keepIfChanged(it, width);
                break;
            case VectorCommandKind::Dash:
                it = keepIfChanged(it, dash);
                break;
            case VectorCommandKind::LineJoin:
                it = keepIfChangedInt(it, join);
                break;
            case VectorCommandKind::LineCap:
                it = keepIfChangedInt(it, cap);
                break;
            default:
                ++it;
                break;
        }
    }
}

std::string EPSImage::RenderLine() {
    return Lnt4Text::Format("%%Render:QUOLT_Lintra_%d.%d%d\n", Lnt4VersionMajor, Lnt4VersionMinor,
                            Lnt4VersionRevision);
}

// Points make up most of a file, so numbers skip printf's machinery: to_chars with a
// precision writes what "%.6g" writes, and "%G" is that in upper case ("1E+06", "INF").
void EPSImage::AppendNumber(std::string& out, double value) {
    char text[32];
    char* const end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6).ptr;
    for (char* c = text; c != end; ++c)
        if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
    out.append(text, end);
}

void EPSImage::AppendPoint(std::string& out, float x, float y, const char* op) {
    AppendNumber(out, x);
    out += ' ';
    AppendNumber(out, y);
    out += ' ';
    out += op;
    out += '\n';
}

void EPSImage::AppendRectangle(std::string& out, const std::vector<float>& corners) {
    AppendPoint(out, corners[0], corners[1], "m");
    AppendPoint(out, corners[2], corners[1], "l");
    AppendPoint(out, corners[2], corners[3], "l");
    AppendPoint(out, corners[0], corners[3], "l");
}

// Width, dash, join, cap, close path and comments read the same in both formats; other
// kinds write nothing.
void EPSImage::AppendCommonCommand(std::string& out, const VectorCommand& command) {
    switch (command.kind) {
        case VectorCommandKind::LineWidth:
            AppendNumber(out, command.values[0]);
            out += " w\n";
            break;
        case VectorCommandKind::Dash:
            out += "[";
            for (std::size_t i = 0; i + 1 < command.values.size(); ++i) {
                AppendNumber(out, command.values[i]);
                out += " ";
            }
            out += "] ";
            AppendNumber(out, command.values.back());
            out += " d\n";
            break;
        case VectorCommandKind::LineJoin:
            out += Lnt4Text::Format("%d j\n", command.integer);
            break;
        case VectorCommandKind::LineCap:
            out += Lnt4Text::Format("%d J\n", command.integer);
            break;
        case VectorCommandKind::ClosePath:
            out += "h\n";
            break;
        case VectorCommandKind::Comment:
            out += "%" + command.text + "\n";
            break;
        default:
            break;
    }
}

std::string EPSImage::Text() const {
    std::string out;
    out.reserve(commands.size() * 20);  // about one line of two numbers per command
    out += "%!PS-Adobe-3.0 EPSF-3.0\n";
    out += Lnt4Text::Format("%%%%BoundingBox: %G %G %G %G\n", double{boundingBox.x0},
                            double{boundingBox.y0}, double{boundingBox.x1}, double{boundingBox.y1});
    out += RenderLine();
    for (const char* line : EpsDefinitions) {
        out += line;
        out += "\n";
    }
    for (const VectorCommand& command : commands) {
        if (!HasItsValues(command)) continue;
        const std::vector<float>& v = command.values;
        switch (command.kind) {
            case VectorCommandKind::MoveTo:
                AppendPoint(out, v[0], v[1], "m");
                break;
            case VectorCommandKind::Line:
                if (v.size() == 2) {
                    AppendPoint(out, v[0], v[1], "l");
                } else if (v.size() == 4) {
                    AppendPoint(out, v[0], v[1], "m");
                    AppendPoint(out, v[2], v[3], "l");
                }
                break;
            case VectorCommandKind::Stroke:
                out += "S\n";
                break;
            case VectorCommandKind::Translate:
                AppendPoint(out, v[0], v[1], "_t");
                break;
            case VectorCommandKind::Color:
                out += Lnt4Text::Format("%G %G %G _c\n", double{v[0]}, double{v[1]}, double{v[2]});
                break;
            case VectorCommandKind::Scale:
                AppendPoint(out, v[0], v[1], "_s");
                break;
            case VectorCommandKind::NewPath:
                out += "n\n";
                break;
            case VectorCommandKind::ClipRect:
                out += "n\n";
                AppendRectangle(out, v);
                out += "h\nW\n";
                break;
            case VectorCommandKind::GSave:
                out += "gsave\n";
                break;
            case VectorCommandKind::GRestore:
                out += "grestore\n";
                break;
            default:
                AppendCommonCommand(out, command);
                break;
        }
    }
    out += "%%EOF\n";
    return out;
}

VectorWriteResult EPSImage::Write(const wchar_t* path) {
    return WriteText(path, Text());
}

// A failure is a render-time failure: one debug-output line with the path and the reason,
// and the render goes on.
VectorWriteResult EPSImage::WriteText(const wchar_t* path, const std::string& text) {
    return WriteVectorFile(path, text);
}

namespace {

bool NeedsBackslash(char c) {
    return c == '\\' || c == '(' || c == ')';
}

bool NeedsOctal(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte > 0x7e;
}

// What one byte becomes inside a PostScript string.
void AppendEscaped(std::string& out, char c) {
    if (NeedsBackslash(c)) {
        out += '\\';
        out += c;
    } else if (NeedsOctal(c)) {
        out += Lnt4Text::Format("\\%03o", static_cast<unsigned char>(c));
    } else {
        out += c;
    }
}

std::size_t EscapedLength(char c) {
    return NeedsBackslash(c) ? 2 : NeedsOctal(c) ? 4 : 1;
}

bool IsUtf8Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

std::string PostScriptString(const std::string& text, std::size_t maxLength) {
    // Cut between whole characters: an escape is never split, nor a UTF-8 sequence.
    const std::size_t room = maxLength < 2 ? 0 : maxLength - 2;
    std::size_t bodyLength = 0;
    std::size_t kept = 0;
    for (; kept < text.size(); ++kept) {
        const std::size_t length = EscapedLength(text[kept]);
        if (bodyLength + length > room) break;
        bodyLength += length;
    }
    if (kept < text.size())
        while (kept > 0 && IsUtf8Continuation(text[kept]))
            --kept;
    std::string out = "(";
    for (std::size_t i = 0; i < kept; ++i)
        AppendEscaped(out, text[i]);
    out += ")";
    return out;
}
