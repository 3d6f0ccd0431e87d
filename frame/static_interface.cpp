#include "frame/static_interface.h"

#include <ref.h>

#include "frame/brush_modeless_dlg_user.h"
#include "frame/language.h"
#include "frame/lnt4_class_desc.h"
#include "frame/module_seams.h"
#include "frame/sub_object_editor.h"

namespace {
Lnt4StaticInterface staticInterface;
}  // namespace

// Bound to the toon material's descriptor when the library initialises; listed among the
// host's core interfaces, with functions called on the interface itself.
Lnt4StaticInterface::Lnt4StaticInterface()
    : FPStaticInterface(
          LNT4_STATIC_INTERFACE_ID, L"Lnt4StaticInterface", 0, nullptr, FP_CORE | FP_STATIC_METHODS,
          {{.id = lnt4static_openBrushSettings,
            .internalName = L"openBrushSettings",
            .resultType = TYPE_BOOL,
            .params = {{.internalName = L"brush", .type = TYPE_REFTARG}}},
           {.id = lnt4static_getLangID, .internalName = L"getLangID", .resultType = TYPE_INT}}) {}

bool Lnt4StaticInterface::openBrushSettings(ReferenceTarget* brush) {
    // The brush's descriptor is a texture map's, so this also checks the super class.
    if (!IsOfClass(brush, GetLnt4BrushDesc())) return false;
    auto* editable = dynamic_cast<BrushModelessDlgUser*>(brush);
    if (editable == nullptr) return false;
    ShowSubObjectEditor(editable, editable);
    return true;
}

int Lnt4StaticInterface::getLangID() {
    return GetLanguage();
}

FPStatus Lnt4StaticInterface::Dispatch(FunctionID fid, TimeValue /*t*/, FPValue& result,
                                       FPParams* params) {
    switch (fid) {
        case lnt4static_openBrushSettings:
            if (params == nullptr || params->params.Count() < 1 ||
                params->params[0].type != TYPE_REFTARG)
                return FPS_FAIL;
            result.LoadBool(openBrushSettings(params->params[0].r));
            return FPS_OK;
        case lnt4static_getLangID:
            result.LoadInt(getLangID());
            return FPS_OK;
        default:
            return FPS_NO_SUCH_FUNCTION;
    }
}

BaseInterface* Lnt4StaticInterface::GetInterface(Interface_ID id) {
    if (id == FPINTERFACE_ID) return this;
    return FPStaticInterface::GetInterface(id);
}

Lnt4StaticInterface* GetLnt4StaticInterface() {
    return &staticInterface;
}
