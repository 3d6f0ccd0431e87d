#include "frame/param_ini.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include <inode.h>
#include <iparamb2.h>
#include <maxapi.h>

#include "frame/current_time.h"
#include "frame/ini_handler.h"
#include "frame/stored_names.h"
#include "frame/text_format.h"

namespace {

bool Takes(const ParamFilter& filter, ParamID id) {
    return !filter || filter(id);
}

std::optional<Color> ParseColor(std::wstring_view text) {
    const auto r = Lnt4Text::ScanFloat(text);
    const auto g = r ? Lnt4Text::ScanFloat(text) : std::nullopt;
    const auto b = g ? Lnt4Text::ScanFloat(text) : std::nullopt;
    if (!b) return std::nullopt;
    return Color(*r, *g, *b);
}

// A parameter type's table bit, and the type of its values without it.
bool IsTableType(int type) {
    return (type & TYPE_TAB) != 0;
}
ParamType2 ElementType(int type) {
    return static_cast<ParamType2>(type & ~TYPE_TAB);
}
// The value types stored as one float, and as three.
bool IsFloatKind(ParamType2 base) {
    return base == TYPE_FLOAT || base == TYPE_ANGLE || base == TYPE_PCNT_FRAC || base == TYPE_WORLD;
}
bool IsPointKind(ParamType2 base) {
    return base == TYPE_POINT3 || base == TYPE_RGBA;
}

bool IsIntTable(int type) {
    return type == TYPE_INT_TAB || type == TYPE_BOOL_TAB;
}
bool IsScalarFloat(int type) {
    return !IsTableType(type) && IsFloatKind(ElementType(type));
}
bool IsScalarInt(int type) {
    return type == TYPE_INT || type == TYPE_BOOL;
}

// What a parameter keeps of a number read from a file: integers and floats inside the
// parameter's range (a percentage's range is in percent, its value a fraction), and a
// float, colour or point that is not finite the current default.
PB2Value KeepInRange(const ParamDef& def, const PB2Value& value) {
    const ParamType2 base = ElementType(def.type);
    // The declared limits sit in the type's field; equal limits mean no range.
    const bool ranged = base == TYPE_INT ? def.range_low.i != def.range_high.i
                                         : IsFloatKind(base) && def.range_low.f != def.range_high.f;
    const double scale = base == TYPE_PCNT_FRAC ? 0.01 : 1.0;
    const double low = (base == TYPE_INT ? def.range_low.i : def.range_low.f) * scale;
    const double high = (base == TYPE_INT ? def.range_high.i : def.range_high.f) * scale;
    PB2Value kept = value;
    if (base == TYPE_INT && ranged) {
        kept.i = std::clamp(value.i, static_cast<int>(std::ceil(low)),
                            static_cast<int>(std::floor(high)));
    } else if (IsFloatKind(base)) {
        if (!std::isfinite(kept.f)) kept.f = def.def.f;
        if (ranged) kept.f = std::clamp(kept.f, static_cast<float>(low), static_cast<float>(high));
    } else if (IsPointKind(base)) {
        if (!std::isfinite(kept.p.x) || !std::isfinite(kept.p.y) || !std::isfinite(kept.p.z))
            kept.p = def.def.p;
    }
    return kept;
}

// A number read from a file as its parameter keeps it.
PB2Value Kept(const ParamDef& def, float v) {
    PB2Value value;
    value.f = v;
    return KeepInRange(def, value);
}
PB2Value Kept(const ParamDef& def, int v) {
    PB2Value value;
    value.i = v;
    return KeepInRange(def, value);
}
PB2Value Kept(const ParamDef& def, const Color& v) {
    PB2Value value;
    value.p = Point3(v);
    return KeepInRange(def, value);
}

}  // namespace

std::wstring IniKey(const wchar_t* prefix, std::wstring_view name) {
    return CutToIniText((prefix != nullptr ? std::wstring(prefix) : std::wstring()) +
                        std::wstring(name));
}

