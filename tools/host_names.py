#!/usr/bin/env python3
"""Checks that the plug-in's floors take from the stand-in host only the SDK's and Win32's
own names.

The stand-in (host/) declares, beside the SDK and Win32 names it stands in for, helpers
of its own: the tests and lintra-host use them, the plug-in must not, since the real host
has none of them. The names the stand-in offers as SDK and Win32 names are listed in one
file (tests/host_sdk_names.txt): a name at global scope ("GetCOREInterface", "TRUE") or a
class's member ("ISave::Write"). Every name a plug-in source takes from host/ must be on
it:
  - a name host/ declares at global scope (a class, function, variable, alias, enumerator
    or macro), wherever the plug-in names it;
  - a member of a host/ class named through the class ("ClassDirectory::Instance");
  - a member host/ classes declare, called through an object or unqualified from a derived
    class, unless the plug-in (its floors or the engine) declares that name itself, or the
    file declares a variable or parameter of that name: some listed class must have it;
  - nothing of a namespace of host/'s own ("host::", or any other), whether named
    through the namespace, through an alias of it ("namespace h = host; h::X") or plainly
    after a using-directive ("using namespace host; X()"); a name of such a namespace the
    SDK has is listed with it ("MaxSDK::Util").
A member called through an object whose declared type is a host/ class is the host's
even where the plug-in declares a name of that spelling too.
So a helper added to host/ at global scope or to one of its classes fails the check as
soon as the plug-in uses it, until it is moved into namespace host or listed as the SDK's.
The scan is textual (comments and literals blanked, braces followed), which is enough for
this code base's layout.

usage: host_names.py SOURCE_ROOT [--list FILE] [--write-list FILE]
  --write-list writes the list of what the plug-in takes now (to review, not to trust).
"""

import pathlib
import re
import sys
from collections import defaultdict

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import host_scan_common  # noqa: E402
from file_scope_repeats import declared_name, strip  # noqa: E402

FLOORS = ["frame", "line", "material", "modifiers", "assembly", "dlt"]
# Code of the plug-in's own below its floors, host-independent (present in the real tree).
OWN_BELOW = ["engine"]
SUFFIXES = {".h", ".hpp", ".inl", ".cpp"}
# The stand-in's test kit is for tests only; the plug-in never includes it.
HOST_EXCLUDED = ["host/testkit/"]
TOKEN = re.compile(r"[A-Za-z_]\w*|::|->|\S")
IDENT = re.compile(r"[A-Za-z_]\w*$")
ACCESS = {"public", "private", "protected"}
# The language's own namespace: the stand-in may specialise a template in it (std::hash)
# without the namespace becoming the stand-in's.
NOT_HOST_NAMESPACES = {"std"}


class Declarations:
    """Names a set of sources declares: at global scope, as class members, and the
    namespaces other than the global one."""

    def __init__(self):
        self.globals = set()
        self.members = defaultdict(set)  # class name -> member names
        self.namespaces = set()
        self.ns_members = defaultdict(set)  # outermost namespace -> names declared in it
        self.all = set()  # every name declared anywhere outside function bodies

    def member_classes(self, name):
        return sorted(c for c, names in self.members.items() if name in names)


def skip_template_header(tokens):
    if len(tokens) > 1 and tokens[0] == "template" and tokens[1] == "<":
        depth = 0
        for k, t in enumerate(tokens[1:], 1):
            depth += 1 if t == "<" else -1 if t == ">" else 0
            if depth == 0:
                return tokens[k + 1:]
    return tokens


