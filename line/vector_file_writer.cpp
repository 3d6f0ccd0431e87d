#include "line/vector_file_writer.h"

#include <windows.h>

#include "frame/settings_file.h"
#include "frame/text_format.h"

namespace {

void Report(const char* cannot, const std::string& shown, const std::string& why) {
    OutputDebugStringA(Lnt4Text::Format("Lintra: cannot %s the vector file %s: %s\n", cannot,
                                        shown.c_str(), why.c_str())
                           .c_str());
}

}  // namespace

VectorWriteResult WriteVectorFile(const wchar_t* path, const std::string& text) {
    const std::string shown = path != nullptr ? Lnt4Text::ToUtf8(path) : std::string("(none)");
    std::string why;
    switch (WriteWholeTextFile(path, text, why)) {
        case WholeFileWrite::Written:
            return VectorWriteResult::Written;
        case WholeFileWrite::OpenFailed:
            Report("open", shown, why);
            return VectorWriteResult::OpenFailed;
        case WholeFileWrite::WriteFailed:
            break;
    }
    Report("write", shown, why);
    return VectorWriteResult::WriteFailed;
}
