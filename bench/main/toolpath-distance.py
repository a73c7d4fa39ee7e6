#!/usr/bin/env python3
"""The largest distance between the cutting moves of two toolpaths printed by kernel-run.

Usage: toolpath-distance.py OLD NEW [TOLERANCE]

Reads the tool positions (code 400: x y z feed type) of both runs, takes the cutting moves (feed type 2, a
straight move from the position before; the arcs of leads, code 500, are left out), samples each every 0.02 mm and finds each sample's distance to the nearest
cutting move of the other toolpath. Prints the largest distance each way, the Hausdorff distance (the larger
of the two) and, given a tolerance, the length of either toolpath that lies farther than 1, 5 and 50 times it
from the other.
Distances beyond 5 mm are printed as 5 mm.
"""
import math
import sys

STEP = 0.02
CELL = 0.5
REACH = 5.0
# Multiples of the tolerance whose excess lengths are printed.
BANDS = (1, 5, 50)


def moves(path):
    out = []
    last = None
    with open(path) as f:
        for line in f:
            w = line.split()
            if w and w[0] == '500':
                # An arc (a lead) ends where the next position is not known from this line alone.
                last = None
            if not w or w[0] != '400':
                continue
            p = (float(w[1]), float(w[2]), float(w[3]))
            if last is not None and int(w[4]) == 2 and p != last:
                out.append((last, p))
            last = p
    return out


def segment_distance(p, a, b):
    d = [b[k] - a[k] for k in range(3)]
    dd = sum(c * c for c in d)
    t = 0.0 if dd == 0 else max(0.0, min(1.0, sum((p[k] - a[k]) * d[k] for k in range(3)) / dd))
    return math.sqrt(sum((p[k] - a[k] - t * d[k]) ** 2 for k in range(3)))


class Index:
    def __init__(self, segments):
        self.cells = {}
        for s in segments:
            (ax, ay, _), (bx, by, _) = s
            for i in range(math.floor(min(ax, bx) / CELL), math.floor(max(ax, bx) / CELL) + 1):
                for j in range(math.floor(min(ay, by) / CELL), math.floor(max(ay, by) / CELL) + 1):
                    self.cells.setdefault((i, j), []).append(s)

    def nearest(self, p):
        ci, cj = math.floor(p[0] / CELL), math.floor(p[1] / CELL)
        best = REACH
        ring = 0
        # A segment in ring r lies at least (r - 1) cells away in x or y.
        while ring <= REACH / CELL + 1 and (ring - 1) * CELL < best:
            for i in range(ci - ring, ci + ring + 1):
                for j in range(cj - ring, cj + ring + 1):
                    if max(abs(i - ci), abs(j - cj)) != ring:
                        continue
                    for a, b in self.cells.get((i, j), ()):
                        best = min(best, segment_distance(p, a, b))
            ring += 1
        return best


def one_way(source, target, tolerance):
    index = Index(target)
    worst = 0.0
    beyond = [0.0] * len(BANDS)
    for a, b in source:
        length = math.dist(a, b)
        n = max(1, math.ceil(length / STEP))
        for k in range(n + 1):
            t = k / n
            d = index.nearest(tuple(a[c] + t * (b[c] - a[c]) for c in range(3)))
            worst = max(worst, d)
            if tolerance is not None and k < n:
                for band, factor in enumerate(BANDS):
                    if d > tolerance * factor:
                        beyond[band] += length / n
    return worst, beyond


def main():
    old, new = moves(sys.argv[1]), moves(sys.argv[2])
    tolerance = float(sys.argv[3]) if len(sys.argv) > 3 else None
    there, beyond_old = one_way(old, new, tolerance)
    back, beyond_new = one_way(new, old, tolerance)
    length_old = sum(math.dist(a, b) for a, b in old)
    length_new = sum(math.dist(a, b) for a, b in new)
    line = 'cut length old %.1f mm new %.1f mm; old to new %.4f mm, new to old %.4f mm, Hausdorff %.4f mm' % (
        length_old, length_new, there, back, max(there, back))
    if tolerance is not None:
        for b, factor in enumerate(BANDS):
            line += '\n  beyond %.4f mm: %.2f mm of old, %.2f mm of new' % (
                tolerance * factor, beyond_old[b], beyond_new[b])
    print(line)


if __name__ == '__main__':
    main()
