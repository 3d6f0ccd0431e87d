#include "line/lnt4_fileout.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include <hold.h>
#include <iparamb2.h>
#include <iparamm2.h>
#include <maxapi.h>
#include <plugapi.h>
#include <ref.h>
#include <render.h>
#include <shlobj.h>
#include <windows.h>

#include "engine/edge_kind.h"
#include "engine/line_effect_draw_delegate.h"
#include "frame/clone_references.h"
#include "frame/current_time.h"
#include "frame/language.h"
#include "frame/module_seams.h"
#include "line/ai_eps_image.h"
#include "line/eps_image.h"
#include "line/file_out_dlg_proc.h"
#include "line/line_filter_params.h"
#include "line/line_render_state.h"
#include "line/lnt4_line.h"

namespace {

// Neither parameter has an automatic control: FileOutDlgProc drives the combo box, the
// path text and the two buttons.
// clang-format off
ParamBlockDesc2 fileoutBlockDesc0(
    0, L"lintra4_fileout", 0, nullptr, P_AUTO_CONSTRUCT | P_AUTO_UI, 0,
    9147, 13001, 0, 0, nullptr,
    fileout_fileType, L"fileType", TYPE_INT, 0, 3010, p_default, FileOutAIEPS, p_range, 0, 1, p_end,
    fileout_fileName, L"fileName", TYPE_STRING, 0, 3011, p_default, L"", p_end,
    p_end);
// clang-format on
// clang-format off
ParamBlockDesc2 fileoutBlockDesc1(
    1, L"lintra4_fileout_line", 0, nullptr, P_AUTO_CONSTRUCT | P_AUTO_UI, 1,
    9148, 13002, 0, 0, nullptr,
    LNT4_LINE_FILTER_SWITCH(fileout_visibleLineEnable, L"visibleLineEnable", 1138, 7012),
    LNT4_LINE_FILTER_SWITCH(fileout_hiddenLineEnable, L"hiddenLineEnable", 1139, 7013),
    LNT4_LINE_FILTER_SWITCH(fileout_outlineEnable, L"outlineEnable", 1142, 7015),
    LNT4_LINE_FILTER_SWITCH(fileout_objectEnable, L"objectEnable", 1143, 7016),
    LNT4_LINE_FILTER_SWITCH(fileout_isectEnable, L"isectEnable", 1144, 7017),
    LNT4_LINE_FILTER_SWITCH(fileout_smoothEnable, L"smoothEnable", 1145, 7018),
    LNT4_LINE_FILTER_SWITCH(fileout_matidEnable, L"matidEnable", 1146, 7019),
    LNT4_LINE_FILTER_SWITCH(fileout_normalEnable, L"normalEnable", 1147, 7020),
    LNT4_LINE_FILTER_SWITCH(fileout_selEnable, L"selEnable", 1148, 7022),
    LNT4_LINE_FILTER_SWITCH(fileout_wireEnable, L"wireEnable", 1149, 7023),
    LNT4_LINESET_ID_SWITCHES(fileout_linesetID, 7021),
    p_end);
// clang-format on
ParamBlockDesc2* const fileoutBlockDescs[] = {&fileoutBlockDesc0, &fileoutBlockDesc1};

const wchar_t* TextOrEmpty(const wchar_t* text) {
    return text ? text : L"";
}

// A time between two frames takes the number of the one nearer zero.
int FrameNumber(TimeValue t) {
    return t / std::max(GetTicksPerFrame(), 1);
}

}  // namespace

CDescLnt4Fileout::CDescLnt4Fileout()
    : Lnt4ClassDesc({.internalName = L"Lintra4_Fileout",
                     .classId = Class_ID(0x4ce84a1b, 0x663e60cf),
                     .superClassId = RENDER_EFFECT_CLASS_ID,
                     .isPublic = true,
                     .displayNameId = 13000}) {}

void* CDescLnt4Fileout::Create(BOOL /*loading*/) {
    return CreateObject<Lnt4FileOut>();
}

Lnt4FileOut::Lnt4FileOut() : Lnt4BlockObjectOf<Effect>(*GetLnt4FileoutDesc()) {}

std::span<ParamBlockDesc2* const> GetLnt4FileoutBlockDescs() {
    return fileoutBlockDescs;
}

Lnt4FileOut::~Lnt4FileOut() = default;

const MCHAR* Lnt4FileOut::GetName() {
    return TextOrEmpty(GetString(FileOutputNameStringId));
}

void Lnt4FileOut::GetClassName(MSTR& s) {
    s = TextOrEmpty(GetString(FileOutputNameStringId));
}

Animatable* Lnt4FileOut::SubAnim(int /*i*/) {
    return GetParamBlock(0);
}

MSTR Lnt4FileOut::SubAnimName(int /*i*/) {
    return TextOrEmpty(GetString(FileOutputNameStringId));
}

RefResult Lnt4FileOut::NotifyRefChanged(const Interval& /*changeInt*/, RefTargetHandle /*hTarget*/,
                                        PartID& /*partID*/, RefMessage message,
                                        BOOL /*propagate*/) {
    if (message == REFMSG_CHANGE) {
        fileoutBlockDesc0.InvalidateUI();
        fileoutBlockDesc1.InvalidateUI();
    }
    return REF_SUCCEED;
}

