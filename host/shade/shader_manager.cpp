#include "host/shade/shader_manager.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "host/pb2/param_block_desc2.h"

namespace {

struct ShaderManagers {
    std::mutex mutex;  // guards live
    std::vector<std::unique_ptr<IShaderManager>> live;
};

ShaderManagers& TheShaderManagers() {
    static ShaderManagers managers;
    return managers;
}

// Registered as a core interface while the host library is loaded.
IShaderManagerCreator shaderManagerCreator(ISHADER_MANAGER_CREATOR_INTERFACE_ID,
                                           L"IShaderManagerCreator", 0, nullptr, FP_CORE, p_end);

}  // namespace

IShaderManager* IShaderManagerCreator::CreateShaderManager(int shaderType, const wchar_t* className,
                                                           const wchar_t* effectFile,
                                                           ReferenceTarget* owner) {
    ShaderManagers& managers = TheShaderManagers();
    std::lock_guard lock(managers.mutex);
    managers.live.push_back(std::make_unique<IShaderManager>(
        shaderType, className ? className : L"", effectFile ? effectFile : L"", owner));
    return managers.live.back().get();
}

void IShaderManagerCreator::DeleteShaderManager(IShaderManager* manager) {
    ShaderManagers& managers = TheShaderManagers();
    std::lock_guard lock(managers.mutex);
    std::erase_if(managers.live, [manager](const auto& m) { return m.get() == manager; });
}

namespace host {

int LiveShaderManagerCount() {
    ShaderManagers& managers = TheShaderManagers();
    std::lock_guard lock(managers.mutex);
    return static_cast<int>(managers.live.size());
}

}  // namespace host