def declarators(tokens):
    """The names one declaration statement introduces (several for `int a, b;`)."""
    tokens = skip_template_header(tokens)
    while tokens and tokens[0] in ACCESS and len(tokens) > 1 and tokens[1] == ":":
        tokens = tokens[2:]
    if not tokens or tokens[0] in ("friend", "static_assert", "namespace"):
        return []
    if tokens[0] == "typedef":
        # A pointer to function: typedef R (*Name)(...);
        for k in range(len(tokens) - 2):
            if tokens[k] == "(" and tokens[k + 1] == "*" and IDENT.match(tokens[k + 2]):
                return [tokens[k + 2]]
        names = [t for t in tokens if IDENT.match(t)]
        return names[-1:] if names else []
    if tokens[0] == "using":
        if len(tokens) > 2 and tokens[2] == "=":
            return [tokens[1]]
        if len(tokens) > 1 and tokens[1] != "namespace":
            # using Base::Name; brings a base member in.
            names = [t for t in tokens if IDENT.match(t)]
            return names[-1:]
        return []
    # Split at commas outside brackets: each part after the first is a declarator.
    parts, depth, part = [], 0, []
    for t in tokens:
        if t in "([{<":
            depth += 1
        elif t in ")]}>":
            depth = max(0, depth - 1)
        if t == "," and depth == 0:
            parts.append(part)
            part = []
            continue
        part.append(t)
    parts.append(part)
    names = []
    first = declared_name(parts[0])
    if first:
        names.append(first)
    for part in parts[1:]:
        part = [t for t in part if t not in ("*", "&")]
        if part and IDENT.match(part[0]):
            names.append(part[0])
    return names


def head_name(tokens, keyword_index):
    """The name after class/struct/union/enum [class] at keyword_index, or None."""
    k = keyword_index + 1
    if tokens[keyword_index] == "enum" and k < len(tokens) and tokens[k] in ("class", "struct"):
        k += 1
    while k < len(tokens) and (tokens[k] == "alignas" or tokens[k] in "()" or
                               tokens[k].isdigit()):
        k += 1
    if k < len(tokens) and IDENT.match(tokens[k]) and tokens[k] not in ("final",):
        # A specialisation of the language's own template (struct std::hash<X>) declares
        # no name of the stand-in's.
        if tokens[k] in NOT_HOST_NAMESPACES and k + 1 < len(tokens) and tokens[k + 1] == "::":
            return None
        return tokens[k]
    return None


