#!/usr/bin/env python3
"""Instructions per frame from two qemu_count runs (N and 2N frames).

    arm_frames.py NM SYSROOT BINARY FRAMES TOP RUN_N RUN_2N

RUN_N and RUN_2N are prefixes of a run's files: <run>.count (the plugin's
per-block counts) and <run>.log (the program's standard error with the
dynamic loader's LD_DEBUG=files and LD_SHOW_AUXV output, which give where
the program and each library were loaded). Prints the instructions per frame
(the difference of the runs divided by FRAMES) and the TOP functions.
"""
import bisect
import os
import re
import subprocess
import sys


def read_counts(path):
    blocks = {}
    with open(path) as f:
        total = int(f.readline().split()[1])
        for line in f:
            a, n, c = line.split()
            a = int(a, 16)
            blocks[a] = blocks.get(a, 0) + int(n) * int(c)
    return total, blocks


def elf_entry(path):
    out = subprocess.run(["readelf", "-h", path], capture_output=True, text=True, check=True).stdout
    return int(re.search(r"Entry point address:\s+(0x[0-9a-f]+)", out).group(1), 16)


def find_lib(sysroot, name):
    if name.startswith("/"):
        return sysroot + name if os.path.exists(sysroot + name) else name
    for d in ("lib", "usr/lib"):
        for sub in os.listdir(os.path.join(sysroot, d)) + [""]:
            p = os.path.join(sysroot, d, sub, name)
            if os.path.isfile(p):
                return p
    return None


def loaded_objects(log, binary, sysroot):
    """[(base, path)] of the program and its libraries in one run."""
    text = open(log, errors="replace").read()
    objs = []
    m = re.search(r"AT_ENTRY:\s+0x([0-9a-f]+)", text)
    if not m:
        sys.exit("arm_frames: no AT_ENTRY in " + log)
    objs.append((int(m.group(1), 16) - elf_entry(binary), binary))
    m = re.search(r"AT_BASE:\s+0x([0-9a-f]+)", text)
    interp = re.search(r"Requesting program interpreter: (\S+)\]",
                       subprocess.run(["readelf", "-l", binary], capture_output=True, text=True).stdout)
    if m and interp and int(m.group(1), 16):
        path = find_lib(sysroot, interp.group(1))
        if path:
            objs.append((int(m.group(1), 16), path))
    for m in re.finditer(r"file=(\S+) \[\d+\];\s+generating link map\s*\n.*?base: 0x([0-9a-f]+)", text):
        path = find_lib(sysroot, m.group(1))
        if path:
            objs.append((int(m.group(2), 16), path))
    return objs


symbol_cache = {}
plt_cache = {}


def plt_ranges(path):
    """[(start, end)] of the PLT sections of one ELF file (no symbols there)."""
    if path not in plt_cache:
        out = subprocess.run(["readelf", "-SW", path], capture_output=True, text=True).stdout
        ranges = []
        for m in re.finditer(r"\]\s+(\.plt\S*)\s+\S+\s+([0-9a-f]+)\s+[0-9a-f]+\s+([0-9a-f]+)", out):
            start = int(m.group(2), 16)
            ranges.append((start, start + int(m.group(3), 16)))
        plt_cache[path] = ranges
    return plt_cache[path]


def symbols(nm, path, dynamic):
    """Sorted [(address, name)] of the functions of one ELF file."""
    key = (path, dynamic)
    if key not in symbol_cache:
        args = [nm, "-C", "--defined-only"] + (["-D"] if dynamic else []) + [path]
        out = subprocess.run(args, capture_output=True, text=True).stdout
        syms = {}
        for line in out.splitlines():
            parts = line.split(None, 2)
            if len(parts) == 3 and parts[1] in "TtWw":
                syms.setdefault(int(parts[0], 16) & ~1, parts[2])
        symbol_cache[key] = sorted(syms.items())
    return symbol_cache[key]


def per_function(blocks, objs, nm, binary):
    objs = sorted(objs)
    bases = [b for b, _ in objs]
    sizes = {}
    for _, p in objs:
        sizes[p] = os.path.getsize(p)
    out = {}
    for addr, n in blocks.items():
        name = None
        i = bisect.bisect_right(bases, addr) - 1
        if i >= 0:
            base, path = objs[i]
            off = addr - base
            if off < sizes[path] + (1 << 20):
                lib = os.path.basename(path)
                if any(a <= off < b for a, b in plt_ranges(path)):
                    name = "(PLT stubs) [" + lib + "]"
                else:
                    syms = symbols(nm, path, path != binary)
                    j = bisect.bisect_right(syms, (off, "\uffff")) - 1
                    name = (syms[j][1] if j >= 0 else "(no symbol)") + " [" + lib + "]"
        if name is None:
            name = "[kernel helpers]" if addr >= 0xFFFF0000 else "[unknown]"
        out[name] = out.get(name, 0) + n
    return out


def main():
    nm, sysroot, binary, frames, top, run_n, run_2n = sys.argv[1:8]
    frames, top = int(frames), int(top)
    t1, b1 = read_counts(run_n + ".count")
    t2, b2 = read_counts(run_2n + ".count")
    f1 = per_function(b1, loaded_objects(run_n + ".log", binary, sysroot), nm, binary)
    f2 = per_function(b2, loaded_objects(run_2n + ".log", binary, sysroot), nm, binary)
    per_frame = (t2 - t1) / frames
    print("%d" % round(per_frame))
    diff = {k: (f2.get(k, 0) - f1.get(k, 0)) / frames for k in set(f1) | set(f2)}
    for name, n in sorted(diff.items(), key=lambda kv: -kv[1])[:top]:
        print("    %12d %5.1f%%  %s" % (round(n), 100.0 * n / per_frame if per_frame else 0, name))


main()
