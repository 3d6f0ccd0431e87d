#include "lintra-host/vector_file_outputs.h"

#include <string_view>
#include <system_error>

#include "host/base/strings.h"
#include "host/core/interface.h"
#include "host/os/file_system.h"
#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_block_desc2.h"
#include "host/render/render_effect.h"
#include "lintra-host/param_by_name.h"

namespace fs = std::filesystem;

namespace lintrahost {
namespace {

// An effect that writes a vector file names it in this block's file-name parameter.
constexpr std::wstring_view FileBlock = L"lintra4_fileout";
constexpr std::wstring_view FileNameParam = L"fileName";

bool IsFileOutput(Effect* effect) {
    IParamBlock2* block = FindBlockByName(effect, FileBlock);
    const ParamDef* def = block ? FindParamByName(block, FileNameParam) : nullptr;
    return def && IsStringType(def->type);
}

// The effect's file name, read at time 0 as the effect reads it.
std::wstring FileNameOf(Effect* effect) {
    IParamBlock2* block = FindBlockByName(effect, FileBlock);
    const ParamDef* def = block ? FindParamByName(block, FileNameParam) : nullptr;
    const wchar_t* name = def ? block->GetStr(def->ID, 0) : nullptr;
    return name ? name : L"";
}

// The folder part of a host path, its closing separator included; empty for a bare name.
std::wstring_view FolderOf(std::wstring_view path) {
    const std::size_t end = path.find_last_of(L"\\/:");
    return end == std::wstring_view::npos ? std::wstring_view() : path.substr(0, end + 1);
}

}  // namespace

std::string VectorFileOutput::Role() const {
    return "effects[" + std::to_string(effectIndex) + "]." + host::ToUtf8(FileBlock) + "." +
           host::ToUtf8(FileNameParam);
}

std::vector<VectorFileOutput> FindVectorFileOutputs(TimeValue t) {
    std::vector<VectorFileOutput> outputs;
    Interface* ip = GetCOREInterface();
    for (int i = 0; i < ip->NumEffects(); ++i) {
        Effect* effect = ip->GetEffect(i);
        if (!effect || !IsFileOutput(effect) || !effect->Active(t)) continue;
        std::wstring fileName = FileNameOf(effect);
        if (fileName.empty()) continue;
        fs::path file = host::MapPath(fileName);
        outputs.push_back({effect, i, std::move(fileName), std::move(file)});
    }
    return outputs;
}

RedirectedVectorFile RedirectVectorFile(const VectorFileOutput& output, std::string& error) {
    std::error_code ec;
    const fs::file_type type = fs::symlink_status(output.file, ec).type();
    const bool takeable = (type == fs::file_type::not_found || type == fs::file_type::regular) &&
                          output.file.has_filename() &&
                          fs::is_directory(output.file.parent_path(), ec);
    if (!takeable) return {};
    auto picture = PictureFile::Create(output.file, error);
    if (!picture) {
        // The effect meets the same fault when it writes, and says so.
        error.clear();
        return {};
    }
    // The same folder as the effect's own name, spelt as the effect spells it, so that the
    // name maps to the temporary file on the host's disks.
    const std::wstring temporaryName =
        std::wstring(FolderOf(output.fileName)) + host::PathText(picture->Temporary().filename());
    if (host::MapPath(temporaryName).lexically_normal() !=
        picture->Temporary().lexically_normal()) {
        error = "cannot write " + output.file.string() + ": its temporary file " +
                picture->Temporary().string() + " has no name on the host's disks";
        return {};
    }
    if (!SetParamByName(output.effect, FileBlock, FileNameParam, temporaryName, error)) {
        error = output.Role() + ": " + error;
        return {};
    }
    return {std::move(picture), host::ToUtf8(output.fileName), host::ToUtf8(temporaryName)};
}

std::string MissingFolderNote(const VectorFileOutput& output) {
    std::error_code ec;
    const fs::path folder = output.file.parent_path();
    if (folder.empty() || fs::exists(folder, ec) || ec) return {};
    const std::wstring_view name = output.fileName;
    const bool rooted = name.starts_with(L"/") || name.starts_with(L"\\");
    const bool drive = name.size() >= 2 && name[1] == L':';
    std::string note = output.Role() + ": \"" + host::ToUtf8(output.fileName) + "\" is ";
    note += rooted || drive ? "a path on the host's disks, below --root: "
                            : "taken from the folder of --output: ";
    note += output.file.string() + "; its folder " + folder.string() +
            " does not exist, so the effect writes no file";
    if (rooted)
        note +=
            " (a name beginning with / or \\ is on the host's drive C:, not on this "
            "machine; a relative name lands beside the picture)";
    return note;
}

std::string WithOwnNames(std::string message, const std::vector<RedirectedVectorFile>& files) {
    for (const RedirectedVectorFile& file : files) {
        if (file.temporaryName.empty()) continue;
        for (std::size_t at = message.find(file.temporaryName); at != std::string::npos;
             at = message.find(file.temporaryName, at + file.fileName.size()))
            message.replace(at, file.temporaryName.size(), file.fileName);
    }
    return message;
}

}  // namespace lintrahost
