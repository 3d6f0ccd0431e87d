#include "frame/save_failure.h"

#include <string>

#include <windows.h>

#include "frame/ini_handler.h"
#include "frame/language.h"
#include "frame/mem_ini_handler.h"
#include "frame/message_box.h"
#include "frame/text_format.h"

namespace {

// "The file could not be saved." and the path, through "%s".
constexpr int SaveFailedStringId = 10020;

// The same file, noting whether any write failed.
class FailureNotingIni : public IniHandler {
public:
    explicit FailureNotingIni(const IniHandler& ini) : IniHandler(ini) {}
    BOOL WriteString(const wchar_t* section, const wchar_t* key, const wchar_t* value) override {
        const BOOL written = IniHandler::WriteString(section, key, value);
        if (!written) failed = true;
        return written;
    }
    bool failed = false;
};

}  // namespace

void ReportSaveFailure(const wchar_t* path) {
    const wchar_t* format = GetString(SaveFailedStringId);
    const std::wstring text =
        Lnt4Text::FormatW(format != nullptr ? format : L"%s", path != nullptr ? path : L"");
    ShowMessage(text.c_str(), MB_ICONEXCLAMATION);
}

bool SaveToFileOrReport(const MemIniHandler& ini, const wchar_t* path) {
    std::string why;
    if (ini.SaveToFile(path, why)) return true;
    // The box says which file; the debug channel also says why, also in quiet mode.
    OutputDebugStringA(Lnt4Text::Format("Lintra: cannot write the settings file %s: %s\n",
                                        path != nullptr ? Lnt4Text::ToUtf8(path).c_str() : "",
                                        why.c_str())
                           .c_str());
    ReportSaveFailure(path);
    return false;
}

bool WriteOrReport(const IniHandler& ini, const std::function<void(IniHandler&)>& writes) {
    FailureNotingIni noting(ini);
    writes(noting);
    if (noting.failed) ReportSaveFailure(ini.GetPath());
    return !noting.failed;
}
