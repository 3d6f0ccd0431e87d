#!/usr/bin/env python3
"""Runs tools/host_names.py on small planted trees: each way the plug-in could take a name
the host does not have fails the check and names its file, and the uses it must let
through pass.

usage: host_names_planted.py SOURCE_ROOT WORK_DIR
"""

import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import planted_trees  # noqa: E402

# The stand-in of every planted tree: SDK names beside helpers of its own.
HOST_HEADER = """#pragma once
#define SDK_FLAG 1
#define STAND_IN_FLAG 2
class ISave {
public:
    int Write(const void* buf, unsigned long n, unsigned long* written);
    int Bytes() const;  // the stand-in's own
};
class ClassDirectory {
public:
    static ClassDirectory& Instance();  // the stand-in's own
    void* FindClass(int superId) const;
};
enum IOResult { IO_OK, IO_ERROR };
template <class T>
int WriteValue(ISave* isave, const T& v);  // the stand-in's own, at global scope
inline constexpr int StandInLimit = 64;
namespace host {
int OwnHelper();
}  // namespace host
namespace Lnt4HostSeam {
int AdviseLargePages(void* p, unsigned long n);
}  // namespace Lnt4HostSeam
namespace detail {
int Other();
}  // namespace detail
namespace sdkns {
int Listed();
}  // namespace sdkns
namespace host {
inline namespace v2 {
int Versioned();
}  // namespace v2
}  // namespace host
template <>
struct std::hash<ISave> {
    unsigned long operator()(const ISave&) const;
};
namespace std {
template <>
struct hash<ClassDirectory> {
    unsigned long operator()(const ClassDirectory&) const;
};
}  // namespace std
"""

LIST = """# planted list
ISave
ISave::Write
ClassDirectory
ClassDirectory::FindClass
IOResult
IO_OK
IO_ERROR
SDK_FLAG
sdkns::Listed
"""

# Rows: expected result; planted file; its text.
CASES = [
    ("fail", "line/global_helper.cpp", "int f(ISave* s) { return WriteValue(s, 1); }"),
    ("fail", "frame/member_helper.cpp", "int f(ISave* s) { return s->Bytes(); }"),
    ("fail", "modifiers/member_by_dot.cpp", "int f(ISave& s) { return s.Bytes(); }"),
    ("fail", "frame/static_member.cpp",
     "void* f() { return ClassDirectory::Instance().FindClass(1); }"),
    ("fail", "material/own_namespace.cpp", "int f() { return host::OwnHelper(); }"),
    ("fail", "assembly/other_namespace.cpp", "int f() { return detail::Other(); }"),
    ("fail", "dlt/macro.h", "#pragma once\nconstexpr int Flag = STAND_IN_FLAG;"),
    ("fail", "line/constant.h", "#pragma once\nint table[StandInLimit];"),
    ("fail", "frame/derived.cpp",
     "class Mine : public ISave {\n    int f() const { return Bytes(); }\n};"),
    ("fail", "line/using_directive.cpp", "using namespace host;\nint f() { return OwnHelper(); }"),
    ("fail", "material/namespace_alias.cpp",
     "namespace h = host;\nint f() { return h::OwnHelper(); }"),
    ("fail", "line/inline_namespace.cpp",
     "using namespace host;\nint f() { return Versioned(); }"),
    ("fail", "modifiers/inline_namespace_named.cpp", "int f() { return host::v2::Versioned(); }"),
    ("fail", "frame/member_own_spelling.cpp",
     "class Counter {\npublic:\n    int Bytes() const;\n};\n"
     "int f(ISave* isave) { return isave->Bytes(); }"),
    ("pass", "frame/sdk_names.cpp",
     "int f(ISave* s, ClassDirectory& d) {\n"
     "    unsigned long n = 0;\n"
     "    d.FindClass(SDK_FLAG);\n"
     "    return s->Write(&n, sizeof n, &n) == IO_OK ? 0 : 1;\n}"),
    ("pass", "line/mentions.cpp",
     '// WriteValue and host::OwnHelper in a comment\nconst char* text = "s->Bytes()";'),
    ("pass", "line/own_variable.cpp",
     "int f(const int* counts) {\n    int Bytes = counts[0];\n    return Bytes;\n}"),
    ("pass", "line/sdk_namespace.cpp",
     "using namespace sdkns;\nnamespace s = sdkns;\nint f() { return Listed() + s::Listed(); }"),
    ("pass", "frame/before_directive.cpp",
     "int f(int m) { return OwnHelper(m); }\nusing namespace host;\n"
     "int g() { return 0; }"),
    ("pass", "line/std_names.cpp",
     "#include <functional>\n#include <vector>\nstd::vector<int> v;\n"
     "std::hash<int> h;\nusing namespace std;\nvector<int> w;\nnamespace s = std;\n"
     "s::vector<int> x;"),
    # Every namespace of the stand-in's own is refused, whatever its name: the plug-in has no
    # seam of its own to the stand-in.
    ("fail", "frame/host_seam.cpp",
     "int f(void* p) { return Lnt4HostSeam::AdviseLargePages(p, 1); }"),
    ("pass", "material/own_member.h",
     "#pragma once\nclass Counter {\npublic:\n    int Bytes() const;\n};\n"
     "inline int Use(const Counter& c) { return c.Bytes(); }"),
]


def main():
    root = pathlib.Path(sys.argv[1])

    def plant(tree, case):
        _, planted, text = case
        for folder in planted_trees.FOLDERS:
            (tree / folder / "clean.h").write_text("#pragma once\n#include <vector>\n")
        (tree / "host" / "sdk.h").write_text(HOST_HEADER)
        (tree / "sdk_names.txt").write_text(LIST)
        (tree / planted).parent.mkdir(parents=True, exist_ok=True)
        (tree / planted).write_text(text + "\n")
        return planted_trees.checker_command(root, "host_names.py", tree, "--list",
                                             tree / "sdk_names.txt")

    def judge(index, case, returncode, output):
        expected, planted, text = case
        if expected == "fail" and (returncode == 0 or f"{planted}:" not in output):
            return f"{planted} was not refused by name:\n{text}\n{output}"
        if expected == "pass" and returncode != 0:
            return f"{planted} was refused:\n{text}\n{output}"
        return None

    return planted_trees.run_cases(sys.argv[2], CASES, plant, judge)

if __name__ == "__main__":
    sys.exit(main())