ReferenceTarget* Lnt4FileOut::Clone(RemapDir& remap) {
    auto* clone = new Lnt4FileOut();  // the remap's caller takes ownership
    {
        SuspendAll suspendUndo(TRUE, TRUE);
        CloneReferencesInto(*this, *clone, remap, NumRefs());
    }
    BaseClone(this, clone, remap);
    return clone;
}

EffectParamDlg* Lnt4FileOut::CreateParamDialog(IRendParams* ip) {
    IAutoEParamDlg* dlg = GetLnt4FileoutDesc()->CreateParamDialogs(ip, this);
    IParamMap2* map = dlg ? dlg->GetMap() : nullptr;
    if (map && map->GetHWnd()) {
        map->SetUserDlgProc(GetFileOutDlgProc());
        // The dialog exists before its procedure is installed, so its opening runs here.
        GetFileOutDlgProc()->DlgProc(CurrentTime(), map, map->GetHWnd(), WM_INITDIALOG, 0, 0);
    }
    return dlg;
}

void Lnt4FileOut::OutputVectorFile(TimeValue t, RenderGlobalContext* gc, CheckAbortCallback* cb) {
    IParamBlock2* block = GetParamBlock(0);
    // The size of the output comes from the render context; without one there is no file.
    if (!block || !gc) return;
    // Name and type are read at time 0: they cannot be animated in effect.
    const std::wstring fileName = TextOrEmpty(block->GetStr(fileout_fileName, 0));
    if (fileName.empty()) return;
    std::unique_ptr<VectorImage> image = MakeFileOutImage(block->GetInt(fileout_fileType, 0));
    if (!image) return;

    // The delegates borrow the image; it goes with this call, however the call ends.
    struct DropImage {
        std::unique_ptr<VectorImage>& image;
        ~DropImage() { image.reset(); }
    } dropImage{outputImage};
    outputImage = std::move(image);
    outputWidth = static_cast<float>(gc->devWidth);
    outputHeight = static_cast<float>(gc->devHeight);
    SetUpFileOutImage(*outputImage, outputWidth, outputHeight);
    const bool numbered = GetCOREInterface()->GetRendTimeType() != REND_TIMESINGLE;

    const Tab<Lnt4Line*> lines = GetActiveLineEffects(t);
    for (int i = 0; i < lines.Count(); ++i)
        lines[i]->DrawForFileOutput(this, t, gc, cb);

    if (cb && cb->Check()) return;
    outputImage->Optimize();
    const std::wstring path = numbered ? FileOutFrameName(fileName, FrameNumber(t)) : fileName;
    // A file that cannot be written is reported on the debug output by the image; the
    // render goes on.
    outputImage->Write(path.c_str());
}

std::shared_ptr<Lnt4Lib::LineEffectDrawDelegate> Lnt4FileOut::GetLineDrawDelegate(
    TimeValue t, const std::vector<std::wstring>& linesetNames) const {
    // The host's block accessors are not const; reading the filters changes nothing.
    IParamBlock2* block = const_cast<Lnt4FileOut*>(this)->GetParamBlock(1);
    return std::make_shared<LineEffectDrawDelegateForFileOut>(
        linesetNames, outputWidth, outputHeight, outputImage.get(), ReadFileOutFilters(block, t));
}

FileOutFilters ReadFileOutFilters(IParamBlock2* block, TimeValue t) {
    FileOutFilters filters;
    if (!block) return filters;
    filters.visibleEnabled = block->GetInt(fileout_visibleLineEnable, t) != 0;
    filters.hiddenEnabled = block->GetInt(fileout_hiddenLineEnable, t) != 0;
    filters.excludedEdgeKinds.reserve(kFileOutEdgeKindParams.size());
    for (std::size_t kind = 0; kind < kFileOutEdgeKindParams.size(); ++kind) {
        const ParamID id = kFileOutEdgeKindParams[kind];
        if (id >= 0 && block->GetInt(id, t) == 0)
            filters.excludedEdgeKinds.push_back(static_cast<std::int32_t>(kind));
    }
    filters.excludedLineSetIds.reserve(LineSetIdCount);
    for (int i = 0; i < LineSetIdCount; ++i)
        if (block->GetInt(fileout_linesetID, t, i) == 0)
            filters.excludedLineSetIds.push_back(i + 1);
    return filters;
}

std::unique_ptr<VectorImage> MakeFileOutImage(int fileType) {
    switch (fileType) {
        case FileOutAIEPS:
            return std::make_unique<AIEPSImage>();
        case FileOutEPS:
            return std::make_unique<EPSImage>();
        default:
            return nullptr;
    }
}

void SetUpFileOutImage(VectorImage& image, float width, float height) {
    image.SetTolerance(0.01f);
    image.SetBoundingBox(0.0f, 0.0f, width, height);
    image.Translate(0.0f, height);
    image.Scale(1.0f, -1.0f);
    // Plain EPS only; in an Illustrator file a clip opens a clip group.
    if (!image.SupportsLayers()) image.ClipRect(0.0f, 0.0f, width, height);
    image.SetLineJoin(1);
    image.SetLineCap(1);
}

std::wstring FileOutFrameName(const std::wstring& fileName, int frame) {
    MSTR folder, base, extension;
    BMMSplitFilename(fileName.c_str(), folder, base, extension);
    // At least four digits, the sign counting as one ("-005"); larger numbers in full.
    wchar_t frameText[16];
    std::swprintf(frameText, std::size(frameText), L"%04d", frame);
    return std::wstring(folder.data()) + base.data() + frameText + extension.data();
}
