#pragma once
// The file output effect, which writes each rendered frame's lines as EPS or Illustrator
// EPS. It draws nothing in the host's effect pass: the frame's last line effect calls
// OutputVectorFile, and every line effect draws once more into the vector image through
// the delegate GetLineDrawDelegate makes.

#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <iparamb2.h>
#include <render.h>

#include "frame/lnt4_block_object_of.h"
#include "frame/lnt4_class_desc.h"
#include "line/file_out_draw_delegate.h"

class CheckAbortCallback;
class IParamBlock2;
class ParamBlockDesc2;
class RemapDir;
class RenderGlobalContext;
class VectorImage;
namespace Lnt4Lib {
class LineEffectDrawDelegate;
}

// Block 0 "lintra4_fileout": the file.
enum FileOutParamId { fileout_fileType = 0, fileout_fileName = 1 };
// Block 1 "lintra4_fileout_line": what is written (id 2 is not used).
enum FileOutLineParamId {
    fileout_visibleLineEnable = 0,
    fileout_hiddenLineEnable = 1,
    fileout_outlineEnable = 3,
    fileout_objectEnable = 4,
    fileout_isectEnable = 5,
    fileout_smoothEnable = 6,
    fileout_matidEnable = 7,
    fileout_normalEnable = 8,
    fileout_linesetID = 9,
    fileout_selEnable = 10,
    fileout_wireEnable = 11,
};
// "fileType" values.
enum FileOutType { FileOutAIEPS = 0, FileOutEPS = 1 };

// The switch of each EdgeKind (by value) in block 1; -1 for the kinds that are never
// filtered. Wire and selected edges take the ids in the block's own order, 11 then 10.
inline constexpr std::array<ParamID, 10> kFileOutEdgeKindParams = {fileout_outlineEnable,
                                                                   fileout_objectEnable,
                                                                   fileout_isectEnable,
                                                                   fileout_smoothEnable,
                                                                   fileout_matidEnable,
                                                                   fileout_normalEnable,
                                                                   fileout_wireEnable,
                                                                   fileout_selEnable,
                                                                   -1,
                                                                   -1};

class CDescLnt4Fileout : public Lnt4ClassDesc {
public:
    CDescLnt4Fileout();
    void* Create(BOOL loading) override;
};

class Lnt4FileOut : public Lnt4BlockObjectOf<Effect> {
public:
    Lnt4FileOut();
    ~Lnt4FileOut() override;

    const MCHAR* GetName() override;
    void GetClassName(MSTR& s) override;
    // One sub-animatable, the file block, whatever the index.
    int NumSubs() override { return 1; }
    Animatable* SubAnim(int i) override;
    MSTR SubAnimName(int i) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    ReferenceTarget* Clone(RemapDir& remap) override;

    // The descriptor's rollouts, the file rollout run by the module's FileOutDlgProc.
    EffectParamDlg* CreateParamDialog(IRendParams* ip) override;

    // Called once per frame by the frame's last line effect, only with a render context.
    void OutputVectorFile(TimeValue t, RenderGlobalContext* gc, CheckAbortCallback* cb);
    // The delegate a line effect draws its strokes through for t; the names are the line
    // sets' by line-set index (empty where an entry is not a line set).
    std::shared_ptr<Lnt4Lib::LineEffectDrawDelegate> GetLineDrawDelegate(
        TimeValue t, const std::vector<std::wstring>& linesetNames) const;

private:
    std::unique_ptr<VectorImage> outputImage;  // only inside OutputVectorFile
    float outputWidth = 0.0f;
    float outputHeight = 0.0f;
};

// The filters of a block 1 at t; everything is written without a block.
FileOutFilters ReadFileOutFilters(IParamBlock2* block, TimeValue t);
// The image "fileType" selects: Illustrator 8 EPS for 0, EPS for 1, none otherwise.
std::unique_ptr<VectorImage> MakeFileOutImage(int fileType);
// The coordinate set-up of a frame width x height pixels: screen y grows downwards,
// PostScript y upwards; plain EPS also clips to the frame. Rounded joins and caps.
void SetUpFileOutImage(VectorImage& image, float width, float height);
// The file name of a frame of an animation: the frame number goes between base name and
// extension, at least four digits below 10000 ("lines0012.eps", "lines-005.eps").
std::wstring FileOutFrameName(const std::wstring& fileName, int frame);

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4FileoutBlockDescs();