std::optional<std::wstring> ReadIniKeyText(IniHandler& ini, const wchar_t* section,
                                           const std::wstring& key) {
    wchar_t buffer[IniTextBufferSize] = {};
    if (!ini.ReadString(section, key.c_str(), buffer, IniTextBufferSize)) return std::nullopt;
    return std::wstring(buffer);
}

// Range-checked, so a damaged file can neither shrink a table to a negative size nor
// exhaust memory.
std::optional<int> ReadIniCount(IniHandler& ini, const wchar_t* section, const std::wstring& key) {
    const auto text = ReadIniKeyText(ini, section, key);
    if (!text) return std::nullopt;
    const auto count = Lnt4Text::ParseInt(*text);
    if (!count || *count < 0 || *count > MaxIniCount) return std::nullopt;
    return count;
}

void SaveParamBlockToIni(IniHandler& ini, const wchar_t* section, IParamBlock2* block,
                         const ParamFilter& filter, const wchar_t* prefix) {
    if (block == nullptr || block->GetDesc() == nullptr) return;
    const TimeValue t = CurrentTime();
    ParamBlockDesc2& desc = *block->GetDesc();
    for (int i = 0; i < desc.Count(); ++i) {
        const ParamDef& def = *desc.GetParamDefByIndex(i);
        if (!Takes(filter, def.ID)) continue;
        const std::wstring key = IniKey(prefix, def.int_name);
        if (IsScalarFloat(def.type)) {
            WriteIniFloat(ini, section, key.c_str(), block->GetFloat(def.ID, t));
        } else if (IsScalarInt(def.type)) {
            WriteIniInt(ini, section, key.c_str(), block->GetInt(def.ID, t));
        } else if (def.type == TYPE_RGBA) {
            WriteIniColor(ini, section, key.c_str(), block->GetColor(def.ID, t));
        } else if (def.type == TYPE_INODE) {
            WriteIniNodeName(ini, section, key.c_str(), block->GetINode(def.ID, t));
        } else if (IsIntTable(def.type)) {
            SaveTabToIni(ini, section, key.c_str(), block, def.ID);
        }
    }
}

BOOL LoadParamBlockFromIni(IniHandler& ini, const wchar_t* section, IParamBlock2* block,
                           const ParamFilter& filter, const wchar_t* prefix) {
    if (block == nullptr || block->GetDesc() == nullptr) return FALSE;
    const TimeValue t = CurrentTime();
    ParamBlockDesc2& desc = *block->GetDesc();
    BOOL complete = TRUE;
    for (int i = 0; i < desc.Count(); ++i) {
        const ParamDef& def = *desc.GetParamDefByIndex(i);
        if (!Takes(filter, def.ID)) continue;
        const std::wstring key = IniKey(prefix, def.int_name);
        if (IsIntTable(def.type)) {
            if (!LoadTabFromIni(ini, section, key.c_str(), block, def.ID)) complete = FALSE;
            continue;
        }
        const bool read = IsScalarFloat(def.type) || IsScalarInt(def.type) ||
                          def.type == TYPE_RGBA || def.type == TYPE_INODE;
        if (!read) continue;
        const auto text = ReadIniKeyText(ini, section, key);
        if (!text) {
            complete = FALSE;
            continue;
        }
        // A file comes from anyone: what it sets is kept inside the parameter's range.
        if (IsScalarFloat(def.type)) {
            if (auto v = Lnt4Text::ParseFloat(*text)) block->SetValue(def.ID, t, Kept(def, *v).f);
        } else if (IsScalarInt(def.type)) {
            if (auto v = Lnt4Text::ParseInt(*text)) block->SetValue(def.ID, t, Kept(def, *v).i);
        } else if (def.type == TYPE_RGBA) {
            if (auto v = ParseColor(*text)) {
                Point3 kept = Kept(def, *v).p;
                block->SetValue(def.ID, t, kept);
            }
        } else {
            Interface* core = GetCOREInterface();
            INode* node = core != nullptr ? core->GetINodeByName(text->c_str()) : nullptr;
            block->SetValue(def.ID, t, static_cast<ReferenceTarget*>(node));
        }
    }
    return complete;
}