def scan(path, decls):
    text, defines = strip(path.read_text(encoding="utf-8", errors="replace"))
    decls.globals.update(defines)
    decls.all.update(defines)
    tokens = TOKEN.findall(text)
    # Scope entries: ("global",), ("namespace", name), ("class", name),
    # ("enum", name, scoped), ("block",).
    stack = [("global",)]
    statement = []

    def in_global(scopes=None):
        return all(s[0] == "global" or (s[0] == "namespace" and s[1] == "")
                   for s in (stack if scopes is None else scopes))

    def namespace_of(scopes):
        """The outermost named namespace when `scopes` are namespaces only, else None."""
        if not all(s[0] in ("global", "namespace") for s in scopes):
            return None
        named = [s[1] for s in scopes if s[0] == "namespace" and s[1]]
        outer = named[0].split("::")[0] if named else None
        return None if outer in NOT_HOST_NAMESPACES else outer

    def declare(names):
        top = stack[-1]
        for name in names:
            decls.all.add(name)
            if top[0] == "class":
                decls.members[top[1]].add(name)
            elif in_global():
                decls.globals.add(name)
            elif namespace_of(stack):
                decls.ns_members[namespace_of(stack)].add(name)

    for t in tokens:
        top = stack[-1]
        if top[0] == "block":
            if t == "{":
                stack.append(("block",))
            elif t == "}":
                stack.pop()
            continue
        if top[0] == "enum":
            if t == "{":
                stack.append(("block",))
            elif t == "}":
                stack.pop()
                statement = []
            elif t == "," or t == "=":
                statement.append(t)
            elif IDENT.match(t) and (not statement or statement[-1] == ","):
                statement.append(t)
                decls.all.add(t)
                _, name, scoped = top
                if name:
                    decls.members[name].add(t)
                if not scoped:
                    outer = stack[-2]
                    if outer[0] == "class":
                        decls.members[outer[1]].add(t)
                    elif in_global(stack[:-1]):
                        decls.globals.add(t)
                    elif namespace_of(stack[:-1]):
                        decls.ns_members[namespace_of(stack[:-1])].add(t)
            else:
                statement.append(t)
            continue
        if t == "{":
            st = skip_template_header(statement)
            while st and st[0] in ACCESS and len(st) > 1 and st[1] == ":":
                st = st[2:]
            if st and (st[0] == "namespace" or st[:2] == ["inline", "namespace"]):
                # An inline namespace's names are its enclosing namespace's, which the
                # stack already holds; a nested one (namespace host::inline v2) likewise.
                name = "::".join(x for x in st[1:] if IDENT.match(x) and
                                 x not in ("namespace", "inline"))
                if in_global() and name and name.split("::")[0] not in NOT_HOST_NAMESPACES:
                    decls.namespaces.add(name.split("::")[0])
                stack.append(("namespace", name))
            elif st[:1] == ["extern"] and "(" not in st:
                stack.append(("namespace", ""))  # extern "C" { ... }
            elif st and "(" not in st[:next((k for k, x in enumerate(st)
                                            if x in ("class", "struct", "union", "enum")),
                                           len(st))] and any(
                    x in ("class", "struct", "union", "enum") for x in st) and "=" not in st:
                k = next(k for k, x in enumerate(st) if x in ("class", "struct", "union", "enum"))
                name = head_name(st, k)
                if name:
                    declare([name])
                if st[k] == "enum":
                    scoped = k + 1 < len(st) and st[k + 1] in ("class", "struct")
                    stack.append(("enum", name, scoped))
                else:
                    stack.append(("class", name or ""))
            else:
                # A function body, an initialiser or a lambda: what it declares, then skip.
                declare(declarators(st))
                stack.append(("block",))
            statement = []
        elif t == "}":
            if len(stack) > 1:
                stack.pop()
            statement = []
        elif t == ";":
            st = statement
            kw = [k for k, x in enumerate(st) if x in ("class", "struct", "union")]
            if kw and kw[0] <= 2 and "(" not in st and len(st) <= kw[0] + 3:
                name = head_name(st, kw[0])  # a forward declaration
                if name and st[0] != "friend":
                    declare([name])
            else:
                declare(declarators(st))
            statement = []
        elif t == ":" and statement and statement[-1] in ACCESS:
            statement = []
        else:
            statement.append(t)


def sources(root, folders, suffixes, excluded=()):
    for folder in folders:
        for path in sorted((root / folder).rglob("*")):
            rel = path.relative_to(root).as_posix()
            if path.suffix in suffixes and path.is_file() and not any(
                    rel.startswith(e) for e in excluded):
                yield path, rel


# Words that come before a name without declaring it.
KEYWORDS = {"return", "else", "case", "throw", "new", "delete", "sizeof", "goto", "co_return",
            "co_await", "co_yield", "typename", "using", "namespace", "operator", "do"}
# The language's own type words, never a name of the host's (a misread declaration of the
# stand-in could otherwise file one as a member).
BUILTIN_TYPES = {"bool", "char", "char8_t", "char16_t", "char32_t", "wchar_t", "short", "int",
                 "long", "signed", "unsigned", "float", "double", "void", "auto"}
# What follows a declared variable or parameter: `Type name = ...`, `Type name;`, ...
DECLARATOR_END = {"=", ";", "{", ",", ")", "[", ":", "("}


