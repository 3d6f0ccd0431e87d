#pragma once
// The 2015 and 2016 hosts have an older element-name setter beside SetElementName. The
// builds for them answer it as SetElementName does; the builds for the later hosts, which
// have the single setter, leave it unanswered. Each deliverable compiles one of
// dlt/element_name_setter_older_hosts.cpp and dlt/element_name_setter_later_hosts.cpp.

#include "host/base/win_types.h"

class IRenderElement;

void AnswerOlderElementNameSetter(IRenderElement& element, const MCHAR* newName);
