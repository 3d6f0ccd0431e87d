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
#include "lintra-host/run_outputs.h"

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

}  // namespace

std::string VectorFileOutput::Role() const {
    return "effects[" + std::to_string(effectIndex) + "]." + host::ToUtf8(FileBlock) + "." +
           host::ToUtf8(FileNameParam);
}

std::vector<VectorFileOutput> FindVectorFileOutputs(TimeValue t, const fs::path& outputFolder) {
    std::vector<VectorFileOutput> outputs;
    Interface* ip = GetCOREInterface();
    for (int i = 0; i < ip->NumEffects(); ++i) {
        Effect* effect = ip->GetEffect(i);
        if (!effect || !IsFileOutput(effect) || !effect->Active(t)) continue;
        VectorFileOutput output{effect, i, FileNameOf(effect), {}};
        if (output.fileName.empty()) continue;
        output.file = OutputFileOnThisMachine(host::FileNameBytes(output.fileName), outputFolder);
        outputs.push_back(std::move(output));
    }
    return outputs;
}

fs::path VectorFilesFolder(const std::vector<VectorFileOutput>& outputs,
                           const fs::path& outputFolder) {
    fs::path common = outputFolder.lexically_normal();
    for (const VectorFileOutput& output : outputs) {
        fs::path shared;
        auto a = common.begin();
        const fs::path folder = output.file.parent_path();
        for (auto b = folder.begin(); a != common.end() && b != folder.end() && *a == *b; ++a, ++b)
            shared /= *a;
        common = shared;
    }
    return common;
}

RedirectedVectorFile RedirectVectorFile(const VectorFileOutput& output, std::string& cannot,
                                        std::string& error) {
    std::unique_ptr<PictureFile> picture = PictureFile::Create(output.file, cannot);
    const fs::path target = picture ? picture->Temporary() : output.file;
    std::wstring name = host::PathText(target.lexically_relative(host::CurrentFolder()));
    if (name.empty() || host::MapPath(name).lexically_normal() != target.lexically_normal()) {
        if (picture)
            cannot = "cannot write " + output.file.string() + ": " + target.string() +
                     " has no name on the host's disks";
        // Its own name would reach another file: it writes none.
        picture.reset();
        name.clear();
    }
    if (!SetParamByName(output.effect, FileBlock, FileNameParam, name, error)) {
        error = output.Role() + ": " + error;
        return {};
    }
    return {std::move(picture), host::ToUtf8(output.fileName), host::ToUtf8(name)};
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
