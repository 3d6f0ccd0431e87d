#include "lintra-host/line_setup.h"

#include <algorithm>

#include "host/base/strings.h"
#include "host/plugin/class_desc.h"
#include "host/plugin/superclass_ids.h"
#include "host/ref/ref_types.h"
#include "lintra-host/object_builder.h"
#include "lintra-host/plugin_objects.h"

namespace lintrahost {
namespace {

using nlohmann::json;

// The line set's edge block: every kind switched, those listed on.
json EdgeKindSwitchesJson(const std::vector<std::wstring>& on, const wchar_t* suffix) {
    json block = json::object();
    for (const EdgeKindName& kind : EdgeKindNames()) {
        const bool enabled = std::find(on.begin(), on.end(), kind.param) != on.end();
        block[host::ToUtf8(std::wstring(kind.param) + suffix)] = enabled;
    }
    return block;
}

json Names(const std::vector<std::wstring>& names) {
    json list = json::array();
    for (const std::wstring& name : names)
        list.push_back(host::ToUtf8(name));
    return list;
}

// The class the options set up, found by the blocks they set: a description names classes,
// the options name none.
std::string ClassFor(SClass_ID superclass, std::wstring_view blockName,
                     std::initializer_list<std::wstring_view> params, const char* what) {
    if (ClassDesc* cd = FindClassWithParams(superclass, blockName, params))
        return host::ToUtf8(cd->InternalName());
    FailAt("--lineset", std::string("the plug-in has no ") + what);
}

json LinesetDescription(const LinesetRequest& request, const std::string& className) {
    json main = json::object();
    if (!request.name.empty()) main["name"] = host::ToUtf8(request.name);
    json objects = Names(request.objects);
    if (request.everyObject) objects.push_back("*");
    main["objects"] = objects;
    main["mtls"] = Names(request.mtls);
    json lineset = {{"class", className}, {"main", main}};
    if (request.visible)
        lineset["edgeVisible"] = EdgeKindSwitchesJson(*request.visible, L"Visible");
    if (request.hidden) lineset["edgeHidden"] = EdgeKindSwitchesJson(*request.hidden, L"Hidden");
    return lineset;
}

}  // namespace

json LineEffectDescription(const LineSetup& setup) {
    LinesetRequest everything;
    everything.everyObject = true;
    const std::string linesetClass =
        ClassFor(REF_TARGET_CLASS_ID, L"main", {L"name", L"objects", L"mtls"}, "line set");
    json linesets = json::array();
    for (const LinesetRequest& request :
         setup.linesets.empty() ? std::vector<LinesetRequest>{everything} : setup.linesets)
        linesets.push_back(LinesetDescription(request, linesetClass));
    json main = {{"linesets", linesets}};
    if (setup.lineSizeType) main["lineSizeType"] = *setup.lineSizeType;
    if (setup.multithread) main["multithread"] = *setup.multithread;
    return {{"class", ClassFor(RENDER_EFFECT_CLASS_ID, L"main", {L"linesets"}, "line effect")},
            {"main", main}};
}

LineSetupResult AddLineEffect(const LineSetup& setup, std::string& error) {
    try {
        const bool built = BuildUnlessInterrupted([&] {
            PluginObjects objects({{"effects", json::array({LineEffectDescription(setup)})}}, {});
            objects.Place();
        });
        return built ? LineSetupResult::Added : LineSetupResult::Interrupted;
    } catch (const DescriptionFault& fault) {
        // The option's own words for a name the scene lacks; the module's faults keep their
        // place in the effect's description.
        error = fault.unknownName ? "--lineset: " + fault.what : "line effect: " + fault.Text();
        return fault.unknownName ? LineSetupResult::UnknownName : LineSetupResult::Failed;
    }
}

}  // namespace lintrahost
