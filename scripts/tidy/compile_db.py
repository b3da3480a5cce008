#!/usr/bin/env python3
"""Writes the compile database scripts/tidy.sh checks with: the build's own,
plus the sources no ordinary build compiles - the fuzz targets (built only
with clang and -DSCRAWLIX_FUZZ=ON) and web/ (only in the browser build) -
with the flags of tools/dump_frame.cpp, which links the same libraries (web/
also sees scripts/tidy/, the stand-in for emscripten's header).

    compile_db.py BUILD_DIR SOURCE_DIR OUT_DIR
"""
import glob
import json
import os
import shlex
import sys


def main():
    build, source, out = sys.argv[1:4]
    source = os.path.realpath(source)
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        db = json.load(f)
    have = {os.path.realpath(e["file"]) for e in db}
    template = next((e for e in db if e["file"].endswith("/tools/dump_frame.cpp")), None)
    extra = sorted(glob.glob(os.path.join(source, "fuzz", "*.cpp")) + glob.glob(os.path.join(source, "web", "*.cpp")))
    for path in extra:
        if os.path.realpath(path) in have:
            continue
        if template is None:
            sys.exit("compile_db: no tools/dump_frame.cpp in the build's database to borrow flags from")
        args = template.get("arguments") or shlex.split(template["command"])
        args = [a for a in args]
        # The template's own file and object become this one's.
        args = [path if a.endswith("/tools/dump_frame.cpp") else a for a in args]
        if "-o" in args:
            i = args.index("-o")
            args[i + 1] = os.path.join(out, os.path.basename(path) + ".o")
        if "/web/" in path:
            args.insert(1, "-I" + os.path.join(source, "scripts", "tidy"))
        db.append({"directory": template["directory"], "file": path, "arguments": args})
    with open(os.path.join(out, "compile_commands.json"), "w", encoding="utf-8") as f:
        json.dump(db, f, indent=1)


if __name__ == "__main__":
    main()
