#!/usr/bin/env python3
"""Runs tools/host_declarations.py on small planted trees: a stand-in whose declarations
match the list passes, and each way one can differ from the SDK's (return type, parameter
type, const, virtual, pure, static, an unlisted overload, a stale row) fails naming the
function. A row marked "# differs" (or "# absent") that still differs passes with a summary
line; one the stand-in now matches fails and asks for the mark to go. The members of the
stand-in's own classes (in namespace host) need no rows.

usage: host_declarations_planted.py SOURCE_ROOT WORK_DIR
"""

import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import planted_trees  # noqa: E402

HOST_HEADER = """#pragma once
typedef wchar_t MCHAR;
class MSTR {};
class INode {
public:
    virtual const MCHAR* GetName() = 0;
    virtual void SetName(const MCHAR* s) = 0;
    virtual int NumberOfChildren() const = 0;
};
class ShadeOutput {
public:
    void Sum(ShadeOutput* s);
    static int Count();
};
int GetTicks(INode* node, float scale);
"""

PLUGIN = """int f(INode* n, ShadeOutput* o) {
    n->SetName(n->GetName());
    o->Sum(o);
    return n->NumberOfChildren() + GetTicks(n, 1.0f) + ShadeOutput::Count();
}
"""

NAMES = """INode
INode::GetName
INode::SetName
INode::NumberOfChildren
ShadeOutput
ShadeOutput::Sum
ShadeOutput::Count
GetTicks
MCHAR
MSTR
"""

DECLARATIONS = """# planted list
INode::GetName: virtual const MCHAR* GetName() = 0
INode::SetName: virtual void SetName(const MCHAR*) = 0
INode::NumberOfChildren: virtual int NumberOfChildren() const = 0  # unconfirmed
ShadeOutput::Sum: void Sum(ShadeOutput*)
ShadeOutput::Count: static int Count()
GetTicks: int GetTicks(INode*, float)
"""

# Rows: expected result; the text the output must show (for a failure, the name); what is
# replaced in the stand-in's header (or, with "list:", in the list); by what.
CASES = [
    ("pass", "", "", ""),
    ("fail", "INode::GetName", "virtual const MCHAR* GetName()", "virtual MSTR GetName()"),
    ("fail", "INode::SetName", "SetName(const MCHAR* s)", "SetName(MSTR& s)"),
    ("fail", "INode::NumberOfChildren", "NumberOfChildren() const = 0", "NumberOfChildren() = 0"),
    ("fail", "INode::NumberOfChildren", "NumberOfChildren() const = 0",
     "NumberOfChildren() const { return 0; }"),
    ("fail", "INode::GetName", "virtual const MCHAR* GetName() = 0;",
     "const MCHAR* GetName() { return nullptr; }"),
    ("fail", "ShadeOutput::Count", "static int Count();", "int Count();"),
    ("fail", "ShadeOutput::Sum", "void Sum(ShadeOutput* s);",
     "void Sum(ShadeOutput* s);\n    void Sum(const ShadeOutput& s);"),
    ("fail", "GetTicks", "float scale", "double scale"),
    ("fail", "ShadeOutput::Scale", "list:GetTicks:", "ShadeOutput::Scale: void Scale(float)\nGetTicks:"),
    ("pass", "1 row(s)", "list:void Sum(ShadeOutput*)", "void Sum(const ShadeOutput&)  # differs"),
    ("pass", "1 row(s)", "list:GetTicks: int GetTicks(INode*, float)",
     "GetTicks: int GetTicks(INode*, float)  # absent"),
    ("fail", "remove the row's \"# differs\" mark", "list:void Sum(ShadeOutput*)",
     "void Sum(ShadeOutput*)  # differs"),
    # The stand-in's own class implementing an SDK interface needs no rows of its own.
    ("pass", "", "int GetTicks(INode* node, float scale);",
     "int GetTicks(INode* node, float scale);\nnamespace host {\n"
     "class NodeImpl : public INode {\npublic:\n    const MCHAR* GetName() override;\n"
     "    void SetName(MSTR& s);\n};\n}"),
]


def main():
    root = pathlib.Path(sys.argv[1])

    def plant(tree, case):
        _, _, old, new = case
        (tree / "tests").mkdir()
        header, declarations = HOST_HEADER, DECLARATIONS
        if old.startswith("list:"):
            assert old[len("list:"):] in declarations, old
            declarations = declarations.replace(old[len("list:"):], new)
        elif old:
            assert old in header, old
            header = header.replace(old, new)
        (tree / "host" / "sdk.h").write_text(header)
        (tree / "frame" / "use.cpp").write_text('#include "host/sdk.h"\n' + PLUGIN)
        (tree / "tests" / "host_sdk_names.txt").write_text(NAMES)
        (tree / "tests" / "host_sdk_declarations.txt").write_text(declarations)
        return planted_trees.checker_command(root, "host_declarations.py", tree)

    def judge(index, case, returncode, output):
        expected, name, old, new = case
        if returncode == 2:
            return f"case {index}: the check could not run:\n{output}"
        if expected == "fail" and (returncode == 0 or name not in output):
            return f"case {index}: {old!r} -> {new!r} was not refused by name {name}:\n{output}"
        if expected == "pass" and (returncode != 0 or name not in output):
            return (f"case {index}: {old!r} -> {new!r} was refused or did not show {name!r}:"
                    f"\n{output}")
        return None

    return planted_trees.run_cases(sys.argv[2], CASES, plant, judge)

if __name__ == "__main__":
    sys.exit(main())