def local_names(tokens):
    """Names the file declares as variables or parameters (`HPEN pen = ...`,
    `Helper* local;`, `std::vector<Modifier*> mods;`): a plain use of one of them is the
    file's own name, not a member inherited from a host class. Also the types each is
    declared with, where a plain type name says it (`ISave* isave` gives ISave; a template's
    gives none)."""
    names = set()
    types = defaultdict(set)
    for k in range(1, len(tokens) - 1):
        t = tokens[k]
        if not IDENT.match(t):
            continue
        if tokens[k - 1] in ("class", "typename") and tokens[k + 1] in (">", ",", "="):
            names.add(t)  # a template's type parameter
            continue
        if tokens[k + 1] not in DECLARATOR_END:
            continue
        j = k - 1
        while j > 0 and tokens[j] in ("*", "&"):
            j -= 1
        prev = tokens[j]
        if j < k - 1 and prev in ("::", "("):  # a pointer to function or member: (C::*name)
            names.add(t)
            continue
        if (IDENT.match(prev) and prev not in KEYWORDS) or prev == ">":
            names.add(t)
            if prev == "const" and j > 0 and IDENT.match(tokens[j - 1]):
                prev = tokens[j - 1]  # Type const& name
            types[t].add(prev if IDENT.match(prev) and prev not in TYPE_WORDS else None)
    return names, types


# Words before a declarator that say nothing of its type's name.
TYPE_WORDS = {"const", "volatile", "auto", "static", "inline", "constexpr", "mutable",
              "extern", "thread_local", "register"}


def namespace_forms(tokens):
    """The namespaces a file opens with using-directives (`using namespace host;`, name ->
    the token index of the first directive: it opens the namespace only from there on) and
    its namespace aliases (`namespace h = host;`, alias -> the outermost namespace named)."""
    directives, aliases = {}, {}
    for k in range(len(tokens) - 2):
        if tokens[k] == "using" and tokens[k + 1] == "namespace":
            j = k + 2
            if tokens[j] == "::":
                j += 1
            if j < len(tokens) and IDENT.match(tokens[j]):
                directives.setdefault(tokens[j], k)
        elif (tokens[k] == "namespace" and IDENT.match(tokens[k + 1]) and
              tokens[k + 2] == "=" and (k == 0 or tokens[k - 1] != "using")):
            j = k + 3
            if j < len(tokens) and tokens[j] == "::":
                j += 1
            if j < len(tokens) and IDENT.match(tokens[j]):
                aliases[tokens[k + 1]] = tokens[j]
    return directives, aliases


def without_attributes(tokens):
    """The tokens less the compiler's __attribute__((...)) clauses, whose words
    (format, printf) are no names."""
    out = []
    k = 0
    while k < len(tokens):
        if tokens[k][0] == "__attribute__":
            depth = 0
            k += 1
            while k < len(tokens):
                depth += {"(": 1, ")": -1}.get(tokens[k][0], 0)
                k += 1
                if depth == 0:
                    break
            continue
        out.append(tokens[k])
        k += 1
    return out


class FileUses:
    """What one file names: its namespace directives and aliases, and (line, kind,
    qualifier, name, receiver types) for each identifier: kind is "scope" (after X::, the
    qualifier an alias resolved), "member" (after . or ->, with the declared types of the
    object it is called through when the file declares them), "plain", or "local" (a plain
    use of a name the file declares as a variable or parameter)."""

    def __init__(self, path):
        text, _ = strip(path.read_text(encoding="utf-8", errors="replace"))
        tokens = []
        for number, line in enumerate(text.split("\n"), 1):
            tokens.extend((t, number) for t in TOKEN.findall(line))
        self.tokens = without_attributes(tokens)
        words = [t for t, _ in self.tokens]
        self.local, self.types = local_names(words)
        self.directives, self.aliases = namespace_forms(words)

    def __iter__(self):
        tokens = self.tokens
        for k, (t, number) in enumerate(tokens):
            if not IDENT.match(t) or t in BUILTIN_TYPES:
                continue
            prev = tokens[k - 1][0] if k > 0 else ""
            self.position = k
            if prev == "::":
                qualifier = tokens[k - 2][0] if k > 1 and IDENT.match(tokens[k - 2][0]) else ""
                yield number, "scope", self.aliases.get(qualifier, qualifier), t, set()
            elif prev in (".", "->"):
                receiver = tokens[k - 2][0] if k > 1 else ""
                before = tokens[k - 3][0] if k > 2 else ""
                # Only a name the file declares with one type throughout says its type.
                types = self.types.get(receiver, set())
                known = (IDENT.match(receiver) and before not in (".", "->", "::") and
                         len(types) == 1 and None not in types)
                yield number, "member", "", t, set(types) if known else set()
            else:
                yield number, "local" if t in self.local else "plain", "", t, set()


