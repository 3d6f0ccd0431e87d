#pragma once
// The text of one --lineset option, read into a record before any scene exists:
//
//   name=Outlines;objects=Box01,Sphere01;mtls=Mat1;visible=outline,object,isect;hidden=outline
//
// Keys are separated by ';', list items by ','; spaces around keys and items are dropped.
// Node and material names are matched against the scene later.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lintrahost {

// One edge-kind switch of a line set: its name on the command line and the parameter's
// name in the line set's edge blocks (the blocks add "Visible" or "Hidden").
struct EdgeKindName {
    const char* option;
    const wchar_t* param;
};

// Every edge kind the command line can switch, in the order the usage text lists them.
std::span<const EdgeKindName> EdgeKindNames();

struct LinesetRequest {
    std::wstring name;                  // empty: the line set keeps its default name
    bool everyObject = false;           // every renderable object of the scene
    std::vector<std::wstring> objects;  // node names
    std::vector<std::wstring> mtls;     // material names
    // Edge parameters (EdgeKindName::param) to switch on, all other kinds off; no value
    // keeps the line set's defaults.
    std::optional<std::vector<std::wstring>> visible;
    std::optional<std::vector<std::wstring>> hidden;
};

// Null with the reason in `error` for an unknown key or edge kind, a key given twice, an
// empty item or "*" mixed with names. Without "objects" and "mtls" the line set takes
// every renderable object; with only "mtls" it takes those materials alone.
std::optional<LinesetRequest> ParseLinesetRequest(std::string_view text, std::string& error);

}  // namespace lintrahost
