#pragma once
// Setting an object's parameters by the internal names of its blocks and parameters, the
// way a script names them ("main", "lineSizeType"), without knowing the plug-in's ids.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

class Animatable;
class IParamBlock2;
class ReferenceTarget;

namespace lintrahost {

// An int sets integer and switch parameters (and float ones); a float sets float kinds; a
// text sets text and file-name parameters; a list replaces a table of objects.
using ParamValue = std::variant<int, float, std::wstring, std::vector<ReferenceTarget*>>;

// The object's block with that internal name (case ignored, as scripts do), or null.
IParamBlock2* FindBlockByName(Animatable* owner, std::wstring_view block);

// False, with the reason in `error`, for an unknown block or parameter or a value of the
// wrong kind; nothing is changed then.
bool SetParamByName(Animatable* owner, std::wstring_view block, std::wstring_view param,
                    const ParamValue& value, std::string& error);

}  // namespace lintrahost
