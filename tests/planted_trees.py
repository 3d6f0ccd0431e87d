"""The loop the host checks' planted-tree harnesses share: a fresh tree per case under a
work folder of the caller's own, the check run on it, the result judged."""

import pathlib
import shutil
import subprocess
import sys

# The stand-in's folder and the plug-in's floors, as the checks expect them.
FOLDERS = ["host", "frame", "line", "material", "modifiers", "assembly", "dlt"]


def run_cases(work, cases, plant, judge):
    """For each case, plant(tree, case) fills a fresh tree (FOLDERS made) and returns the
    command to run; judge(index, case, returncode, output) returns a fault's text or None.
    Prints the faults and returns the exit code."""
    work = pathlib.Path(work)
    faults = 0
    for index, case in enumerate(cases):
        tree = work / f"case{index}"
        shutil.rmtree(tree, ignore_errors=True)
        for folder in FOLDERS:
            (tree / folder).mkdir(parents=True)
        run = subprocess.run(plant(tree, case), capture_output=True, text=True)
        fault = judge(index, case, run.returncode, run.stdout + run.stderr)
        if fault:
            print(fault)
            faults += 1
    shutil.rmtree(work, ignore_errors=True)
    if faults:
        print(f"{faults} planted case(s) judged wrongly")
        return 1
    return 0


def checker_command(root, tool, tree, *extra):
    """The command that runs tools/TOOL on a planted tree with this Python."""
    return [sys.executable, str(pathlib.Path(root) / "tools" / tool), str(tree), *extra]
