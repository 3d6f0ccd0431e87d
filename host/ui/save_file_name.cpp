#include "host/ui/save_file_name.h"

#include <algorithm>
#include <optional>
#include <string>

#include "host/ui/file_dialog.h"

namespace {

// The pairs as the system reads them: up to the first empty description.
std::vector<std::pair<std::wstring, std::wstring>> ReadFilters(const wchar_t* text) {
    std::vector<std::pair<std::wstring, std::wstring>> pairs;
    if (!text) return pairs;
    while (*text) {
        std::wstring description = text;
        text += description.size() + 1;
        std::wstring pattern = text;
        text += pattern.size() + 1;
        pairs.emplace_back(std::move(description), std::move(pattern));
    }
    return pairs;
}

std::wstring::size_type NameStart(const std::wstring& path) {
    const std::wstring::size_type slash = path.find_last_of(L"\\/:");
    return slash == std::wstring::npos ? 0 : slash + 1;
}

// Copies `text` cut to fit `size` characters with its terminator.
void CopyCut(const std::wstring& text, wchar_t* buffer, DWORD size) {
    if (!buffer || size == 0) return;
    const std::size_t n = std::min<std::size_t>(text.size(), size - 1);
    std::copy_n(text.data(), n, buffer);
    buffer[n] = L'\0';
}

}  // namespace

BOOL GetSaveFileNameW(LPOPENFILENAMEW ofn) {
    if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0) return FALSE;
    const wchar_t* end = std::find(ofn->lpstrFile, ofn->lpstrFile + ofn->nMaxFile, L'\0');
    if (end == ofn->lpstrFile + ofn->nMaxFile) return FALSE;  // no terminator to stop at

    host::FileDialogRequest request;
    request.save = true;
    if (ofn->lpstrTitle) request.title = ofn->lpstrTitle;
    request.filters = ReadFilters(ofn->lpstrFilter);
    if (ofn->lpstrDefExt) request.defaultExt = ofn->lpstrDefExt;
    request.initialFile.assign(ofn->lpstrFile, static_cast<std::size_t>(end - ofn->lpstrFile));
    request.flags = ofn->Flags;
    const std::optional<std::wstring> chosen = host::RunFileDialog(ofn->hwndOwner, request);
    if (!chosen || chosen->empty()) return FALSE;

    std::wstring path = *chosen;
    const std::wstring::size_type nameStart = NameStart(path);
    if (!request.defaultExt.empty() && path.find(L'.', nameStart) == std::wstring::npos)
        path += L"." + request.defaultExt;
    if (path.size() >= ofn->nMaxFile) return FALSE;
    CopyCut(path, ofn->lpstrFile, ofn->nMaxFile);
    CopyCut(path.substr(nameStart), ofn->lpstrFileTitle, ofn->nMaxFileTitle);
    return TRUE;
}
