#include "line/lnt4_fileout.h"

#include "engine/line_effect_draw_delegate.h"
#include "frame/class_desc_accessors.h"
#include "host/pb2/auto_rollouts.h"
#include "host/pb2/param_block_desc2.h"
#include "host/plugin/superclass_ids.h"
#include "line/file_out_dlg_proc.h"
#include "line/vector_image.h"

namespace {

ParamBlockDesc2 fileoutBlockDesc0({.id = 0,
                                   .internalName = L"lintra4_fileout",
                                   .flags = P_AUTO_CONSTRUCT | P_AUTO_UI,
                                   .refNo = 0,
                                   .dialogId = 9147,
                                   .titleId = 13001});
ParamBlockDesc2 fileoutBlockDesc1(
    {.id = 1, .internalName = L"lintra4_fileout_line", .flags = P_AUTO_CONSTRUCT, .refNo = 1});
ParamBlockDesc2* const fileoutBlockDescs[] = {&fileoutBlockDesc0, &fileoutBlockDesc1};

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

EffectParamDlg* Lnt4FileOut::CreateParamDialog(IRendParams* ip) {
    IAutoEParamDlg* dlg = GetLnt4FileoutDesc()->CreateParamDialogs(ip, this);
    IParamMap2* map = dlg && dlg->NumMaps() > 0 ? dlg->GetMap(0) : nullptr;
    if (map && map->GetHWnd()) {
        map->SetUserDlgProc(GetFileOutDlgProc());
        // The dialog exists before its procedure is installed, so its opening runs here.
        GetFileOutDlgProc()->DlgProc(map->GetTime(), map, map->GetHWnd(), WM_INITDIALOG, 0, 0);
    }
    return dlg;
}

void Lnt4FileOut::OutputVectorFile(TimeValue /*t*/, RenderGlobalContext* /*gc*/,
                                   CheckAbortCallback* /*cb*/) {}

std::shared_ptr<Lnt4Lib::LineEffectDrawDelegate> Lnt4FileOut::GetLineDrawDelegate(
    TimeValue /*t*/, const std::vector<std::wstring>& /*linesetNames*/) const {
    return nullptr;
}
