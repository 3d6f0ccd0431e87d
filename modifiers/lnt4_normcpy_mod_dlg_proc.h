#pragma once
// The normal copy modifier's rollout (dialog 9140): the block's controls, with the outputs'
// settings enabled only while their output is on, and the status text that says whether the
// edited applications can copy.

#include <string>

#include <iparamm2.h>

class Lnt4NormcpyMod;

class Lnt4NormcpyModDlgProc : public ParamMap2UserDlgProc {
public:
    static constexpr int ObjectPickId = 1001;
    static constexpr int StatusTextId = 1006;

    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override;
    // The module keeps the one instance; the maps only borrow it.
    void DeleteThis() override {}
    void SetThing(ReferenceTarget* m) override;
    void Update(TimeValue t) override { UpdateEnables(t); }

    void UpdateEnables(TimeValue t);
    // Shown only while a rollout is open.
    void SetStatusText(const std::wstring& text);

    Lnt4NormcpyMod* GetMod() const { return mod; }
    HWND Window() const { return dialog; }

private:
    Lnt4NormcpyMod* mod = nullptr;
    HWND dialog = nullptr;
};

// The module's one procedure, given to every normal copy rollout.
Lnt4NormcpyModDlgProc& GetNormcpyModDlgProc();
