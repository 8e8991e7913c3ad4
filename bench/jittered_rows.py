#!/usr/bin/python3
"""What is left of triangles on meshes whose inner nodes are moved, measured through `qel` over several such
meshes: every inner node moved by up to 0.15 of a side in x and y (uniformly, from a seed) and each square of
500 m cut along a diagonal chosen at random (the generator of tests/flow/test_mesh_rest_program.cpp; seed
12345 is that test's mesh).

- rest: the closed basin of 60 x 3 squares, 10 m deep, Manning's n 0.025, no wind, at 60 N, from a bump of
  1 mm (0.001 exp(-r^2 / (1 km)^2) about (10 km, 750 m) at the nodes). Kinetic energy 0.5 rho sum(h A |u|^2)
  from the element currents every 6 h; the day it first passes the bump's potential energy
  0.5 rho g sum(A eta^2) (from the elements' levels at the start), and the energy and largest speed at the end.
- wind: the closed basin of the rest (no bump) at 40 N under 20 m/s from the west ramped in over an hour,
  10 days: the largest element speed and face discharge of the restart block.
- slope: 20 x 8 squares, the node columns 5 m deep to x = 5 km, then 0.2 m shallower every 500 m to 3 m at
  10 km, latitude 0, a uniform wind from the west ramped in over an hour, 12 h: the largest element speed and
  face discharge of the restart block.

usage: bench/jittered_rows.py --qel build/qel [--only slope,wind,rest] [--seeds 12345,777] [--steps 60,300,600]
       [--schemes TWO-LEVEL,THREE-LEVEL] [--days 90] [--jobs 2] [--keep DIR [--reuse]]
Needs python3 with numpy and h5py. Prints one table per part."""
import argparse
import concurrent.futures as cf
import os
import shutil
import sys
import tempfile

import h5py
import numpy as np

RHO, G = 1025.0, 9.81
SIDE = 500.0


# The run folder helpers are those of the cell-string bench beside this file (its --reuse
# switch, ends.REUSE, too).
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cell_string_ends as ends  # noqa: E402
from cell_string_ends import ascii_dataset, write  # noqa: E402


def run_qel(d, qel):
    ends.run_qel(d, qel)


def jittered(nx, ny, seed, depth):
    """The mesh text, node coordinates and elements (node lists) of nx x ny squares of 500 m with moved inner
    nodes and random diagonals."""
    state = [seed & 0xFFFFFFFF]

    def noise():  # 0..1, the test's generator
        state[0] = (state[0] * 1664525 + 1013904223) & 0xFFFFFFFF
        return ((state[0] >> 8) & 0xFFFFFF) / float(0x1000000)

    node = lambda i, j: 1 + i + j * (nx + 1)
    els = []
    for j in range(ny):
        for i in range(nx):
            a, b, c, d = node(i, j), node(i + 1, j), node(i + 1, j + 1), node(i, j + 1)
            els += [[a, b, d], [b, c, d]] if noise() < 0.5 else [[a, b, c], [a, c, d]]
    xy = []
    for j in range(ny + 1):
        for i in range(nx + 1):
            x, y = SIDE * i, SIDE * j
            if 0 < i < nx and 0 < j < ny:
                x += 0.15 * SIDE * (2.0 * noise() - 1.0)
                y += 0.15 * SIDE * (2.0 * noise() - 1.0)
            xy.append((x, y, depth(i)))
    txt = ["MESH2D"] + [f"E3T {k} {e[0]} {e[1]} {e[2]} 1" for k, e in enumerate(els, 1)]
    txt += [f"ND {k} {x:.10g} {y:.10g} {z:.10g}" for k, (x, y, z) in enumerate(xy, 1)]
    return "\n".join(txt) + "\n", np.array([(x, y) for x, y, _ in xy]), els


def areas(xy, els):
    p = np.array([[xy[n - 1] for n in e] for e in els])
    return 0.5 * np.abs((p[:, 1, 0] - p[:, 0, 0]) * (p[:, 2, 1] - p[:, 0, 1]) -
                        (p[:, 2, 0] - p[:, 0, 0]) * (p[:, 1, 1] - p[:, 0, 1]))


def cards(d, clock, more=""):
    write(d, "run.qelcards", "QEL_VERSION 1.0\nSTARTING_DATE_TIME 2011-07-21 00:00:00\nGRID_FILE mesh.2dm\n"
          "MANNINGS_N_CONSTANT 0.025\nWATER_BALANCE ON\n" + clock + more + "END_PARAMETERS\n")


