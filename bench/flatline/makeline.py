#!/usr/bin/env python3
"""Writes dd96.dat: a flat dipole-dipole line of 96 electrodes 1 m apart,
a = 1..4 and n = 1..8 (the line of bench/calresis_bench.cpp), with the
apparent resistivities of a smooth synthetic earth: 50 ohm.m over 200 ohm.m,
the boundary 3 m deep under the middle of the line and rising and sinking
by 1.5 m along it (each reading takes the two-layer closed form of the
depth under its midpoint)."""
import math
import sys


def potential(r, rho1, rho2, h):
    """Potential of a unit current on the surface of two layers (image series)."""
    k = (rho2 - rho1) / (rho2 + rho1)
    s, kn = 0.0, k
    for n in range(1, 2000):
        s += kn / math.sqrt(r * r + (2 * n * h) ** 2)
        kn *= k
        if abs(kn) < 1e-14:
            break
    return rho1 / (2 * math.pi) * (1 / r + 2 * s)


def reading(c2, c1, p1, p2, rho1, rho2, h):
    v = lambda c, p: potential(abs(c - p), rho1, rho2, h)
    dv = v(c1, p1) - v(c1, p2) - v(c2, p1) + v(c2, p2)
    g = lambda c, p: 1 / abs(c - p)
    geo = g(c1, p1) - g(c1, p2) - g(c2, p1) + g(c2, p2)
    return 2 * math.pi * dv / geo


def main(path):
    iss = 96
    rows = []
    for a in range(1, 5):
        for n in range(1, 9):
            for e in range(1, iss + 1):
                c2, c1, p1, p2 = e, e + a, e + (n + 1) * a, e + (n + 2) * a
                if p2 > iss:
                    break
                mid = 0.5 * (c1 + p1) - 1
                h = 3.0 + 1.5 * math.sin(2 * math.pi * mid / (iss - 1))
                rows.append((e - 1, a, n, reading(c2, c1, p1, p2, 50.0, 200.0, h)))
    with open(path, "w") as f:
        f.write("Flat dipole-dipole line, 96 electrodes, smooth two-layer earth\n1.0\n3\n%d\n0\n0\n" % len(rows))
        for x, a, n, v in rows:
            f.write("%.1f,%.1f,%d,%.3f\n" % (x, a, n, v))
        f.write("0\n0\n0\n0\n0\n")


main(sys.argv[1] if len(sys.argv) > 1 else "dd96.dat")
