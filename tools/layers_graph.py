#!/usr/bin/env python3
"""Turns the target graph CMake writes (cmake --graphviz) into the picture of
the layers: our libraries and the game's subsystems, each pointing at the
targets it links, the game's subsystems grouped as src/. External libraries,
tools, tests and the interface targets that only bundle others are left out.

    tools/layers_graph.py < targets.dot > layers.dot
"""
import re
import sys

# Targets that are not layers: build settings, bundles and programs beside
# the game.
SKIP = {"scrawlix_warnings", "scrawlix_core", "artgen", "dump_frame"}
LIBRARIES = {
    "math": "vectors, colours, splines",
    "libvorn": "fixed-point OpenGL subset",
    "image": "image files",
    "dromble": "rigid bodies over Chipmunk",
}
GAME = {
    "scrawlix": "the program (app/main.cpp)",
    "scrawlix_app": "start-up, command line",
    "scrawlix_screens": "the five screens",
    "scrawlix_world": "strokes, level, ragdoll",
    "scrawlix_text": "font atlas, printing",
    "scrawlix_shell": "window, events, screen states",
    "scrawlix_testing": "the test seam",
}


def main():
    text = sys.stdin.read()
    names = dict(re.findall(r'"(node\d+)" \[ label = "([^"]+)"', text))
    edges = sorted(
        {(names[a], names[b]) for a, b in re.findall(r'"(node\d+)" -> "(node\d+)"', text)})
    # A target not described here is shown by name alone.
    for n in sorted(set(names.values()) - set(LIBRARIES) - set(GAME) - SKIP):
        (GAME if n.startswith("scrawlix") else LIBRARIES)[n] = ""

    out = ['digraph layers {',
           '  rankdir=TB; nodesep=0.3; ranksep=0.45;',
           '  node [shape=box, style="rounded,filled", fontname="Helvetica", fontsize=11];',
           '  edge [color="#555555", arrowsize=0.7];']

    def node(name, what, fill, dashed=False):
        style = 'rounded,filled,dashed' if dashed else 'rounded,filled'
        return f'    "{name}" [label=<<b>{name}</b><br/><font point-size="9">{what}</font>>, ' \
               f'fillcolor="{fill}", style="{style}"];'

    out.append('  subgraph cluster_game { label="the game: src/<subsystem>/"; fontname="Helvetica"; '
               'color="#888888"; style=rounded;')
    for name, what in GAME.items():
        if name in names.values():
            out.append(node(name, what, "#dbe8f6" if name != "scrawlix" else "#f6e3c5",
                            dashed=name == "scrawlix_testing"))
    out.append('  }')
    out.append('  subgraph cluster_libs { label="libraries: math/ libvorn/ image/ dromble/"; '
               'fontname="Helvetica"; color="#888888"; style=rounded;')
    for name, what in LIBRARIES.items():
        if name in names.values():
            out.append(node(name, what, "#e2f0d9"))
    out.append('  }')
    for a, b in edges:
        if a in SKIP or b in SKIP:
            continue
        out.append(f'  "{a}" -> "{b}";')
    out.append('}')
    print("\n".join(out))


if __name__ == "__main__":
    main()
