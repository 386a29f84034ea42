#!/usr/bin/env python3
"""Checks that includes run one way: shell -> pages -> info -> the API,
that the platform includes nothing of the program, and that each part of
the window manager's Qt implementation includes only the parts listed
before it in platform/CMakeLists.txt. Prints every include that breaks a
rule and exits 1, or exits 0."""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
API = {"os2def.h", "doscalls.h", "pmwin.h", "json.h"}
PROGRAM = {
    "shell": {"shell", "pages", "info", "resources"},
    "pages": {"pages", "info", "resources"},
    "info": {"info"},
    "resources": {"resources"},
}
faults = []


def includes(path):
    return INCLUDE.findall(path.read_text(errors="replace"))


def sources(folder):
    for p in sorted((root / folder).rglob("*")):
        if p.suffix in (".cpp", ".h", ".c"):
            yield p


# The program's own folders: the API, and the folders below their own.
for folder, allowed in PROGRAM.items():
    for p in sources(folder):
        for inc in includes(p):
            top = inc.split("/")[0]
            if inc in API or (inc.endswith(".xpm") and folder == "resources"):
                continue
            if "/" in inc and top in allowed:
                continue
            faults.append(f"{p.relative_to(root)}: includes \"{inc}\"")

# The platform: nothing of the program.
for p in sources("platform"):
    for inc in includes(p):
        if inc.split("/")[0] in PROGRAM:
            faults.append(f"{p.relative_to(root)}: includes the program's \"{inc}\"")

# The window manager's parts, in the order the build lists them.
cmake = (root / "platform" / "CMakeLists.txt").read_text()
order = re.findall(r"pm/qt/(\w+)\.cpp", cmake)
rank = {name: i for i, name in enumerate(order)}
for p in sources("platform/pm/qt"):
    me = p.stem
    if me not in rank:
        continue  # a header without a part of its own (widgetbase.h)
    for inc in includes(p):
        name = pathlib.Path(inc).stem
        if "/" in inc or name == me or name not in rank:
            continue
        if rank[name] > rank[me]:
            faults.append(f"{p.relative_to(root)}: includes \"{inc}\", a part listed after it")
# a header that is no part of its own (widgetbase.h) stands where its
# includes put it: every part that includes it comes after them
for h in sorted((root / "platform/pm/qt").glob("*.h")):
    if h.stem in rank:
        continue
    deps = [rank[pathlib.Path(i).stem] for i in includes(h) if pathlib.Path(i).stem in rank]
    for p in sources("platform/pm/qt"):
        if p.stem in rank and h.name in includes(p) and deps and rank[p.stem] <= max(deps):
            faults.append(f"{p.relative_to(root)}: includes \"{h.name}\", which needs a later part")

for f in faults:
    print(f)
sys.exit(1 if faults else 0)
