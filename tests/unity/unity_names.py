#!/usr/bin/env python3
"""Each test binary's sources compile as one translation unit, so a name that
two sources of a folder define for themselves (in an anonymous namespace or
at file scope) is either a compile error or, worse, a silent overload or a
second class of the same name that another source's tests then use. This
lists every such name and fails while there is one.

Usage: unity_names.py FOLDER...   (needs universal-ctags)"""
import collections
import json
import os
import subprocess
import sys

# Tests' own entry points and the macros ctags reads as functions.
IGNORED = {"TEST", "TEST_F", "TEST_P", "TYPED_TEST", "INSTANTIATE_TEST_SUITE_P", "main"}
# Namespaces reopen by design; a repeated alias of the same type compiles
# only when both name one type.
HARMLESS_KINDS = {"namespace", "typedef", "prototype", "externvar"}


def local_names(folder):
    files = [os.path.join(folder, f) for f in sorted(os.listdir(folder)) if f.endswith((".cpp", ".h"))]
    if len(files) < 2:
        return {}
    out = subprocess.run(["ctags", "--output-format=json", "--fields=+KZs", "--kinds-c++=fvcsegtdnu", "-f", "-"] + files,
                         capture_output=True, text=True, check=True).stdout
    seen = collections.defaultdict(set)
    for line in out.splitlines():
        tag = json.loads(line)
        if tag.get("_type") != "tag" or tag["name"] in IGNORED or tag["kind"] in HARMLESS_KINDS:
            continue
        scope, kind = tag.get("scope", ""), tag.get("scopeKind", "")
        if scope and not (kind == "namespace" and scope.startswith("__anon")):
            continue  # a member, or a name inside a named namespace
        seen[tag["name"]].add(os.path.basename(tag["path"]))
    return {name: files for name, files in seen.items() if len(files) > 1}


def main(folders):
    clashes = 0
    for folder in folders:
        for name, files in sorted(local_names(folder).items()):
            print(f"{folder}: '{name}' is defined by {', '.join(sorted(files))}")
            clashes += 1
    if clashes:
        print(f"{clashes} name(s) defined by more than one source of a test folder; rename all but one.")
    return 1 if clashes else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
