#!/usr/bin/env python3
"""Writes bore48.dat: two boreholes 12 m apart (x = 6 and 18) with 24
electrodes each at depths 1..24 m under 25 surface electrodes 1 m apart
(the set of bench/borebenchset.h), and pole-pole readings between every
electrode of the first borehole and every one of the second (576). The
readings are those of a smooth synthetic earth rather than of a modelled
one: 100 ohm.m, lowered towards 40 ohm.m for the paths that pass near a
conductive zone 12 m deep between the boreholes (each reading takes the
distance of its path's midpoint from the zone's centre)."""
import math
import sys


def main(path):
    xs, depth = (6.0, 18.0), 24
    rows = []
    for a in range(1, depth + 1):
        for b in range(1, depth + 1):
            mz = 0.5 * (a + b)
            tilt = abs(a - b) / depth
            rho = 100.0 - 60.0 * math.exp(-((mz - 12.0) / 5.0) ** 2) * (1.0 - 0.5 * tilt)
            rows.append((xs[0], a, xs[1], b, rho))
    with open(path, "w") as f:
        f.write("Two boreholes of 24 electrodes, pole-pole readings across\n1.0\n12\n%d\n2\n0\n" % len(rows))
        f.write("Surface Electrodes\n25\n")
        for j in range(25):
            f.write("%.2f  0.00\n" % j)
        for k, x in enumerate(xs, 1):
            f.write("Borehole %d electrodes\n%d\n" % (k, depth))
            for z in range(1, depth + 1):
                f.write("%.2f  %.2f\n" % (x, z))
        f.write("Measured Data\n")
        for xc, zc, xp, zp, v in rows:
            f.write("2 %.1f %.1f %.1f %.1f %.3f\n" % (xc, zc, xp, zp, v))
        f.write("0,0,0,0,0\n")


main(sys.argv[1] if len(sys.argv) > 1 else "bore48.dat")
