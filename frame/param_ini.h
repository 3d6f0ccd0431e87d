#pragma once
// The ini encodings of parameter blocks and integer tables, the loading of a block
// descriptor's defaults from an ini section, and the key and count reading they share. Every key is
// the prefix followed by the parameter's internal name, cut to 127 characters.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <iparamb2.h>
#include <windows.h>

class IniHandler;
class IParamBlock2;
class ParamBlockDesc2;

// Picks the parameters that take part; an empty filter takes every parameter.
using ParamFilter = std::function<bool(ParamID)>;

// Counts read from a file beyond this (or below 0) count as a missing key.
constexpr int MaxIniCount = 65536;

// The prefix (null for none) followed by the name, cut to 127 characters.
std::wstring IniKey(const wchar_t* prefix, std::wstring_view name);
// The key's text; nullopt when the key is missing (an empty value counts as missing).
std::optional<std::wstring> ReadIniKeyText(IniHandler& ini, const wchar_t* section,
                                           const std::wstring& key);
// A count read from a file; nullopt when missing, not a number, below 0 or above
// MaxIniCount.
std::optional<int> ReadIniCount(IniHandler& ini, const wchar_t* section, const std::wstring& key);

// Writes the block's parameters in declaration order at the host's current time: the
// float kinds as "%f", integers and bools as "%d", colours as "%f %f %f", nodes by name,
// integer and bool tables through SaveTabToIni; other types are not written.
void SaveParamBlockToIni(IniHandler& ini, const wchar_t* section, IParamBlock2* block,
                         const ParamFilter& filter = {}, const wchar_t* prefix = L"");
// Reads back what SaveParamBlockToIni writes and sets each parameter whose key exists
// (a node by the name of a scene node, or none); a value that does not parse leaves the
// parameter unchanged, and a number is kept inside its range (one that is not finite becomes
// the default). Answers 1 only when every key was present and every table was read
// completely.
BOOL LoadParamBlockFromIni(IniHandler& ini, const wchar_t* section, IParamBlock2* block,
                           const ParamFilter& filter = {}, const wchar_t* prefix = L"");

// An integer or bool table: name + "_tabnum" holds the count, name + "_tab" + index each
// entry. Answers whether every write succeeded.
BOOL SaveTabToIni(IniHandler& ini, const wchar_t* section, const wchar_t* name, IParamBlock2* block,
                  ParamID id);
// Sets the table to the stored count, then each entry whose key exists, kept inside the
// parameter's range. A missing or
// unusable count (not a number, below 0 or above MaxIniCount) answers 0 and changes
// nothing. A table declared without P_VARIABLE_SIZE keeps its size and reads at most that
// many entries. A missing entry makes the answer 0; later entries are still read.
BOOL LoadTabFromIni(IniHandler& ini, const wchar_t* section, const wchar_t* name,
                    IParamBlock2* block, ParamID id);

// Replaces the descriptor's default of every float, integer, bool and colour parameter
// whose key (the internal name) exists, so that objects made afterwards, parameter
// resets and scripting all start from it. A number is kept inside its range; one that is
// not finite leaves the default there is.
void LoadParamDefaultsFromIni(IniHandler& ini, const wchar_t* section, ParamBlockDesc2& desc);
// The same for the descriptor of a block; nothing when the block has none.
void LoadParamDefaultsFromIniOfBlock(IniHandler& ini, const wchar_t* section, IParamBlock2* block);
