#include "lintra-host/lineset_request.h"

#include <algorithm>
#include <set>

#include "host/base/strings.h"

namespace lintrahost {
namespace {

constexpr EdgeKindName Kinds[] = {
    {"outline", L"edgeOutline"},
    {"openoutline", L"openEdgeOutline"},
    {"groupoutline", L"groupOutline"},
    {"object", L"edgeObject"},
    {"openobject", L"openEdgeObject"},
    {"isect", L"edgeIsect"},
    {"selfisect", L"edgeSelfIsect"},
    {"smooth", L"edgeSmooth"},
    {"matid", L"edgeMatID"},
    {"normal", L"edgeNormal"},
    {"wire", L"edgeWire"},
    {"sel", L"edgeSel"},
};

std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

std::vector<std::string_view> Split(std::string_view s, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const auto at = s.find(separator);
        parts.push_back(Trim(s.substr(0, at)));
        if (at == std::string_view::npos) return parts;
        s.remove_prefix(at + 1);
    }
}

std::optional<std::vector<std::string_view>> Items(std::string_view key, std::string_view value,
                                                   std::string& error) {
    std::vector<std::string_view> items = Split(value, ',');
    for (std::string_view item : items) {
        if (item.empty()) {
            error = "--lineset: " + std::string(key) + " has an empty name in \"" +
                    std::string(value) + "\"";
            return std::nullopt;
        }
    }
    return items;
}

std::optional<std::vector<std::wstring>> EdgeKindList(std::string_view key, std::string_view value,
                                                      std::string& error) {
    auto items = Items(key, value, error);
    if (!items) return std::nullopt;
    std::vector<std::wstring> params;
    if (items->size() == 1 && (*items)[0] == "none") return params;
    if (items->size() == 1 && (*items)[0] == "all") {
        for (const EdgeKindName& k : Kinds)
            params.push_back(k.param);
        return params;
    }
    for (std::string_view item : *items) {
        const EdgeKindName* found = nullptr;
        for (const EdgeKindName& k : Kinds)
            if (item == k.option) found = &k;
        if (!found) {
            error = "--lineset: unknown edge kind \"" + std::string(item) + "\" in " +
                    std::string(key) + " (kinds: ";
            for (const EdgeKindName& k : Kinds)
                error += std::string(k.option) + ", ";
            error += "or all, none)";
            return std::nullopt;
        }
        if (std::find(params.begin(), params.end(), found->param) != params.end()) {
            error = "--lineset: " + std::string(item) + " is given twice in " + std::string(key);
            return std::nullopt;
        }
        params.push_back(found->param);
    }
    return params;
}

}  // namespace

std::span<const EdgeKindName> EdgeKindNames() {
    return Kinds;
}

std::optional<LinesetRequest> ParseLinesetRequest(std::string_view text, std::string& error) {
    LinesetRequest request;
    std::set<std::string, std::less<>> seen;
    bool objectsGiven = false;
    bool mtlsGiven = false;
    const std::vector<std::string_view> parts = Split(text, ';');
    if (parts.size() == 1 && parts[0].empty()) {
        error =
            "--lineset takes at least one key=value (keys: name, objects, mtls, visible, "
            "hidden)";
        return std::nullopt;
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string_view part = parts[i];
        if (part.empty()) {
            // One ';' may close the list; an empty entry inside it is a slip.
            if (i + 1 == parts.size() && i > 0) continue;
            error = "--lineset: an empty entry between ';' in \"" + std::string(text) + "\"";
            return std::nullopt;
        }
        const auto eq = part.find('=');
        const std::string_view key = Trim(part.substr(0, eq));
        if (eq == std::string_view::npos) {
            error = "--lineset: \"" + std::string(part) + "\" is not key=value";
            return std::nullopt;
        }
        const std::string_view value = Trim(part.substr(eq + 1));
        if (!seen.insert(std::string(key)).second) {
            error = "--lineset: " + std::string(key) + " is given twice";
            return std::nullopt;
        }
        if (key == "name") {
            if (value.empty()) {
                error = "--lineset: name takes the line set's name, not an empty text";
                return std::nullopt;
            }
            request.name = host::FromUtf8(value);
        } else if (key == "objects" || key == "mtls") {
            auto items = Items(key, value, error);
            if (!items) return std::nullopt;
            const bool star = std::find(items->begin(), items->end(), "*") != items->end();
            if (star && (key == "mtls" || items->size() > 1)) {
                error = key == "mtls" ? "--lineset: mtls takes material names, not *"
                                      : "--lineset: objects=* stands alone";
                return std::nullopt;
            }
            if (key == "objects") {
                objectsGiven = true;
                request.everyObject = star;
            } else {
                mtlsGiven = true;
            }
            auto& names = key == "objects" ? request.objects : request.mtls;
            if (!star)
                for (std::string_view item : *items)
                    names.push_back(host::FromUtf8(item));
        } else if (key == "visible" || key == "hidden") {
            auto kinds = EdgeKindList(key, value, error);
            if (!kinds) return std::nullopt;
            (key == "visible" ? request.visible : request.hidden) = std::move(*kinds);
        } else {
            error = "--lineset: unknown key \"" + std::string(key) +
                    "\" (keys: name, objects, mtls, visible, hidden)";
            return std::nullopt;
        }
    }
    if (!objectsGiven && !mtlsGiven) request.everyObject = true;
    return request;
}

}  // namespace lintrahost
