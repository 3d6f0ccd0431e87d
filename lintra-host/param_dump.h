#pragma once
// The stored data a saved scene or a script depends on, as `info --params` prints it: for
// each class of a module its ids and internal name, its parameter blocks with every
// parameter, and the functions its published interfaces answer. Read only through the
// class descriptors, so it shows what the host sees.

#include <string>

class ClassDesc;

namespace lintrahost {

// One class: a header line (ending "not listed" for a class the module makes only for its
// own objects), then per block one line and one line per parameter in
// declaration order, then per interface one line and one line per function. The layout is
// stable, so two dumps compare line by line.
std::string DescribeClassParams(ClassDesc* cd, bool listed = true);

}  // namespace lintrahost