# ---- the rest at 60 N ------------------------------------------------------------------------------------------

def rest_run(root, qel, seed, scheme, dt, days):
    d = os.path.join(root, f"rest-{seed}-{scheme}-{dt}")
    os.makedirs(d, exist_ok=True)
    text, xy, els = jittered(60, 3, seed, lambda i: 10.0)
    write(d, "mesh.2dm", text)
    level = 0.001 * np.exp(-((xy[:, 0] - 10000.0) ** 2 + (xy[:, 1] - 750.0) ** 2) / 1e6)
    write(d, "ic.dat", f'DATASET\nOBJTYPE "grid2d"\nBEGSCL\nND {len(level)}\nNC {len(level)}\n'
          'NAME "Water_Elevation"\nTS 0 0.0\n' + "".join(f"{z:.10g}\n" for z in level) + "ENDDS\n")
    hours = 24 * days
    cards(d, f"TEMPORAL_SCHEME {scheme}\nHYDRO_TIMESTEP {dt} sec\nDURATION_RUN {hours} hrs\n",
          f"INITIAL_CONDITION_FILE ic.dat\nAVERAGE_LATITUDE 60\nGLOBAL_SUPER_FILES ON\n"
          f"TIME_LIST_1 1 0 {hours} 6\nWSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\nHOT_START_TIME {hours}\n")
    run_qel(d, qel)
    a = areas(xy, els)
    t, uv = ascii_dataset(d, "vel", 2)
    _, eta = ascii_dataset(d, "eta", 1)
    eta = eta[..., 0]
    bump = 0.5 * RHO * G * float(np.sum(a * eta[0] ** 2))
    ke = 0.5 * RHO * np.sum((10.0 + eta) * a * (uv[..., 0] ** 2 + uv[..., 1] ** 2), axis=1)
    past = np.nonzero(ke > bump)[0]
    return {"bump": bump, "day": float(t[past[0]] / 24.0) if len(past) else None,
            "ke": {int(round(x / 24)): float(e) for x, e in zip(t, ke) if abs(x / 24 - round(x / 24)) < 1e-6},
            "speed": float(np.hypot(uv[-1, :, 0], uv[-1, :, 1]).max())}


def rest(args, pool, root):
    jobs = {(s, sc, dt): pool.submit(rest_run, root, args.qel, s, sc, dt, args.days)
            for dt in args.steps for sc in args.schemes for s in args.seeds}
    print(f"\nThe rest at 60 N on moved nodes: the day the kinetic energy first passes the bump's, and the energy "
          f"at 30, 60 and {args.days} days with the largest speed at the end")
    print(f"| seed | scheme | dt s | bump J | passed on day | J at 30 d | J at 60 d | J at {args.days} d | "
          f"m/s at {args.days} d |")
    print("|---|---|---|---|---|---|---|---|---|")
    for (s, sc, dt), j in jobs.items():
        r = j.result()
        ke = lambda day: f"{r['ke'][day]:.2e}" if day in r["ke"] else ""
        day = f"{r['day']:.2f}" if r["day"] is not None else f"not in {args.days}"
        print(f"| {s} | {sc} | {dt} | {r['bump']:.3e} | {day} | {ke(30)} | {ke(60)} | {ke(args.days)} | "
              f"{r['speed']:.2e} |", flush=True)


# ---- the sloping bed ---------------------------------------------------------------------------------------------

def slope_run(root, qel, seed, scheme, dt, speed):
    d = os.path.join(root, f"slope-{seed}-{scheme}-{dt}-{speed}")
    os.makedirs(d, exist_ok=True)
    text, xy, els = jittered(20, 8, seed, lambda i: 5.0 if i <= 10 else 5.0 - 0.2 * (i - 10))
    write(d, "mesh.2dm", text)
    write(d, "speed.xys", f"XYS 1 2\n0 {speed}\n100 {speed}\n")
    write(d, "direction.xys", "XYS 2 2\n0 270\n100 270\n")
    cards(d, f"TEMPORAL_SCHEME {scheme}\nHYDRO_TIMESTEP {dt} sec\nDURATION_RUN 12 hrs\nDURATION_RAMP 1 hrs\n",
          "WIND_SPEED_CURVE speed.xys\nWIND_DIRECTION_CURVE direction.xys\nAVERAGE_LATITUDE 0\nHOT_START_TIME 12\n")
    run_qel(d, qel)
    return largest_speed_and_flux(d, len(els))


