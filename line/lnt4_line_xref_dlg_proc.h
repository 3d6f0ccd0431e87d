#pragma once
// The external line reference's rollout: the names of the line effects it renders and the
// priority of the helper it stands for.

#include <memory>
#include <string>

#include <iparamm2.h>

class ListboxExtension;
class Lnt4LineXref;

class Lnt4LineXrefDlgProc : public ParamMap2UserDlgProc {
public:
    explicit Lnt4LineXrefDlgProc(Lnt4LineXref* effect) : effect(effect) {}
    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override;
    void DeleteThis() override { delete this; }
    void SetThing(ReferenceTarget* m) override;

    // Refills the list on the extension's 1 ms deadline, outside the current message.
    void StartRefill();
    void UpdatePriorityLabel();
    void RefreshXrefList();

private:
    Lnt4LineXref* effect;
    HWND window = nullptr;
    std::shared_ptr<ListboxExtension> xrefList;
    std::wstring labelFormat;
};
