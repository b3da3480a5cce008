#!/usr/bin/env python3
"""One table row of a bench_frames session from its frame marks.

    frame_stats.py NAME cumulative|per-frame FILE [LIMIT_M]

FILE holds one number a line: with `cumulative`, the instructions executed up
to each mark (qemu_count.c's marks file), so each frame is the difference of
two neighbours; with `per-frame`, the instructions of each frame (callgrind's
dumps). Prints NAME, the number of frames, the largest, the 99th percentile
(nearest rank) and the median in millions of instructions, and how many
frames exceed LIMIT_M million (default 5). With FRAMES_OVER=1 in the
environment, also lists those frames (number from 0 and instructions).
"""
import math
import os
import sys


def main():
    name, kind, path = sys.argv[1:4]
    limit = float(sys.argv[4]) * 1e6 if len(sys.argv) > 4 else 5e6
    values = [int(line) for line in open(path) if line.strip()]
    if kind == "cumulative":
        values = [b - a for a, b in zip(values, values[1:])]
    if not values:
        sys.exit("frame_stats: no frames in " + path)
    s = sorted(values)

    def rank(q):
        return s[max(0, math.ceil(q * len(s)) - 1)]

    over = sum(1 for v in values if v > limit)
    if os.environ.get("FRAMES_OVER"):
        for i, v in enumerate(values):
            if v > limit:
                print("  frame %d: %.2f" % (i, v / 1e6))
    print("%-14s %6d %9.2f %9.2f %9.2f %6d" % (name, len(s), s[-1] / 1e6, rank(0.99) / 1e6, rank(0.5) / 1e6, over))


if __name__ == "__main__":
    main()
