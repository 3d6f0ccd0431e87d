#pragma once
// The file output effect, which writes the lines as EPS or Illustrator EPS.

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "frame/lnt4_class_desc.h"
#include "host/render/render_effect.h"
#include "line/lnt4_block_object_of.h"

class CheckAbortCallback;
class ParamBlockDesc2;
class RenderGlobalContext;
namespace Lnt4Lib {
class LineEffectDrawDelegate;
}

class CDescLnt4Fileout : public Lnt4ClassDesc {
public:
    CDescLnt4Fileout();
    void* Create(BOOL loading) override;
};

class Lnt4Fileout : public Lnt4BlockObjectOf<Effect> {
public:
    Lnt4Fileout();

    // Called once per frame by the frame's last line effect. The vector writers arrive with
    // the file output's own settings; until then nothing is written.
    void OutputVectorFile(TimeValue /*t*/, RenderGlobalContext* /*gc*/,
                          CheckAbortCallback* /*cb*/) {}
    // The delegate a line effect draws its strokes through for t; the names are the line
    // sets' by line-set index. Null while there is no writer.
    std::shared_ptr<Lnt4Lib::LineEffectDrawDelegate> GetLineDrawDelegate(
        TimeValue /*t*/, const std::vector<std::wstring>& /*linesetNames*/) {
        return nullptr;
    }
};

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4FileoutBlockDescs();
