#pragma once
// Viewport shader managers: the object through which the viewport runs a hardware shader
// for a material, made and given back through the host's shader-manager creator, a core
// interface. A material hands its manager out through GetInterface with
// ISHADER_MANAGER_INTERFACE_ID.

#include <string>

#include "host/base/max_types.h"
#include "host/pb2/function_publishing.h"

class ReferenceTarget;

inline constexpr Interface_ID ISHADER_MANAGER_INTERFACE_ID{0x3FC568B8, 0x0EEA1ADF};
inline constexpr Interface_ID ISHADER_MANAGER_CREATOR_INTERFACE_ID{0x56E81398, 0x7F816F4F};

class IShaderManager : public BaseInterface {
public:
    IShaderManager(int shaderType, std::wstring className, std::wstring effectFile,
                   ReferenceTarget* owner)
        : shaderType(shaderType),
          className(std::move(className)),
          effectFile(std::move(effectFile)),
          owner(owner) {}
    Interface_ID GetID() override { return ISHADER_MANAGER_INTERFACE_ID; }

    int GetShaderType() const { return shaderType; }
    const std::wstring& GetShaderClassName() const { return className; }
    const std::wstring& GetShaderFile() const { return effectFile; }
    ReferenceTarget* GetOwner() const { return owner; }

private:
    int shaderType;
    std::wstring className;
    std::wstring effectFile;
    ReferenceTarget* owner;  // borrowed: the material that asked for it
};

class IShaderManagerCreator : public FPStaticInterface {
public:
    DECLARE_DESCRIPTOR(IShaderManagerCreator)
    // A new manager, owned by the creator until DeleteShaderManager gives it back.
    virtual IShaderManager* CreateShaderManager(int shaderType, const wchar_t* className,
                                                const wchar_t* effectFile, ReferenceTarget* owner);
    // Null, or a manager this creator did not make, is ignored.
    virtual void DeleteShaderManager(IShaderManager* manager);
};

namespace host {

// The managers made and not yet given back.
int LiveShaderManagerCount();

}  // namespace host
