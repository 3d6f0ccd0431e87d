#include "frame/static_interface.h"

#include <iparamb2.h>
#include <ref.h>

#include "frame/brush_modeless_dlg_user.h"
#include "frame/language.h"
#include "frame/lnt4_class_desc.h"
#include "frame/module_seams.h"
#include "frame/sub_object_editor.h"

namespace {
// Bound to the toon material's descriptor when the library initialises; listed among the
// host's core interfaces, with functions called on the interface itself.
// clang-format off
Lnt4StaticInterface staticInterface(
    LNT4_STATIC_INTERFACE_ID, L"Lnt4StaticInterface", 0, nullptr, FP_CORE | FP_STATIC_METHODS,
    lnt4static_openBrushSettings, L"openBrushSettings", 0, TYPE_BOOL, 0, 1,
        L"brush", 0, TYPE_REFTARG,
    lnt4static_getLangID, L"getLangID", 0, TYPE_INT, 0, 0,
    p_end);
// clang-format on
}  // namespace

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

BaseInterface* Lnt4StaticInterface::GetInterface(Interface_ID id) {
    if (id == FPINTERFACE_ID) return this;
    return FPStaticInterface::GetInterface(id);
}

Lnt4StaticInterface* GetLnt4StaticInterface() {
    return &staticInterface;
}
