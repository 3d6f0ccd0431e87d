#include "host/render/render_element.h"

#include <algorithm>

IRenderElement::~IRenderElement() = default;
MaxRenderElement::~MaxRenderElement() = default;
BaseRenderElement::~BaseRenderElement() = default;

IRenderElementMgr::~IRenderElementMgr() {
    RemoveAllRenderElements();
}

IRenderElement* IRenderElementMgr::GetRenderElement(int i) {
    if (i < 0 || i >= NumRenderElements() || !elements[i]) return nullptr;
    return static_cast<IRenderElement*>(elements[i]->GetInterface(IREND_ELEM_INTERFACE));
}

BOOL IRenderElementMgr::AddRenderElement(ReferenceTarget* element) {
    if (!element || !element->GetInterface(IREND_ELEM_INTERFACE)) return FALSE;
    if (std::find(elements.begin(), elements.end(), element) != elements.end()) return FALSE;
    elements.push_back(nullptr);
    if (ReplaceReference(NumRefs() - 1, element) != REF_SUCCEED) {
        elements.pop_back();
        return FALSE;
    }
    return TRUE;
}

BOOL IRenderElementMgr::RemoveRenderElement(ReferenceTarget* element) {
    auto it = std::find(elements.begin(), elements.end(), element);
    if (!element || it == elements.end()) return FALSE;
    int i = static_cast<int>(it - elements.begin());
    ReplaceReference(i, nullptr);
    elements.erase(elements.begin() + i);
    return TRUE;
}

void IRenderElementMgr::RemoveAllRenderElements() {
    // From the back, so the indices of the references still held stay valid.
    while (!elements.empty()) {
        ReplaceReference(NumRefs() - 1, nullptr);
        elements.pop_back();
    }
}

RefTargetHandle IRenderElementMgr::GetReference(int i) {
    return i >= 0 && i < NumRefs() ? elements[i] : nullptr;
}

void IRenderElementMgr::SetReference(int i, RefTargetHandle target) {
    if (i >= 0 && i < NumRefs()) elements[i] = target;
}

namespace host {

IRenderElementMgr* RenderElementManager() {
    static IRenderElementMgr manager;
    return &manager;
}

}  // namespace host
