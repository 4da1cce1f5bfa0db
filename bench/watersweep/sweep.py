#!/usr/bin/env python3
"""The water sweep: exact two-layer data files of lines over water (the
image series of waterdata.h) inverted by the real program, headless, five
iterations each, on four cores at once.

For every case it records whether the file read or was refused (the
message), whether the inversion completed or failed (the message), the
last RMS misfit and the ground found under the middle of the line against
the truth. A case "blows up" when it inverts without a word and the median
of the model column under the middle is off by more than a factor of 2.

Cases: water depth 0.005 to 1 unit spacings; ground 1 to 4000 times as
resistive as sea water of 0.2 ohm.m (the water more conductive than the
readings), and ground 0.5 and 0.1 times fresh water of 50 ohm.m (the water
more resistive than the readings); electrodes on the water bottom with the
surface and with the exact geometric factor on the finite-difference road
(the default of a flat line) and on the finite-element road, and floating
electrodes (always finite elements).

Usage: bench/watersweep/sweep.py [--kalvorin PATH] [--jobs N] [--array wenner|dipoledipole]
                                 [--depths 0.005,0.01,..] [--out FOLDER]
It compiles watersweep.cpp against build-rel (configure and build build-rel
first, as the README says), writes the support files into the output
folder's home once, and prints one line per case and a table at the end.
"""
import argparse
import concurrent.futures
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

DEPTHS = [0.005, 0.01, 0.02, 0.03, 0.06, 0.1, 0.25, 0.5, 1.0]
# (water ohm.m, ground / water)
WATERS = [(0.2, c) for c in (1, 10, 50, 200, 1000, 4000)] + [(50.0, 0.5), (50.0, 0.1)]
# (layout, road)
LAYOUTS = [("bottomsurface", "FD"), ("bottomsurface", "FE"), ("bottomexact", "FD"), ("bottomexact", "FE"),
           ("floating", "FE")]

ELECTRODES, SPACING = 24, 1.0
LEVELS = {"wenner": 7, "dipoledipole": 12}

# The job's blocks that choose the finite-element road on a flat line and
# keep every other setting at its default.
FINITE_ELEMENTS = (
    "Increase of damping factor with depth\n1.05\nType of topographic modelling\n0\nRobust data constraint\nno\n0.05\n"
    "Robust model constraint\nno\n0.005\nAllow more blocks\nno\nExtended model\nno\nReduce side blocks\nno\n"
    "Type of mesh\n0\nOptimise damping factor\nno\nThickness of first layer\n0.5\nFactor to increase thickness\n1.1\n"
    "Time-lapse constraint\n2\nTime-lapse method\n0\nUse finite element\n1\nBlock width\n1\nSame width\n0\n"
    "RMS limit\n1\nInversion variable\n0\nIP method\n0\nIP auto\n0\nIP damping\n0.15\nIP damping auto\n0\n"
    "Borehole cutoff\n0.00075\nBorehole model\n0\n")


def job(data, results, road):
    return ("1\nWater sweep\n%s\n%s\n0.16\n0.01\nSometimes\n0.1\n0.5\n5\n1.0\n10\n4\nYes\nNo\nNo\nLinear\n"
            "Recalculate\n%s" % (data, results, FINITE_ELEMENTS if road == "FE" else ""))


def tool(out):
    exe = os.path.join(out, "watersweep")
    build = os.path.join(ROOT, "build-rel")
    libs = [os.path.join(build, n) for n in ("libkalcore.a", "libkalplatform_headless.a", "libkalplatform.a")]
    subprocess.run(["g++", "-std=c++20", "-O2", "-Wall", "-Wextra", "-I" + ROOT, "-I" + os.path.join(ROOT, "tests"),
                    os.path.join(ROOT, "bench", "watersweep", "watersweep.cpp")] + libs + ["-o", exe], check=True)
    return exe


def supportfiles(home):
    names = ["grad%s.%s" % (a, b) for a in ("wen", "dip", "two", "pdi") for b in ("10", "25")]
    if all(os.path.exists(os.path.join(home, n)) for n in names):
        return
    env = dict(os.environ, KALVORIN_BACKEND="headless", KALVORIN_HOME=home, KALVORIN_ECHO="0",
               KALVORIN_SCRIPT=os.path.join(ROOT, "examples", "vorandel.script"))
    subprocess.run([os.path.join(ROOT, "build-rel", "vorandel")], env=env, check=True, stdout=subprocess.DEVNULL)


def firstred(lines):
    """The first red line (a refusal), else the first error line of the run."""
    for l in lines:
        if l.startswith("! "):
            return l[2:].strip()
    for l in lines:
        if re.search(r"error|too large|too small|negative|timed out", l, re.I) and not re.search(r"RMS error", l, re.I):
            return l.strip()
    return ""


