#!/usr/bin/env python3
"""Lists the file-local names that repeat across the source files of one library.

Unity batches put several source files of a library into one translation unit, where two
files' anonymous-namespace or static names at file scope collide, or, worse, overload each
other silently. The scan is textual (comments and literals blanked, braces followed), which
is enough for this code base's layout; it prints `library name: file file ...` per repeat
and exits 1 when there is any.

usage: file_scope_repeats.py [SOURCE_ROOT]
"""

import pathlib
import re
import sys
from collections import defaultdict

# The libraries compiled in unity batches, by their source folders.
LIBRARIES = {
    "lnt4_engine": ["engine"],
    "lintra_host": ["host"],
    "lnt4_plugin_objects": ["frame", "line", "material", "modifiers", "assembly"],
    "lintra_host_cli": ["lintra-host"],
}
# Other targets' sources inside those folders.
EXCLUDED = ["engine/testkit/", "host/testkit/", "lintra-host/main.cpp"]

TOKEN = re.compile(r"[A-Za-z_]\w*|::|\S")
KEYWORDS = {
    "const", "constexpr", "constinit", "static", "inline", "thread_local", "volatile",
    "unsigned", "signed", "extern", "mutable", "typename", "template", "noexcept",
    "operator", "return", "auto", "struct", "class", "enum", "union", "using",
}


def strip(text):
    """Blanks comments, string and character literals and preprocessor lines except
    #define, whose name is returned separately."""
    defines = []
    out = []
    i = 0
    n = len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c == "#":
            end = i
            while end < n and (text[end] != "\n" or text[end - 1] == "\\"):
                end += 1
            m = re.match(r"#\s*define\s+(\w+)", text[i:end])
            if m:
                defines.append(m.group(1))
            out.append("\n")
            i = end + 1
            continue
        if c == "\n":
            line_start = True
            out.append(c)
            i += 1
            continue
        if not c.isspace():
            line_start = False
        if text.startswith("//", i):
            while i < n and text[i] != "\n":
                i += 1
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            i = n if end < 0 else end + 2
            out.append(" ")
            continue
        m = re.match(r'(?:u8|u|U|L)?R"([^(\s]*)\(', text[i:i + 40])
        if m and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            close = ")" + m.group(1) + '"'
            end = text.find(close, i + m.end())
            i = n if end < 0 else end + len(close)
            out.append('""')
            continue
        if c in "\"'":
            if c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum():
                i += 1  # digit separator
                continue
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
            continue
        out.append(c)
        i += 1
    return "".join(out), defines


def declared_name(tokens):
    """The name one declaration at namespace scope introduces, or None."""
    if not tokens:
        return None
    # Leading template header.
    if tokens[0] == "template" and len(tokens) > 1 and tokens[1] == "<":
        depth = 0
        for k, t in enumerate(tokens[1:], 1):
            depth += 1 if t == "<" else -1 if t == ">" else 0
            if depth == 0:
                tokens = tokens[k + 1:]
                break
    if not tokens:
        return None
    if tokens[0] in ("struct", "class", "union", "enum"):
        k = 1
        if tokens[0] == "enum" and len(tokens) > 1 and tokens[1] in ("class", "struct"):
            k = 2
        while k < len(tokens) and tokens[k] in ("alignas", "(", ")") or (
                k < len(tokens) and tokens[k].isdigit()):
            k += 1
        return tokens[k] if k < len(tokens) and re.match(r"[A-Za-z_]", tokens[k]) else None
    if tokens[0] == "using":
        if len(tokens) > 2 and tokens[2] == "=":
            return tokens[1]
        return None
    if tokens[0] in ("namespace", "extern", "static_assert", "friend"):
        return None
    # A function: the identifier before the first '(' at angle depth 0; a variable: the
    # last identifier before '=', '{', '[' or the end.
    depth = 0
    last = None
    for k, t in enumerate(tokens):
        if t == "<":
            depth += 1
        elif t == ">":
            depth = max(0, depth - 1)
        elif depth == 0 and t in ("(", "=", "[", "{", ":"):
            if t == ":" and k + 1 < len(tokens) and tokens[k + 1] == ":":
                continue
            break
        elif re.match(r"[A-Za-z_]\w*$", t) and t not in KEYWORDS:
            if k > 0 and tokens[k - 1] == "::":
                last = None  # a qualified name defines something declared elsewhere
                continue
            last = t
        elif t == "operator":
            return None
    return last


def file_scope_names(path):
    text, defines = strip(path.read_text(encoding="utf-8", errors="replace"))
    names = set(("#define", d) for d in defines)
    tokens = TOKEN.findall(text)
    # Scope stack entries: "anon", a namespace name, or "block".
    stack = []
    statement = []
    k = 0
    while k < len(tokens):
        t = tokens[k]
        at_namespace = all(s != "block" for s in stack)
        if at_namespace and t == "namespace":
            j = k + 1
            name = []
            while j < len(tokens) and tokens[j] not in ("{", ";", "="):
                name.append(tokens[j])
                j += 1
            if j < len(tokens) and tokens[j] == "{":
                stack.append("".join(name) if name else "anon")
                statement = []
                k = j + 1
                continue
        if t == "{":
            if at_namespace:
                record(statement, stack, names)
                statement = []
            stack.append("block")
        elif t == "}":
            if stack:
                stack.pop()
            if all(s != "block" for s in stack):
                statement = []
        elif at_namespace:
            if t == ";":
                record(statement, stack, names)
                statement = []
            else:
                statement.append(t)
        k += 1
    return names


def record(statement, stack, names):
    if not statement:
        return
    local = "anon" in stack or statement[0] == "static" or (
        "constexpr" in statement[:3] and "anon" not in stack)
    if not local:
        return
    name = declared_name(statement)
    if name:
        scope = "::".join(s for s in stack if s != "anon")
        names.add((scope, name))


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    repeats = 0
    for library, folders in LIBRARIES.items():
        owners = defaultdict(list)
        for folder in folders:
            for path in sorted((root / folder).rglob("*.cpp")):
                rel = path.relative_to(root).as_posix()
                if any(rel.startswith(e) for e in EXCLUDED):
                    continue
                for scope, name in file_scope_names(path):
                    owners[(scope, name)].append(rel)
        for (scope, name), files in sorted(owners.items(), key=lambda kv: kv[0][1]):
            if len(files) > 1:
                repeats += 1
                shown = f"{scope}::{name}" if scope and scope != "#define" else name
                if scope == "#define":
                    shown = "#define " + name
                print(f"{library} {shown}: {' '.join(files)}")
    return 1 if repeats else 0


if __name__ == "__main__":
    sys.exit(main())