def check(root, listed):
    host = Declarations()
    for path, _ in sources(root, ["host"], {".h"}, HOST_EXCLUDED):
        scan(path, host)
    own = Declarations()
    # The engine is the plug-in's own too: its records' members are not the host's.
    for path, _ in sources(root, OWN_BELOW + FLOORS, SUFFIXES):
        scan(path, own)
    listed_members = defaultdict(set)
    for entry in listed:
        if "::" in entry:
            cls, name = entry.rsplit("::", 1)
            listed_members[name].add(cls)
    host_member_names = set()
    for names in host.members.values():
        host_member_names |= names
    own_classes = set(own.members)
    faults = []
    needed = set()
    for path, rel in sources(root, FLOORS, SUFFIXES):
        found = FileUses(path)
        for number, kind, qualifier, name, receiver_types in found:
            where = f"{rel}:{number}"
            opened = sorted(n for n, at in found.directives.items()
                            if n in host.namespaces and at < found.position)
            if kind == "scope":
                if qualifier in host.namespaces:
                    needed.add(f"{qualifier}::{name}")
                    if f"{qualifier}::{name}" not in listed:
                        faults.append(f"{where}: {qualifier}::{name} is of the stand-in's own "
                                      f"namespace {qualifier}::")
                elif qualifier in host.globals and name in host.members.get(qualifier, ()):
                    needed.add(f"{qualifier}::{name}")
                    if f"{qualifier}::{name}" not in listed:
                        faults.append(f"{where}: {qualifier}::{name} is the stand-in's own, not "
                                      "an SDK or Win32 name")
                continue
            if kind in ("plain", "local") and name in host.globals:
                needed.add(name)
                if name not in listed:
                    faults.append(f"{where}: {name} is the stand-in's own, not an SDK or "
                                  "Win32 name")
                continue
            if kind == "local":
                continue
            through = [n for n in opened if name in host.ns_members.get(n, ())]
            if kind == "plain" and through:
                needed.update(f"{n}::{name}" for n in through)
                unlisted = [n for n in through if f"{n}::{name}" not in listed]
                if unlisted:
                    faults.append(f"{where}: {name} is of the stand-in's own namespace "
                                  f"{unlisted[0]}::, opened by using namespace {unlisted[0]}")
                continue
            # Called through an object of a host class's type, the name is that class's
            # member, whatever else the plug-in calls so.
            host_typed = bool(receiver_types) and all(
                tp in host.members and tp not in own_classes for tp in receiver_types)
            if (name in host_member_names and (name not in own.all or host_typed) and
                    name not in host.globals):
                classes = host.member_classes(name)
                needed.update(f"{c}::{name}" for c in classes)
                if not listed_members.get(name):
                    faults.append(f"{where}: {name} is a member only the stand-in has "
                                  f"({', '.join(classes)}), not an SDK or Win32 name")
    return faults, needed


def main():
    root, list_path, write_to = host_scan_common.parse_arguments(
        sys.argv[1:], __doc__, "tests/host_sdk_names.txt")
    for folder in FLOORS + ["host"]:
        if not (root / folder).is_dir():
            print(f"{root / folder} is not a folder: is SOURCE_ROOT right?", file=sys.stderr)
            return 2
    listed = set()
    if list_path.is_file():
        listed = host_scan_common.read_names(list_path)
    elif write_to is None:
        print(f"cannot read the list {list_path}", file=sys.stderr)
        return 2
    faults, needed = check(root, listed)
    if write_to is not None:
        write_to.write_text("".join(n + "\n" for n in sorted(needed)), encoding="utf-8")
        return 0
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} use(s) of names the host does not have: call the SDK's or "
              f"Win32's own names, or list a name in {list_path.name} if it is one")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
