#!/usr/bin/env python3
"""Checks that the stand-in host declares every function the plug-in calls or overrides as
the SDK (or Win32) declares it.

The plug-in must compile unchanged against each host version's own SDK, so a member it
calls or overrides has to carry the SDK's signature here too: the same return type,
parameter types, const-ness, and virtual or pure virtual where the SDK's is. The SDK's
declarations are written down in one list (tests/host_sdk_declarations.txt), a row per
declaration:

    Class::Name: [static ][virtual ]RESULT Name(PARAMETER TYPES)[ const][ = 0]

with parameter names and default arguments left out and types spelt as in the source
(MSTR, const MCHAR*, Tab<INode*>&). A row may end in a mark:
  "# unchecked"   not yet read against the reference; checked as written;
  "# unconfirmed" the reference leaves it undecided; checked as written;
  "# differs"     the row is the SDK's declaration and the stand-in still declares it
                  otherwise: expected not to match yet, so it does not fail the check but is
                  counted in one summary line, and the stand-in's own declarations of that
                  name are let pass; a "# differs" row that the stand-in now matches fails,
                  asking for the mark to go;
  "# absent"      the reference shows the name absent from the SDK: treated as "# differs".
Any other comment is free text; a line that is only a comment (such as "# 2015: ...",
what another version declares) is skipped. The check parses the stand-in's headers with
clang (the python3-clang bindings), takes the functions the plug-in names from host/ (the
names tools/host_names.py finds), and fails when
  - a listed declaration is not the stand-in's (a changed return or parameter type, a lost
    const, virtual or pure): the row and what the stand-in declares are shown;
  - the stand-in declares, under a name the plug-in uses, a function no row lists;
  - a row names a function the plug-in does not use (the row is stale).
Constructors and destructors are not listed, nor the members of the stand-in's own classes
(in namespace host, such as those implementing an SDK interface): the plug-in reaches them
only through the SDK class, whose rows hold.

usage: host_declarations.py SOURCE_ROOT [--list FILE] [--write-list FILE]
  --write-list writes the stand-in's declarations of the names the plug-in uses (to
  review against the reference, not to trust).
"""

import glob
import os
import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import host_names  # noqa: E402
import host_scan_common  # noqa: E402

HOST_EXCLUDED = host_names.HOST_EXCLUDED
# Namespaces whose declarations are the stand-in's own, not the SDK's: no row lists them.
STAND_IN_NAMESPACES = {"host"}


def load_clang():
    """The clang bindings of Debian's python3-clang, whichever Python runs this."""
    try:
        import clang.cindex as cindex
    except ImportError:
        for folder in ("/usr/lib/python3/dist-packages",):
            if folder not in sys.path and os.path.isdir(folder):
                sys.path.append(folder)
        try:
            import clang.cindex as cindex
        except ImportError:
            return None, "the clang bindings are missing: install python3-clang-14"
    libraries = sorted(glob.glob("/usr/lib/llvm-*/lib/libclang-*.so.1") +
                       glob.glob("/usr/lib/x86_64-linux-gnu/libclang-*.so.1"))
    if libraries and not cindex.Config.loaded:
        cindex.Config.set_library_file(libraries[-1])
    return cindex, None


def normalise(text):
    """One spelling for a declaration: single blanks, none before * or & or inside <>."""
    text = re.sub(r"\s+", " ", text.strip())
    text = re.sub(r" ?([*&]+)", r"\1", text)
    text = re.sub(r"\( ", "(", text)
    text = re.sub(r" \)", ")", text)
    text = re.sub(r"< ", "<", text)
    text = re.sub(r" >", ">", text)
    text = re.sub(r" ?, ?", ", ", text)
    return text


def render(cursor, cindex):
    """A function's declaration as a row of the list spells it."""
    kind = cursor.kind
    method = kind == cindex.CursorKind.CXX_METHOD or (
        kind == cindex.CursorKind.FUNCTION_TEMPLATE and
        cursor.semantic_parent is not None and
        cursor.semantic_parent.kind in CLASS_KINDS(cindex))
    words = []
    if cursor.is_static_method():
        words.append("static")
    if method and cursor.is_virtual_method():
        words.append("virtual")
    params = []
    for child in cursor.get_children():
        if child.kind == cindex.CursorKind.PARM_DECL:
            params.append(child.type.spelling)
    variadic = cursor.type.kind == cindex.TypeKind.FUNCTIONPROTO and \
        cursor.type.is_function_variadic()
    if variadic:
        params.append("...")
    text = " ".join(words + [cursor.result_type.spelling,
                             f"{cursor.spelling}({', '.join(params)})"])
    if method and cursor.is_const_method():
        text += " const"
    if method and cursor.is_pure_virtual_method():
        text += " = 0"
    return normalise(text)


def CLASS_KINDS(cindex):
    k = cindex.CursorKind
    return (k.CLASS_DECL, k.STRUCT_DECL, k.CLASS_TEMPLATE, k.UNION_DECL,
            k.CLASS_TEMPLATE_PARTIAL_SPECIALIZATION)


