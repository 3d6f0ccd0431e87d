#pragma once
// The host's render element manager. It references every element it lists; removing one
// releases that reference (the element goes when nothing else holds it).

#include <vector>

#include "host/ref/reference_maker.h"
#include "host/render/render_element.h"

namespace host {

class HostRenderElementMgr : public IRenderElementMgr, public ReferenceMaker {
public:
    HostRenderElementMgr() = default;
    ~HostRenderElementMgr() override;

    BOOL AddRenderElement(ReferenceTarget* element) override;
    BOOL RemoveRenderElement(ReferenceTarget* element) override;
    void RemoveAllRenderElements() override;
    int NumRenderElements() override { return static_cast<int>(elements.size()); }
    IRenderElement* GetRenderElement(int index) override;
    FPInterfaceDesc* GetDesc() override { return nullptr; }

    int NumRefs() override { return static_cast<int>(elements.size()); }
    RefTargetHandle GetReference(int i) override;
    void SetReference(int i, RefTargetHandle target) override;
    void GetClassName(MSTR& s) override { s = L"RenderElementMgr"; }

private:
    std::vector<RefTargetHandle> elements;
};

// The scene's render element manager.
HostRenderElementMgr* RenderElementManager();

}  // namespace host
