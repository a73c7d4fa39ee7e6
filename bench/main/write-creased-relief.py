#!/usr/bin/env python3
"""write-creased-relief.py OUT.stl [N]: the benchmarks' creased relief, a stand-in for a scanned carving such as
OpenCAMLib's mount_rush: 100 x 80 mm of 2 N (4 N / 5) triangles (N 99 gives 15,682) in the billet frame, its top
at 0 and its lowest point above -19.45, with V-shaped valleys a 6 mm ball cannot reach into, a terrace, round heads
and ripples tighter than the ball, as binary STL."""
import math, struct, sys

n = int(sys.argv[2]) if len(sys.argv) > 2 else 99
m = max(1, round(n * 0.8))


def height(x, y):
    # Valleys where the sine crosses zero, winding with y; two heads; a terrace step across the lower part.
    valleys = 4.0 * abs(math.sin(x / 9.0 + 0.4 * math.sin(y / 7.0))) * (0.6 + 0.4 * math.cos(y / 13.0))
    heads = 6.0 * math.exp(-((x - 30) ** 2 + (y - 45) ** 2) / 150.0) + 5.0 * math.exp(-((x - 70) ** 2 + (y - 35) ** 2) / 120.0)
    terrace = 2.0 if y < 20.0 else 0.0
    # Ripples tighter than the ball, as a scan's chisel marks are.
    ripples = 0.25 * math.sin(x * 1.3) * math.sin(y * 1.1)
    return valleys + heads - terrace + ripples


xs = [100.0 * i / n for i in range(n + 1)]
ys = [80.0 * j / m for j in range(m + 1)]
z = [[height(x, y) for y in ys] for x in xs]
top = max(max(row) for row in z)
z = [[v - top for v in row] for row in z]
out = bytearray(80) + struct.pack('<I', 2 * n * m)
facet = struct.Struct('<12fH').pack
for i in range(n):
    for j in range(m):
        a, b, c, d = (xs[i], ys[j], z[i][j]), (xs[i + 1], ys[j], z[i + 1][j]), \
            (xs[i + 1], ys[j + 1], z[i + 1][j + 1]), (xs[i], ys[j + 1], z[i][j + 1])
        out += facet(0, 0, 1, *a, *b, *c, 0)
        out += facet(0, 0, 1, *a, *c, *d, 0)
open(sys.argv[1], 'wb').write(out)
