#!/usr/bin/env python3
"""Turns a callgrind profile into a call graph of one function's calls: every
function below ROOT that takes at least MIN_SHARE of ROOT's instructions,
with the share of ROOT's instructions spent in it (and below it), and the
calls between them. tools/arch_graphs.sh uses it for one frame of the game.

    tools/frame_graph.py CALLGRIND_OUT ROOT_REGEX [MIN_SHARE] > frame.dot

The profile is the plain text callgrind writes (--dump-instr=no, the
default); the first event (Ir) is counted. Functions are told apart by name
and source file, so the screens' own callbacks of one name stay apart.
"""
import collections
import os
import re
import sys


def short_file(path):
    """The file's path from its project folder on (src/screens/game.cpp)."""
    for top in ("src/", "libvorn/", "dromble/", "image/", "math/", "bench/", "tools/"):
        i = path.rfind("/" + top)
        if i >= 0:
            return path[i + 1:]
    return os.path.basename(path)


def short_name(name):
    name = re.sub(r"\(anonymous namespace\)::", "", name)
    name = re.sub(r"\(.*\)( const)?$", "", name)  # the parameter list
    name = re.sub(r"^void ", "", name)  # a template's return type
    return name


def read_profile(path):
    """Self cost per function and inclusive cost per call edge."""
    names = {"fl": {}, "fn": {}}
    self_cost = collections.Counter()
    calls = collections.Counter()
    fl = fn = cfl = cfn = None
    pending_call = False

    def lookup(kind, value):
        m = re.match(r"\((\d+)\)(?: (.*))?$", value)
        if not m:
            return value
        table = names[kind]
        if m.group(2) is not None:
            table[m.group(1)] = m.group(2)
        return table[m.group(1)]

    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            key, sep, value = line.partition("=")
            if sep and key in ("fl", "fi", "fe", "fn", "cfl", "cfi", "cob", "ob", "cfn", "calls"):
                if key == "fl":
                    fl = lookup("fl", value)
                elif key in ("fi", "fe"):
                    lookup("fl", value)  # inlined code: still counted to fn
                elif key == "fn":
                    fn = (lookup("fn", value), fl)
                    cfl = None
                elif key in ("cfl", "cfi"):
                    cfl = lookup("fl", value)
                elif key == "cfn":
                    cfn = (lookup("fn", value), cfl or fl)
                    cfl = None
                elif key == "calls":
                    pending_call = True
                continue
            if not (line[0].isdigit() or line[0] in "+-*"):
                continue
            parts = line.split()
            if len(parts) < 2 or fn is None:
                continue
            cost = int(parts[1])
            if pending_call:
                calls[(fn, cfn)] += cost
                pending_call = False
            else:
                self_cost[fn] += cost
    return self_cost, calls


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    path, root_re = sys.argv[1], re.compile(sys.argv[2])
    min_share = float(sys.argv[3]) if len(sys.argv) > 3 else 0.02
    self_cost, calls = read_profile(path)

    callees = collections.defaultdict(list)
    for (a, b), cost in calls.items():
        if a != b:
            callees[a].append((b, cost))
    inclusive = collections.Counter(self_cost)
    for (a, b), cost in calls.items():
        if a != b:
            inclusive[a] += cost

    roots = [f for f in inclusive if root_re.search(f[0])]
    if not roots:
        sys.exit(f"frame_graph: no function matches {sys.argv[2]}")
    root = max(roots, key=lambda f: inclusive[f])
    total = inclusive[root]
    if total == 0:
        sys.exit("frame_graph: the root function cost nothing")

    # Breadth first from the root over calls worth min_share of it.
    keep = {root}
    edges = []
    queue = [root]
    while queue:
        f = queue.pop(0)
        for g, cost in sorted(callees[f], key=lambda e: -e[1]):
            if cost < min_share * total:
                continue
            edges.append((f, g, cost))
            if g not in keep:
                keep.add(g)
                queue.append(g)

    ids = {f: f"f{i}" for i, f in enumerate(sorted(keep, key=lambda f: -inclusive[f]))}
    out = ["digraph frame {",
           '  rankdir=TB; nodesep=0.25; ranksep=0.35;',
           '  node [shape=box, style="rounded,filled", fontname="Helvetica", fontsize=10];',
           '  edge [color="#666666", arrowsize=0.6, fontname="Helvetica", fontsize=8];']
    for f, i in ids.items():
        share = inclusive[f] / total
        own = self_cost[f] / total
        # Paler for cheaper: from 100 % (dark) to min_share (pale).
        shade = int(255 - 120 * share)
        fill = f"#{shade:02x}{min(255, shade + 20):02x}ff"
        label = (f'<b>{html(short_name(f[0]))}</b><br/><font point-size="8">{html(short_file(f[1] or "?"))}'
                 f'<br/>{share:.0%} (own {own:.0%})</font>')
        out.append(f'  {i} [label=<{label}>, fillcolor="{fill}"];')
    for f, g, cost in edges:
        out.append(f'  {ids[f]} -> {ids[g]} [label="{cost / total:.0%}", penwidth={0.6 + 3 * cost / total:.2f}];')
    out.append("}")
    print("\n".join(out))
    print(f"frame_graph: {short_name(root[0])}: {total} instructions, {len(keep)} functions of at least "
          f"{min_share:.0%}", file=sys.stderr)


def html(s):
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


if __name__ == "__main__":
    main()