def stand_in_declarations(root, cindex):
    """{qualified name: set of rendered declarations} of the stand-in's headers, with the
    names as the names check spells them: Class::member, or the name alone at global
    scope, or outer::name inside a namespace other than host."""
    host_dir = str((root / "host").resolve())
    headers = [path for path, rel in host_names.sources(root, ["host"], {".h"}, HOST_EXCLUDED)]
    source = "".join(f'#include "{path.resolve()}"\n' for path in headers)
    index = cindex.Index.create()
    unit = index.parse("stand_in_headers.cpp", args=["-x", "c++", "-std=c++20",
                                                    f"-I{root.resolve()}"],
                       unsaved_files=[("stand_in_headers.cpp", source)], options=0)
    errors = [d for d in unit.diagnostics if d.severity >= cindex.Diagnostic.Error]
    if errors:
        raise RuntimeError("the stand-in's headers do not parse:\n" +
                           "\n".join(str(d) for d in errors[:10]))
    k = cindex.CursorKind
    classes = CLASS_KINDS(cindex)
    functions = (k.CXX_METHOD, k.FUNCTION_DECL, k.FUNCTION_TEMPLATE)
    found = {}

    def in_host(cursor):
        f = cursor.location.file
        return f is not None and os.path.realpath(f.name).startswith(host_dir + os.sep)

    def walk(cursor, scope):
        for child in cursor.get_children():
            if not in_host(child):
                continue
            if child.kind == k.NAMESPACE:
                inline = child.spelling == "" or scope_is_inline(child)
                walk(child, scope if inline else scope + [("namespace", child.spelling)])
            elif child.kind == k.LINKAGE_SPEC:
                walk(child, scope)
            elif child.kind in classes:
                if child.spelling:
                    walk(child, scope + [("class", child.spelling)])
            elif child.kind in functions:
                name = qualified(scope, child.spelling)
                if name:
                    found.setdefault(name, set()).add(render(child, cindex))

    def scope_is_inline(cursor):
        tokens = [t.spelling for t in cursor.get_tokens()][:3]
        return tokens[:1] == ["inline"]

    def qualified(scope, name):
        owner = [n for kind, n in scope if kind == "class"]
        outer = [n for kind, n in scope if kind == "namespace"]
        if outer and outer[0] in STAND_IN_NAMESPACES:
            # A class of the stand-in's own (one implementing an SDK interface) overrides
            # what the SDK declares; the SDK class's row is the one that holds. The seam's
            # names are no SDK declaration: a build for the real host declares them itself.
            return None
        if owner:
            return f"{owner[-1]}::{name}"
        return f"{outer[0]}::{name}" if outer else name

    walk(unit.cursor, [])
    return found


PENDING_MARKS = ("differs", "absent")


def read_list(path):
    """{name: {declaration: line number}} of the list, and {(name, declaration): mark} of
    the rows marked as still differing from the stand-in."""
    rows = {}
    pending = {}
    faults = []
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        text, _, comment = line.partition("#")
        text = text.strip()
        if not text:
            continue
        mark = comment.strip().split(" ", 1)[0]
        name, sep, declaration = text.partition(": ")
        if not sep or not declaration.strip():
            faults.append(f"{path.name}:{number}: not a row (Class::Name: declaration): {line}")
            continue
        rows.setdefault(name.strip(), {})[normalise(declaration)] = number
        if mark in PENDING_MARKS:
            pending[(name.strip(), normalise(declaration))] = mark
    return rows, pending, faults


def main():
    root, list_path, write_to = host_scan_common.parse_arguments(
        sys.argv[1:], __doc__, "tests/host_sdk_declarations.txt")
    cindex, error = load_clang()
    if error:
        print(error, file=sys.stderr)
        return 2
    names_list = root / "tests" / "host_sdk_names.txt"
    listed_names = host_scan_common.read_names(names_list) if names_list.is_file() else set()
    _, needed = host_names.check(root, listed_names)
    try:
        declared = stand_in_declarations(root, cindex)
    except RuntimeError as e:
        print(e, file=sys.stderr)
        return 2
    used = {name: declared[name] for name in needed if name in declared}
    if write_to is not None:
        write_to.write_text("".join(f"{name}: {d}\n" for name in sorted(used)
                                    for d in sorted(used[name])), encoding="utf-8")
        return 0
    if not list_path.is_file():
        print(f"cannot read the list {list_path}", file=sys.stderr)
        return 2
    rows, pending, faults = read_list(list_path)
    still_differ = 0
    for name in sorted(set(rows) | set(used)):
        have = used.get(name, set())
        want = rows.get(name, {})
        if name not in used:
            line = min(want.values())
            faults.append(f"{list_path.name}:{line}: {name} is listed, but the plug-in does "
                          "not call or override it (or the stand-in does not declare it)")
            continue
        for declaration, line in sorted(want.items(), key=lambda item: item[1]):
            mark = pending.get((name, declaration))
            if mark and declaration in have and mark == "differs":
                faults.append(f"{list_path.name}:{line}: {name}: the stand-in now declares "
                              f"`{declaration}` as the SDK does: remove the row's "
                              "\"# differs\" mark")
            elif mark:
                still_differ += 1
            elif declaration not in have:
                faults.append(f"{list_path.name}:{line}: {name}: the SDK declares "
                              f"`{declaration}`, the stand-in "
                              f"{'; '.join(f'`{d}`' for d in sorted(have))}")
        if any((name, d) in pending for d in want):
            continue  # the stand-in's own spelling waits for the row marked as differing
        for declaration in sorted(have - set(want)):
            faults.append(f"{name}: the stand-in declares `{declaration}`, which no row "
                          "lists")
    for fault in faults:
        print(fault)
    if still_differ:
        print(f"{still_differ} row(s) of {list_path.name} marked \"# differs\" or "
              "\"# absent\" still differ from the stand-in")
    if faults:
        print(f"{len(faults)} declaration(s) differ from {list_path.name}: declare them as "
              "the SDK does, or mend the row where the reference says otherwise")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