def largest_speed_and_flux(d, elements):
    """The largest element speed and face discharge of a run's hot start."""
    with h5py.File(os.path.join(d, "Hot_Start.h5"), "r") as f:
        u = np.array(f["Restart/Flow/u"])[:elements]
        v = np.array(f["Restart/Flow/v"])[:elements]
        flux = np.array(f["Restart/Flow/flux"])
    return float(np.hypot(u, v).max()), float(np.abs(flux).max())


def slope(args, pool, root):
    jobs = {(s, sc, dt, w): pool.submit(slope_run, root, args.qel, s, sc, dt, w)
            for w in (10, 20) for s in args.seeds for sc in args.schemes for dt in args.steps}
    print("\nA uniform wind over the sloping bed on moved nodes, 12 h: the largest element speed and face discharge")
    print("| wind m/s | seed | scheme | dt s | m/s | m^3/s |")
    print("|---|---|---|---|---|---|")
    for (s, sc, dt, w), j in jobs.items():
        sp, q = j.result()
        print(f"| {w} | {s} | {sc} | {dt} | {sp:.3e} | {q:.3g} |", flush=True)


# ---- the wind basin at 40 N -------------------------------------------------------------------------------------

def wind_run(root, qel, seed, scheme, dt):
    d = os.path.join(root, f"wind-{seed}-{scheme}-{dt}")
    os.makedirs(d, exist_ok=True)
    text, xy, els = jittered(60, 3, seed, lambda i: 10.0)
    write(d, "mesh.2dm", text)
    write(d, "speed.xys", "XYS 1 2\n0 20\n1000 20\n")
    write(d, "direction.xys", "XYS 2 2\n0 270\n1000 270\n")
    cards(d, f"TEMPORAL_SCHEME {scheme}\nHYDRO_TIMESTEP {dt} sec\nDURATION_RUN 240 hrs\nDURATION_RAMP 1 hrs\n",
          "WIND_SPEED_CURVE speed.xys\nWIND_DIRECTION_CURVE direction.xys\nAVERAGE_LATITUDE 40\nHOT_START_TIME 240\n")
    run_qel(d, qel)
    return largest_speed_and_flux(d, len(els))


def wind(args, pool, root):
    jobs = {(s, sc, dt): pool.submit(wind_run, root, args.qel, s, sc, dt)
            for dt in args.steps for s in args.seeds for sc in args.schemes}
    print("\nThe closed wind basin at 40 N on moved nodes, 20 m/s for 10 days: the largest element speed and face "
          "discharge")
    print("| seed | scheme | dt s | m/s | m^3/s |")
    print("|---|---|---|---|---|")
    for (s, sc, dt), j in jobs.items():
        sp, q = j.result()
        print(f"| {s} | {sc} | {dt} | {sp:.3e} | {q:.3g} |", flush=True)


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--qel", required=True)
    p.add_argument("--only", default="slope,wind,rest")
    p.add_argument("--seeds", default="12345,777")
    p.add_argument("--steps", default="60,300,600")
    p.add_argument("--schemes", default="TWO-LEVEL,THREE-LEVEL")
    p.add_argument("--days", type=int, default=90)
    p.add_argument("--jobs", type=int, default=2)
    p.add_argument("--keep")
    p.add_argument("--reuse", action="store_true", help="read the runs already in --keep DIR again")
    args = p.parse_args()
    ends.REUSE = args.reuse
    args.qel = os.path.abspath(args.qel)
    args.seeds = [int(s) for s in args.seeds.split(",")]
    args.steps = [int(s) for s in args.steps.split(",")]
    args.schemes = args.schemes.split(",")
    root = os.path.abspath(args.keep) if args.keep else tempfile.mkdtemp(prefix="jittered-rows-")
    os.makedirs(root, exist_ok=True)
    with cf.ThreadPoolExecutor(args.jobs) as pool:
        for part in args.only.split(","):
            {"rest": rest, "slope": slope, "wind": wind}[part](args, pool, root)
    if not args.keep:
        shutil.rmtree(root)
    return 0


if __name__ == "__main__":
    sys.exit(main())
