#include "host/render/host_render_element_mgr.h"

#include <algorithm>

namespace host {

HostRenderElementMgr::~HostRenderElementMgr() {
    RemoveAllRenderElements();
}

IRenderElement* HostRenderElementMgr::GetRenderElement(int index) {
    if (index < 0 || index >= NumRenderElements() || !elements[index]) return nullptr;
    return static_cast<IRenderElement*>(elements[index]->GetInterface(IREND_ELEM_INTERFACE));
}

BOOL HostRenderElementMgr::AddRenderElement(ReferenceTarget* element) {
    if (!element || !element->GetInterface(IREND_ELEM_INTERFACE)) return FALSE;
    if (std::find(elements.begin(), elements.end(), element) != elements.end()) return FALSE;
    elements.push_back(nullptr);
    if (ReplaceReference(NumRefs() - 1, element) != REF_SUCCEED) {
        elements.pop_back();
        return FALSE;
    }
    return TRUE;
}

BOOL HostRenderElementMgr::RemoveRenderElement(ReferenceTarget* element) {
    auto it = std::find(elements.begin(), elements.end(), element);
    if (!element || it == elements.end()) return FALSE;
    int i = static_cast<int>(it - elements.begin());
    ReplaceReference(i, nullptr);
    elements.erase(elements.begin() + i);
    return TRUE;
}

void HostRenderElementMgr::RemoveAllRenderElements() {
    // From the back, so the indices of the references still held stay valid.
    while (!elements.empty()) {
        ReplaceReference(NumRefs() - 1, nullptr);
        elements.pop_back();
    }
}

RefTargetHandle HostRenderElementMgr::GetReference(int i) {
    return i >= 0 && i < NumRefs() ? elements[i] : nullptr;
}

void HostRenderElementMgr::SetReference(int i, RefTargetHandle target) {
    if (i >= 0 && i < NumRefs()) elements[i] = target;
}

HostRenderElementMgr* RenderElementManager() {
    static HostRenderElementMgr manager;
    return &manager;
}

}  // namespace host
