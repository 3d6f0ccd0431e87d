#include "line/ai_eps_image.h"

#include <stdexcept>
#include <string_view>

#include "frame/text_format.h"

namespace {

const char* const AiProlog[] = {
    "/m {moveto} def",
    "/l {lineto} def",
    "/B {} def",
    "/Lb {} def",
    "/LB {} def",
    "/Ln {} def",
    "/q {} def",
    "/h {closepath} def",
    "/W {clip} def",
    "/n {newpath} def",
    "/XA {setrgbcolor 4 {pop} repeat} def",
    "/d {setdash} def",
    "/w {setlinewidth} def",
    "/j {setlinejoin} def",
    "/J {setlinecap} def",
    "/*u {} def",
    "/S {stroke} def",
    "/*U {} def",
    "/Q {} def",
    "%%EndProlog",
};

}  // namespace

void AIEPSImage::InsertLayer(Position at, const wchar_t* name) {
    if (name == nullptr) throw std::invalid_argument("AIEPSImage::InsertLayer: no name");
    const std::string narrow = Lnt4Text::ToUtf8(name);
    InsertLayer(at, narrow.c_str());
}

void AIEPSImage::InsertLayer(Position at, const char* name) {
    if (name == nullptr) throw std::invalid_argument("AIEPSImage::InsertLayer: no name");
    Insert(at, VectorCommandKind::Layer)->text = name;
}

void AIEPSImage::InsertClipRect(Position at, float x0, float y0, float x1, float y1) {
    Insert(at, VectorCommandKind::BeginClipGroup);
    EPSImage::InsertClipRect(at, x0, y0, x1, y1);
}

void AIEPSImage::Optimize() {
    OptimizeWith(true);
}

std::string AIEPSImage::Text() const {
    const EPSBoundingBox& box = boundingBox;
    const float w = box.x1 - box.x0;
    const float h = box.y1 - box.y0;
    const float cx = (w + 1.0f) * 0.5f;
    const float cy = h * 0.5f - 0.5f;

    std::string out = "%!PS-Adobe-3.0 EPSF-3.0\n";
    out += "%%Creator: Adobe Illustrator(R) 8.0\n";
    out += "%%AI8_CreatorVersion: 13.0.2\n";
    out += Lnt4Text::Format("%%%%BoundingBox: %G %G %G %G\n", double{box.x0}, double{box.y0},
                            double{box.x1}, double{box.y1});
    out += Lnt4Text::Format("%%%%HiResBoundingBox: %G %G %G %G\n", double{box.x0}, double{box.y0},
                            double{box.x1}, double{box.y1});
    out += Lnt4Text::Format("%%AI3_TemplateBox: %G %G %G %G\n", double{cx}, double{cy}, double{cx},
                            double{cy});
    out += Lnt4Text::Format("%%AI5_ArtSize: %G %G\n", double{w}, double{h});
    out += RenderLine();
    for (const char* line : AiProlog) {
        out += line;
        out += "\n";
    }

    // Translate and scale are not written: they are applied to path points here.
    float tx = 0.0f, ty = 0.0f, sx = 1.0f, sy = 1.0f;
    bool layerOpen = false, clipGroupOpen = false, pathOpen = false;
    auto point = [&](float x, float y, const char* op) {
        const float px = sx * x + tx;
        const float py = sy * y + ty;
        AppendPoint(out, px, py, op);
    };
    auto closeLayer = [&] {
        if (clipGroupOpen) {
            out += "Q\n";
            clipGroupOpen = false;
        }
        out += "LB\n%AI5_EndLayer--\n";
    };

    for (const VectorCommand& command : commands) {
        if (!HasItsValues(command)) continue;
        const std::vector<float>& v = command.values;
        switch (command.kind) {
            case VectorCommandKind::MoveTo:
                if (pathOpen) out += "S\n";
                point(v[0], v[1], "m");
                pathOpen = true;
                break;
            case VectorCommandKind::Line:
                if (v.size() == 2) {
                    point(v[0], v[1], "l");
                } else if (v.size() == 4) {
                    if (pathOpen) out += "S\n";
                    point(v[0], v[1], "m");
                    point(v[2], v[3], "l");
                    pathOpen = true;
                }
                break;
            case VectorCommandKind::Stroke:
                out += "S\n";
                pathOpen = false;
                break;
            case VectorCommandKind::Translate:
                tx = v[0];
                ty = v[1];
                break;
            case VectorCommandKind::Scale:
                sx = v[0];
                sy = v[1];
                break;
            case VectorCommandKind::Color:
                out += Lnt4Text::Format("0 0 0 0 %G %G %G XA\n", double{v[0]}, double{v[1]},
                                        double{v[2]});
                break;
            case VectorCommandKind::NewPath:
                pathOpen = false;
                break;
            case VectorCommandKind::Layer: {
                // Illustrator shows the first layer and hides the later ones.
                int visible = 1;
                if (layerOpen) {
                    closeLayer();
                    visible = 0;
                }
                layerOpen = true;
                out += "%AI5_BeginLayer\n";
                out += Lnt4Text::Format("1 1 1 1 0 0 1 %d 79 128 255 0 50 Lb\n", visible);
                // A long line-set name is cut so that the line stays readable.
                constexpr std::string_view LayerName = " Ln\n";
                out += PostScriptString(command.text, DscMaxLineLength - (LayerName.size() - 1));
                out += LayerName;
                break;
            }
            case VectorCommandKind::BeginGroup:
                out += "*u\n";
                break;
            case VectorCommandKind::EndGroup:
                out += "*U\n";
                break;
            case VectorCommandKind::BeginClipGroup:
                out += "q\n";
                clipGroupOpen = true;
                break;
            case VectorCommandKind::ClipRect:
                // Stored coordinates: the clip is issued before the transform is set.
                AppendRectangle(out, v);
                AppendPoint(out, v[0], v[1], "l");
                out += "h\nW\nn\n";
                break;
            default:
                AppendCommonCommand(out, command);
                break;
        }
    }
    if (layerOpen) closeLayer();
    out += "%%PageTrailer\nshowpage\n%%Trailer\n%%EOF\n";
    return out;
}
