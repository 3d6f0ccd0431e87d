"""What the host checks (host_names.py, host_declarations.py) share: their command line and
the list of the SDK's and Win32's names."""

import pathlib
import sys


def parse_arguments(argv, usage, default_list):
    """(source root, list path, --write-list path or None) from
    SOURCE_ROOT [--list FILE] [--write-list FILE]; exits with 2 when they do not fit.
    default_list is the list's path inside the source root."""
    if not argv:
        print(usage, file=sys.stderr)
        sys.exit(2)
    root = pathlib.Path(argv[0])
    options = {"--list": root / default_list, "--write-list": None}
    k = 1
    while k < len(argv):
        if argv[k] in options and k + 1 < len(argv):
            options[argv[k]] = pathlib.Path(argv[k + 1])
            k += 2
        else:
            print(f"unknown argument {argv[k]}", file=sys.stderr)
            sys.exit(2)
    return root, options["--list"], options["--write-list"]


def read_names(path):
    """The names of tests/host_sdk_names.txt: a name a line, comments after #."""
    names = set()
    for line in path.read_text(encoding="utf-8").splitlines():
        line = line.split("#", 1)[0].strip()
        if line:
            names.add(line)
    return names