BOOL SaveTabToIni(IniHandler& ini, const wchar_t* section, const wchar_t* name, IParamBlock2* block,
                  ParamID id) {
    if (block == nullptr) return FALSE;
    const std::wstring base = name != nullptr ? name : L"";
    const int count = block->Count(id);
    BOOL written =
        WriteIniInt(ini, section, IniKey(base.c_str(), TabCountKeySuffix).c_str(), count);
    for (int i = 0; i < count; ++i) {
        const std::wstring key = IniKey(base.c_str(), TabEntryKeySuffix + std::to_wstring(i));
        if (!WriteIniInt(ini, section, key.c_str(), block->GetInt(id, 0, i))) written = FALSE;
    }
    return written;
}

BOOL LoadTabFromIni(IniHandler& ini, const wchar_t* section, const wchar_t* name,
                    IParamBlock2* block, ParamID id) {
    if (block == nullptr || block->GetDesc() == nullptr) return FALSE;
    const ParamDef* def = block->GetDesc()->GetParamDef(id);
    if (def == nullptr || !IsTableType(def->type)) return FALSE;
    const std::wstring base = name != nullptr ? name : L"";
    const auto stored = ReadIniCount(ini, section, IniKey(base.c_str(), TabCountKeySuffix));
    if (!stored) return FALSE;

    int count = *stored;
    if ((def->flags & P_VARIABLE_SIZE) != 0) {
        block->SetCount(id, count);
    } else if (count > block->Count(id)) {
        // A fixed-size table keeps the size its users index by.
        count = block->Count(id);
    }
    BOOL complete = TRUE;
    for (int i = 0; i < count; ++i) {
        const auto text = ReadIniKeyText(
            ini, section, IniKey(base.c_str(), TabEntryKeySuffix + std::to_wstring(i)));
        if (!text) {
            complete = FALSE;
            continue;
        }
        if (auto v = Lnt4Text::ParseInt(*text)) block->SetValue(id, 0, Kept(*def, *v).i, i);
    }
    return complete;
}

void LoadParamDefaultsFromIni(IniHandler& ini, const wchar_t* section, ParamBlockDesc2& desc) {
    // Asked once for the block rather than for each of its keys.
    const bool readable = ini.CanRead();
    for (int i = 0; i < desc.Count(); ++i) {
        ParamDef& def = *desc.GetParamDefByIndex(i);
        const std::wstring key = IniKey(nullptr, def.int_name);
        const bool read = IsScalarFloat(def.type) || IsScalarInt(def.type) || def.type == TYPE_RGBA;
        if (readable && read) {
            if (const auto text = ReadIniKeyText(ini, section, key)) {
                // A default not finite leaves the one there is.
                if (IsScalarFloat(def.type)) {
                    if (auto v = Lnt4Text::ParseFloat(*text))
                        desc.ParamOption(def.ID, p_default, Kept(def, *v).f, p_end);
                } else if (IsScalarInt(def.type)) {
                    if (auto v = Lnt4Text::ParseInt(*text))
                        desc.ParamOption(def.ID, p_default, Kept(def, *v).i, p_end);
                } else if (auto v = ParseColor(*text)) {
                    desc.ParamOption(def.ID, p_default, Color(Kept(def, *v).p), p_end);
                }
            }
        }
        // A default edited in place carries into the copies scripting and a reset read.
        def.ms_def = def.def;
        def.cur_def = def.def;
    }
}

void LoadParamDefaultsFromIniOfBlock(IniHandler& ini, const wchar_t* section, IParamBlock2* block) {
    if (block == nullptr) return;
    ParamBlockDesc2* desc = block->GetParamBlockDesc();
    if (desc == nullptr) return;
    LoadParamDefaultsFromIni(ini, section, *desc);
    block->ReleaseDesc();
}