def runcase(args, exe, home, case):
    layout, road, water, contrast, depth = case
    name = "%s-%s-%g-%g-%g" % (layout, road, water, contrast, depth)
    data = os.path.join(args.out, name + ".dat")
    results = os.path.join(args.out, name + ".inv")
    batch = os.path.join(args.out, name + ".bth")
    for p in (results,):
        if os.path.exists(p):
            os.remove(p)
    ground = water * contrast
    subprocess.run([exe, "write", layout, args.array, str(ELECTRODES), str(SPACING), str(LEVELS[args.array]),
                    repr(water), repr(ground), repr(depth * SPACING), data], check=True)
    with open(batch, "w") as f:
        f.write(job(data, results, road))
    env = dict(os.environ, KALVORIN_BACKEND="headless", KALVORIN_HOME=home, KALVORIN_ECHO="1")
    try:
        p = subprocess.run([args.kalvorin, batch], env=env, capture_output=True, text=True, timeout=600)
        err, rc = p.stderr, p.returncode
    except subprocess.TimeoutExpired:
        err, rc = "! timed out after 600 s", -1
    lines = err.splitlines()
    read = any(l.startswith("Total number of electrodes") for l in lines) and not any(
        "Error in the data format" in l for l in lines)
    completed = "Batch file job 1 completed." in lines
    red = firstred(lines)
    r = {"case": case, "rc": rc, "read": read, "completed": completed, "message": red}
    if completed or os.path.exists(results):
        s = subprocess.run([exe, "scan", results, str((ELECTRODES - 1) * SPACING / 2)], capture_output=True,
                           text=True).stdout.split()
        if s and s[0] == "rms":
            r.update(rms=float(s[1]), top=float(s[3]), median=float(s[5]), low=float(s[7]), high=float(s[9]))
    if not read:
        r["verdict"] = "refused"
    elif not completed or "median" not in r:
        r["verdict"] = "failed"
    else:
        ratio = r["median"] / ground
        r["verdict"] = "BLOWUP" if ratio > 2 or ratio < 0.5 else "ok"
    return r


def cell(r):
    if r["verdict"] == "refused":
        return "refused"
    if r["verdict"] == "failed":
        return "FAILED"
    ground = r["case"][2] * r["case"][3]
    return "%s %.2f%% %.3g" % ("BLOWUP" if r["verdict"] == "BLOWUP" else "", r["rms"], r["median"] / ground)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--kalvorin", default=os.path.join(ROOT, "build-rel", "kalvorin"))
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--array", default="wenner", choices=sorted(LEVELS))
    ap.add_argument("--depths", default=",".join(str(d) for d in DEPTHS))
    ap.add_argument("--layouts", default=",".join("%s/%s" % l for l in LAYOUTS))
    ap.add_argument("--waters", default="",
                    help="contrasts of the table to keep (1,4000,0.1) or water:contrast pairs of one's own (0.2:1e5)")
    ap.add_argument("--out", default=os.path.join(ROOT, "out", "watersweep"))
    args = ap.parse_args()
    args.out = os.path.abspath(args.out)
    os.makedirs(args.out, exist_ok=True)
    home = os.path.join(args.out, "home")
    os.makedirs(home, exist_ok=True)
    exe = tool(args.out)
    supportfiles(home)
    depths = [float(d) for d in args.depths.split(",")]
    layouts = [tuple(l.split("/")) for l in args.layouts.split(",")]
    # --waters: contrasts of the table to keep, or water:contrast pairs of one's own.
    picks = [p for p in args.waters.split(",") if p]
    waters = [tuple(float(v) for v in p.split(":")) for p in picks if ":" in p]
    waters += [(w, c) for (w, c) in WATERS if any(":" not in p and float(p) == c for p in picks)]
    if not picks:
        waters = WATERS
    cases = [(l, road, w, c, d) for (l, road) in layouts for (w, c) in waters for d in depths]
    results = []
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for r in pool.map(lambda c: runcase(args, exe, home, c), cases):
            results.append(r)
            layout, road, water, contrast, depth = r["case"]
            print("%-13s %s water %-4g ground x%-5g depth %-6g %-8s rms %-7s ground %-9s (median %s, layers %s-%s) %s"
                  % (layout, road, water, contrast, depth, r["verdict"], r.get("rms", "-"), r.get("top", "-"),
                     r.get("median", "-"), r.get("low", "-"), r.get("high", "-"), r["message"]), flush=True)
    # The table: one row per layout, road and water; one column per depth.
    # A cell: the RMS and the median ground found over the true one.
    print("\n%-22s %-12s " % ("layout road", "ground/water") + " ".join("%-14s" % d for d in depths))
    for (l, road) in layouts:
        for (w, c) in waters:
            row = [r for r in results if r["case"][:4] == (l, road, w, c)]
            print("%-22s %-12s " % (l + " " + road, "%g (%g)" % (c, w)) + " ".join("%-14s" % cell(r) for r in row))
    bad = [r for r in results if r["verdict"] in ("failed", "BLOWUP")]
    print("\n%d cases, %d refused, %d failed, %d blow-ups" % (
        len(results), sum(r["verdict"] == "refused" for r in results),
        sum(r["verdict"] == "failed" for r in results), sum(r["verdict"] == "BLOWUP" for r in results)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
