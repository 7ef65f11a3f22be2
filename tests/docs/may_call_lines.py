#!/usr/bin/env python3
"""Every engine module's header says in its "May call:" line which modules of the engine it uses.
The line must name each engine module that the header or its source includes, so that the line
stays a true map of the engine's layers. Run: may_call_lines.py <source tree>"""
import glob
import os
import re
import sys

root = sys.argv[1]
headers = sorted(glob.glob(os.path.join(root, "xbase", "*.h")) + glob.glob(os.path.join(root, "xbase", "access", "*.h")))
faults = []
for header in headers:
    text = open(header, encoding="utf-8").read()
    found = re.search(r"^// May call:.*(?:\n// ?\S.*)*", text, re.M)
    if not found:
        continue
    named = {w.lower() for w in re.findall(r"[A-Za-z]+", found.group(0))}
    stem = os.path.splitext(os.path.basename(header))[0]
    used = set()
    for path in (header, header[:-2] + ".cpp"):
        if os.path.exists(path):
            used |= set(re.findall(r'#include "xbase/(?:access/)?([a-z]+)\.h"', open(path, encoding="utf-8").read()))
    used.discard(stem)
    missing = sorted(used - named)
    if missing:
        faults.append(f"{os.path.relpath(header, root)}: includes {', '.join(missing)} but its May call line does not name them")
for f in faults:
    print(f)
sys.exit(1 if faults else 0)
