#!/usr/bin/env python3
"""write-wave-terrain.py OUT.stl [N]: the benchmarks' wave terrain, 100 x 100 mm of 2 N^2 triangles (N 707 gives
about 10^6), z = 5 sin(x / 7) cos(y / 9), as binary STL."""
import math, struct, sys

n = int(sys.argv[2]) if len(sys.argv) > 2 else 707
cell = 100.0 / n
xs = [i * cell for i in range(n + 1)]
z = [[5.0 * math.sin(x / 7.0) * math.cos(y / 9.0) for y in xs] for x in xs]
out = bytearray(80) + struct.pack('<I', 2 * n * n)
facet = struct.Struct('<12fH').pack
for i in range(n):
    for j in range(n):
        a, b, c, d = (xs[i], xs[j], z[i][j]), (xs[i + 1], xs[j], z[i + 1][j]), \
            (xs[i + 1], xs[j + 1], z[i + 1][j + 1]), (xs[i], xs[j + 1], z[i][j + 1])
        out += facet(0, 0, 1, *a, *b, *c, 0)
        out += facet(0, 0, 1, *a, *c, *d, 0)
open(sys.argv[1], 'wb').write(out)
