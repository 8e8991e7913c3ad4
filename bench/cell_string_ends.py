#!/usr/bin/python3
"""The open faces a cell string's end cells give on meshes turned in the plane or with an open side
bowed seaward, and what a run makes of them, through `qel`:

- bay: a tidal bay 30 km long and 15 km wide under a steady wind (60 x 30 squares of 500 m, as quads or
  cut south-west / north-east into triangles, two levels at 300 s for 72 h), its open side a cell string
  of the elements with an edge on x = 0; the same mesh turned 30 degrees with the wind, and with the open
  side bowed 2 km seaward (corners of 113 degrees). Each run's "Boundary Cells" and its element currents
  (hourly, from 12 h on or half a shorter run, wet in both) against the unturned mesh's, over that mesh's speed.
- channel: 100 x 5 squares of 10 m, 5 m deep, levels 0.02 m and 0 on cell strings at its ends, 2 h at
  10 s, turned 0, 30 and 45 degrees: the faces of the east string and the discharge along the channel.
- grids: the bay example and a Cartesian and a telescoping basin whose cell strings end at corners run
  on two builds: every dataset of the solution and the hot start alike to the last bit.
- funnel: an estuary 10 km long of 20 x 8 quads whose banks close toward its river end (half a kilometre
  either side of the axis there) at 0 (parallel banks), 8.5, 30, 40, 45, 50 and 60 degrees to the axis, a tide on a
  string of the 8 elements across the wide mouth and a river flow on the 8 across the river end, 1 h on two
  builds: the faces each string opens; and the bundled bay with its west column's string (1, 33, ..., 289),
  the string 65 33 1 2 3 round its south-west corner and 95 96 128 past the land in its south-east corner.

usage: bench/cell_string_ends.py --qel build/qel [--base OTHER/qel] [--only bay,channel,grids,funnel]
       [--latitude 0] [--hours 72] [--threads] [--jobs 3] [--keep DIR [--reuse]]
Needs python3 with numpy and h5py. Prints the tables; the runs' folders go to a temporary folder (or
--keep DIR)."""
import argparse
import concurrent.futures as cf
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

import h5py
import numpy as np

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DRY = -998.0


def write(d, name, text):
    with open(os.path.join(d, name), "w") as f:
        f.write(text)


REUSE = False  # --reuse: a folder whose run wrote its hot start is read again, not run again


def run_qel(d, qel, cards="run.qelcards", threads=1, env=None):
    if REUSE and os.path.exists(os.path.join(d, "Hot_Start.h5")):
        return
    env = {**os.environ, "OMP_NUM_THREADS": str(threads), **(env or {})}
    with open(os.path.join(d, "console.txt"), "w") as out:
        p = subprocess.run([qel, cards], cwd=d, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                           env=env)
    if p.returncode != 0:
        raise RuntimeError(f"{d}: qel exit {p.returncode}")


def boundary_cells(d):
    """The "Boundary Cells" counts of the run's boundary summary, in order."""
    text = open(os.path.join(d, "QEL_DIAG.txt"), errors="replace").read()
    return [int(n) for n in re.findall(r"Boundary Cells:\s*(\d+)", text)]


def boundary_cells_by_string(d):
    """The "Boundary Cells" of each cell string of the run's boundary summary, by the string's path (the
    summary lists the boundaries by their kind, not in the order of the cards)."""
    text = open(os.path.join(d, "QEL_DIAG.txt"), errors="replace").read()
    return {p: int(n) for p, n in re.findall(r"Cellstring Path:\s*(\S+)\s*\n\s*Boundary Cells:\s*(\d+)", text)}


def cell_strings(path, strings):
    """An XMDF file of cell strings: name -> cell ids."""
    with h5py.File(path, "w") as f:
        f.attrs["File Type"] = np.bytes_("Xmdf")
        f.attrs["File Version"] = np.float32(2.0)
        for name, cells in strings.items():
            g = f.create_group(name)
            g.attrs["Grouptype"] = np.bytes_("Generic")
            g.create_dataset("Cells", data=np.asarray(cells, dtype=np.int32))


def ascii_vectors(d, short):
    """(times h, values[time][cell][2]) of a vector dataset of the ASCII super files."""
    return ascii_dataset(d, short, 2)


def ascii_dataset(d, short, width):
    times, values, block = [], [], []
    with open(os.path.join(d, f"run_{short}.dat")) as f:
        for line in f:
            if line.startswith("TS "):
                if block:
                    values.append(block)
                block = []
                times.append(float(line.split()[2]))
            elif times and (len(line.rstrip("\n")) in (12, 24, 25)):
                block.append([float(v) for v in line.split()[:width]])
    if block:
        values.append(block)
    return np.array(times), np.array(values)


def mesh_text(elements, nodes, depth):
    """A 2dm file; the nodes to the millimetre, as a modeller's mesh file may hold them (a turned mesh so
    written leaves the round-off that opened a corner's coast)."""
    txt = ["MESH2D"]
    txt += [("E4Q" if len(e) == 4 else "E3T") + f" {k} " + " ".join(map(str, e)) + " 1" for k, e in
            enumerate(elements, 1)]
    txt += [f"ND {k} {x:.3f} {y:.3f} {z:.4f}" for k, ((x, y), z) in enumerate(zip(nodes, depth), 1)]
    return "\n".join(txt) + "\n"


def squares(nx, ny, size, kind, place):
    """nx x ny squares of `size` as quads or cut south-west / north-east; place(x, y) -> (x', y') moves
    the nodes. Returns (elements, nodes at place, nodes unmoved, the elements with an edge on x = 0, south
    to north, and on x = nx size)."""
    node = lambda i, j: 1 + i + j * (nx + 1)
    els, west, east = [], [], []
    for j in range(ny):
        for i in range(nx):
            a, b, c, d = node(i, j), node(i + 1, j), node(i + 1, j + 1), node(i, j + 1)
            if kind == "quad":
                els.append([a, b, c, d])
                w = e = len(els)
            else:
                els.append([a, b, c])
                e = len(els)
                els.append([a, c, d])
                w = len(els)
            if i == 0:
                west.append(w)
            if i == nx - 1:
                east.append(e)
    flat = [(size * i, size * j) for j in range(ny + 1) for i in range(nx + 1)]
    return els, [place(x, y) for x, y in flat], flat, west, east


def turn(angle):
    a = math.radians(angle)
    return lambda x, y: (math.cos(a) * x - math.sin(a) * y, math.sin(a) * x + math.cos(a) * y)


# ---- the bay -------------------------------------------------------------------------------------------------

def bay_depth(x, y):
    if x <= 10000.0:
        return 20.0 - 10.0 * x / 10000.0
    shore = 24000.0 - 4000.0 * math.cos(2.0 * math.pi * y / 15000.0)
    return max(10.0 - 12.0 * (x - 10000.0) / (shore - 10000.0), -3.0)


def bay_run(d, qel, kind, angle, bowed, latitude, hours, threads=1, env=None):
    os.makedirs(d, exist_ok=True)
    rot = turn(angle)
    bow = (lambda x, y: (x - 2000.0 * math.sin(math.pi * y / 15000.0) * (1.0 - x / 30000.0), y)) if bowed else (
        lambda x, y: (x, y))
    place = lambda x, y: rot(*bow(x, y))
    els, nodes, flat, west, _ = squares(60, 30, 500.0, kind, place)
    write(d, "mesh.2dm", mesh_text(els, nodes, [bay_depth(x, y) for x, y in flat]))
    cell_strings(os.path.join(d, "strings.h5"), {"West": west})
    with h5py.File(os.path.join(d, "strings.h5"), "a") as f:
        f["West"].create_dataset("Sal_Times", data=np.array([0.0, 1000.0], dtype=np.float32))
        f["West"].create_dataset("Salinity", data=np.array([32.0, 32.0], dtype=np.float32))
    write(d, "speed.xys", "XYS 1 2\n0 12\n1000 12\n")
    # Directions are clockwise from north: a mesh turned counter-clockwise turns its wind the other way.
    write(d, "direction.xys", f"XYS 2 2\n0 {250 - angle}\n1000 {250 - angle}\n")
    points = [(500, 500, 32), (500, 7500, 32), (500, 14500, 32), (29500, 500, 20), (29500, 7500, 20),
              (29500, 14500, 20)]
    write(d, "points.txt", "x y salinity\n" + "".join(
        "{:.4f} {:.4f} {}\n".format(*place(x, y), s) for x, y, s in points))
    write(d, "run.qelcards",
          "QEL_VERSION 1.0\nSTARTING_DATE_TIME 2011-07-21 00:00:00\nGRID_FILE mesh.2dm\n"
          "WIND_SPEED_CURVE speed.xys\nWIND_DIRECTION_CURVE direction.xys\n"
          f"NUM_THREADS {threads}\nAVERAGE_LATITUDE {latitude}\nMANNINGS_N_CONSTANT 0.025\nTEMPORAL_SCHEME TWO-LEVEL\n"
          f"HYDRO_TIMESTEP 300 sec\nDURATION_RUN {hours} hrs\nDURATION_RAMP 6 hrs\nWATER_BALANCE ON\n"
          "CALC_SALINITY ON\nSALINITY_IC_ASCII points.txt\nGLOBAL_SUPER_FILES ON\n"
          f"TIME_LIST_1 1 0 {hours} 1\nWSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\nSALT_OUT_TIMES_LIST 1\n"
          f"HOT_START_TIME {hours}\n"
          "BOUNDARY_BEGIN\n  CELLSTRING strings.h5 West\n  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL\n  WSE_END\n"
          "  TIDAL_CONSTITUENTS_BEGIN\n    CONSTITUENT M2 1.0 0\n  TIDAL_CONSTITUENTS_END\nBOUNDARY_END\n"
          "END_PARAMETERS\n")
    run_qel(d, qel, threads=threads, env=env)
    t, uv = ascii_vectors(d, "vel")
    _, eta = ascii_dataset(d, "eta", 1)
    # Back into the unturned mesh's axes.
    a = math.radians(angle)
    u = math.cos(a) * uv[..., 0] + math.sin(a) * uv[..., 1]
    v = -math.sin(a) * uv[..., 0] + math.cos(a) * uv[..., 1]
    return {"cells": boundary_cells(d), "t": t, "u": np.stack([u, v], axis=-1), "eta": eta[..., 0],
            "west": west}


def against(run, ref, hours_from=12.0):
    """Mean |du| over the bay (m/s and over the reference's mean speed), and per element of the string's
    south end and the six east of it, the largest |du| and its share of the element's mean speed."""
    keep = (run["t"] >= hours_from - 1e-6)[:, None] & (run["eta"] > DRY) & (ref["eta"] > DRY)
    du = np.hypot(*(run["u"] - ref["u"]).transpose(2, 0, 1))
    sp = np.hypot(*ref["u"].transpose(2, 0, 1))
    first = ref["west"][0] - 1
    # The elements of the south row beside it: the next squares' quads, or their north-west triangles.
    step = 1 if len(ref["u"][0]) == 1800 else 2
    row = [first + step * k for k in range(7)]
    corner = [(float(du[keep[:, e], e].max()), float(du[keep[:, e], e].max() / sp[keep[:, e], e].mean())) for e in row]
    return float(du[keep].mean()), float(du[keep].mean() / sp[keep].mean()), corner


def bay(args, pool, root):
    kinds = [("quad", "quads"), ("tri", "triangles")]
    jobs = {}
    for kind, _ in kinds:
        for angle, bowed in ((0, False), (30, False), (0, True)):
            name = f"bay-{kind}-{angle}{'-bowed' if bowed else ''}"
            jobs[name] = pool.submit(bay_run, os.path.join(root, name), args.qel, kind, angle, bowed,
                                     args.latitude, args.hours)
    if args.threads:
        name = "bay-quad-30-team4"
        jobs[name] = pool.submit(bay_run, os.path.join(root, name), args.qel, "quad", 30, False, args.latitude,
                                 args.hours, 4, {"QEL_TEAM_MIN_CELLS": "0"})
    got = {k: j.result() for k, j in jobs.items()}
    print(f"\nThe bay at {args.latitude} N, {args.hours} h: the string's 30 cells, the faces they give, and the "
          f"currents against the unturned mesh (from {min(12.0, args.hours / 2.0):g} h, wet in both)")
    print("| mesh | boundary cells | mean abs du m/s | over the speed | SW end element: largest du m/s, "
          "over its mean speed | the six east of it: largest du m/s |")
    print("|---|---|---|---|---|---|")
    for kind, label in kinds:
        ref = got[f"bay-{kind}-0"]
        for suffix, what in (("0", "unturned"), ("30", "turned 30 degrees"), ("0-bowed", "open side bowed")):
            r = got[f"bay-{kind}-{suffix}"]
            if suffix == "0-bowed":
                print(f"| {label}, {what} | {r['cells'][0]} | | | | |")
                continue
            m, share, corner = against(r, ref, min(12.0, args.hours / 2.0))
            east = ", ".join(f"{c[0]:.1e}" for c in corner[1:])
            print(f"| {label}, {what} | {r['cells'][0]} | {m:.2e} | {share:.2e} | {corner[0][0]:.2e}, "
                  f"{corner[0][1]:.2e} | {east} |")
    if args.threads:
        a, b = got["bay-quad-30"], got["bay-quad-30-team4"]
        same = all(filecmp_datasets(os.path.join(root, "bay-quad-30", f), os.path.join(root, "bay-quad-30-team4", f))
                   for f in ("run_sol.h5", "Hot_Start.h5"))
        used = re.findall(r"Number of Threads used:\s*(\d+)", open(os.path.join(root, "bay-quad-30-team4",
                                                                            "console.txt")).read())
        print(f"\nQuads turned 30 degrees on 1 thread and on a team of {used[0] if used else '?'} "
              f"(QEL_TEAM_MIN_CELLS=0): every dataset of the solution and hot start "
              f"{'identical' if same else 'DIFFERENT'}; boundary cells {a['cells'][0]} and "
              f"{b['cells'][0]}")


# ---- the channel ---------------------------------------------------------------------------------------------

def channel_run(d, qel, kind, angle):
    os.makedirs(d, exist_ok=True)
    els, nodes, flat, west, east = squares(100, 5, 10.0, kind, turn(angle))
    write(d, "mesh.2dm", mesh_text(els, nodes, [5.0] * len(nodes)))
    cell_strings(os.path.join(d, "strings.h5"), {"West": west, "East": east})
    block = lambda s, v: (f"BOUNDARY_BEGIN\n  CELLSTRING strings.h5 {s}\n  WSE_BEGIN\n    WSE_CONSTANT {v}\n"
                          "  WSE_END\nBOUNDARY_END\n")
    write(d, "run.qelcards",
          "QEL_VERSION 1.0\nSTARTING_DATE_TIME 2011-07-21 00:00:00\nGRID_FILE mesh.2dm\nAVERAGE_LATITUDE 0\n"
          "MANNINGS_N_CONSTANT 0.025\nTEMPORAL_SCHEME TWO-LEVEL\nHYDRO_TIMESTEP 10 sec\nDURATION_RUN 2 hrs\n"
          "DURATION_RAMP 0.5 hrs\nWATER_BALANCE ON\nHOT_START_TIME 2\n" + block("West", 0.02) + block("East", 0.0) +
          "END_PARAMETERS\n")
    run_qel(d, qel)
    with h5py.File(os.path.join(d, "Hot_Start.h5"), "r") as f:
        u = np.array(f["Restart/Flow/u"])[:len(els)]
        v = np.array(f["Restart/Flow/v"])[:len(els)]
        h = np.array(f["Restart/Flow/h"])[:len(els)]
    a = math.radians(angle)
    along = math.cos(a) * u + math.sin(a) * v
    # The discharge through the middle of the channel: the current along it times the depth across the
    # elements of column 50 (quads), or of its two halves (triangles), times the side.
    col = [k for k, e in enumerate(els) if min(flat[n - 1][0] for n in e) == 490.0]
    if kind == "quad":
        q = float(sum(along[k] * h[k] * 10.0 for k in col))
    else:
        q = float(sum(along[k] * h[k] * 10.0 for k in col) / 2.0)
    return {"cells": boundary_cells(d), "q": q}


def channel(args, pool, root):
    jobs = {(kind, angle): pool.submit(channel_run, os.path.join(root, f"channel-{kind}-{angle}"), args.qel, kind,
                                       angle)
            for kind in ("quad", "tri") for angle in (0, 30, 45)}
    got = {k: j.result() for k, j in jobs.items()}
    print("\nThe channel (100 x 5 squares of 10 m, 0.02 m to 0 m, 2 h at 10 s): the faces of the strings of 5 "
          "cells, and the discharge along the channel")
    print("| mesh | turned | faces west, east | discharge m^3/s | against the unturned |")
    print("|---|---|---|---|---|")
    for kind in ("quad", "tri"):
        q0 = got[(kind, 0)]["q"]
        for angle in (0, 30, 45):
            r = got[(kind, angle)]
            print(f"| {'quads' if kind == 'quad' else 'triangles'} | {angle} | {r['cells'][0]}, {r['cells'][1]} | "
                  f"{r['q']:.6f} | {r['q'] / q0 - 1.0:+.2e} |")


# ---- grids bit for bit ---------------------------------------------------------------------------------------

def filecmp_datasets(a, b):
    """Whether every dataset of two XMDF files holds the same bytes (attributes and dates aside)."""
    names = []
    with h5py.File(a, "r") as fa, h5py.File(b, "r") as fb:
        fa.visititems(lambda n, o: names.append(n) if isinstance(o, h5py.Dataset) else None)
        other = []
        fb.visititems(lambda n, o: other.append(n) if isinstance(o, h5py.Dataset) else None)
        if sorted(names) != sorted(other):
            return False
        for n in names:
            x, y = np.array(fa[n]), np.array(fb[n])
            if x.shape != y.shape or x.tobytes() != y.tobytes():
                return False
    return True


def grid_cases(d):
    """Writes the three grid cases under d; returns (name, folder, card file, files to compare)."""
    cases = []
    bay_dir = os.path.join(d, "example-bay")
    shutil.copytree(os.path.join(TOP, "examples", "bay"), bay_dir)
    cases.append(("example bay", bay_dir, "bay.qelcards"))
    # A Cartesian basin of 12 x 6 cells of 100 m (an XMDF grid) and a telescoping one of 500 m cells
    # beside 250 m cells, each with a cell string along its west side from corner to corner under a tide
    # and one along its south side from the cell east of the south-west corner to the south-east corner
    # under a flux.
    for kind in ("cartesian", "telescoping"):
        c = os.path.join(d, kind)
        os.makedirs(c)
        if kind == "cartesian":
            ni, nj = 12, 6
            rects = [(100.0 * (i + 0.5), 100.0 * (j + 0.5), 100.0, 100.0) for j in range(nj) for i in range(ni)]
            grid = cartesian_grid(c, 100.0, [[3.0 + 0.1 * (i + 0.5) for i in range(ni)] for j in range(nj)])
        else:
            rects = [(500.0 * (i + 0.5), 500.0 * (j + 0.5), 500.0, 500.0) for j in range(3) for i in range(4)]
            rects += [(2000.0 + 250.0 * (i + 0.5), 250.0 * (j + 0.5), 250.0, 250.0) for j in range(6)
                      for i in range(8)]
            write(c, "run.tel", telescoping(rects, lambda x, y: 3.0 + x / 1000.0))
            grid = "TELESCOPING run.tel\n"
        west = [k + 1 for k, (x, y, dx, dy) in enumerate(rects) if x - dx / 2 < 1e-6]
        west.sort(key=lambda k: rects[k - 1][1])
        south = [k + 1 for k, (x, y, dx, dy) in enumerate(rects) if y - dy / 2 < 1e-6]
        south.sort(key=lambda k: rects[k - 1][0])
        south = south[1:]  # from the cell east of the south-west corner, which the west string ends on
        write(c, "run.bid", f"2\n{len(west)}\n" + " ".join(map(str, west)) + f"\n{len(south)}\n" +
              " ".join(map(str, south)) + "\n")
        write(c, "run.qelcards",
              "QEL_VERSION 1.0\nSTARTING_DATE_TIME 2011-07-21 00:00:00\n" + grid +
              "AVERAGE_LATITUDE 30\nMANNINGS_N_CONSTANT 0.025\nTEMPORAL_SCHEME TWO-LEVEL\n"
              "HYDRO_TIMESTEP 120 sec\nDURATION_RUN 6 hrs\nDURATION_RAMP 1 hrs\nWATER_BALANCE ON\n"
              "TIME_LIST_1 1 0 6 1\nWSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\nHOT_START_TIME 6\n"
              "BOUNDARY_BEGIN\n  CELLSTRING run.bid 1\n  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL\n  WSE_END\n"
              "  TIDAL_CONSTITUENTS_BEGIN\n    CONSTITUENT M2 0.5 0\n  TIDAL_CONSTITUENTS_END\nBOUNDARY_END\n"
              "BOUNDARY_BEGIN\n  CELLSTRING run.bid 2\n  FLUX_BEGIN\n    FLUX_VALUE 20 m^3/s\n  FLUX_END\n"
              "BOUNDARY_END\nEND_PARAMETERS\n")
        cases.append((kind, c, "run.qelcards"))
    return cases


def cartesian_grid(d, dx, depth):
    """An XMDF Cartesian grid of square cells dx, depth[j][i] positive down (row j = 0 to the south);
    returns its cards."""
    depth = np.asarray(depth, dtype=np.float64)
    nj, ni = depth.shape

    def group(parent, name, gtype):
        g = parent.create_group(name)
        g.attrs["Grouptype"] = np.bytes_(gtype)
        return g

    with h5py.File(os.path.join(d, "run_grid.h5"), "w") as f:
        f.attrs["File Type"] = np.bytes_("Xmdf")
        f.attrs["File Version"] = np.float32(2.0)
        g = group(f, "MyGrid", "GRID")
        g.create_dataset("CoordsI", data=(dx * np.arange(1, ni + 1)).astype(np.float32))
        g.create_dataset("CoordsJ", data=(dx * np.arange(1, nj + 1)).astype(np.float32))
        p = group(g, "PROPERTIES", "PROPERTIES")
        p.create_dataset("CellTypes", data=np.ones(ni * nj, dtype=np.int32))
        c = group(g, "Coordinates", "Coordinates")
        for k, v in (("HorizontalUnits", 2), ("VerticalUnits", 2), ("VerticalDatum", 0), ("Version", 1)):
            c.create_dataset(k, data=np.array([v], dtype=np.int32))
        s = group(group(g, "Datasets", "MULTI DATASETS"), "Depth", "DATASET SCALAR")
        s.attrs["TimeUnits"] = np.bytes_("Hours")
        s.attrs["DatasetUnits"] = np.bytes_("m")
        s.attrs["DatasetCompression"] = np.int32(-1)
        s.attrs["Data Type"] = np.int32(0)
        s.attrs["DataLocation"] = np.int32(0)
        v = depth.ravel().astype(np.float32).reshape(1, -1)
        s.create_dataset("Times", data=np.array([0.0]), maxshape=(None,), chunks=(64,))
        s.create_dataset("Values", data=v, maxshape=(None, v.shape[1]), chunks=(1, v.shape[1]))
        s.create_dataset("Mins", data=v.min(axis=1), maxshape=(None,), chunks=(64,))
        s.create_dataset("Maxs", data=v.max(axis=1), maxshape=(None,), chunks=(64,))
    return "BATHYMETRY_DATASET run_grid.h5 MyGrid/Datasets/Depth\nGRID_CELL_TYPES MyGrid/PROPERTIES/CellTypes\n"


def telescoping(rects, depth):
    eps = 1e-6
    lines = ["cell string ends", f"0.0 0.0 0.0 {len(rects)}"]
    for k, (x, y, dx, dy) in enumerate(rects):
        sides = {"n": [], "e": [], "s": [], "w": []}
        for m, (x2, y2, dx2, dy2) in enumerate(rects):
            if m == k:
                continue
            across_x = abs(x2 - x) < (dx + dx2) / 2 - eps
            across_y = abs(y2 - y) < (dy + dy2) / 2 - eps
            if across_x and abs((y2 - dy2 / 2) - (y + dy / 2)) < eps: sides["n"].append((x2, m + 1))
            if across_x and abs((y2 + dy2 / 2) - (y - dy / 2)) < eps: sides["s"].append((x2, m + 1))
            if across_y and abs((x2 - dx2 / 2) - (x + dx / 2)) < eps: sides["e"].append((y2, m + 1))
            if across_y and abs((x2 + dx2 / 2) - (x - dx / 2)) < eps: sides["w"].append((y2, m + 1))
        ids = []
        for s in "nesw":
            ids += ([m for _, m in sorted(sides[s])] + [0, 0])[:2]
        lines.append(f"{k + 1} {x:.1f} {y:.1f} {dx:.1f} {dy:.1f} " + " ".join(map(str, ids)) + f" {depth(x, y):.3f}")
    return "\n".join(lines) + "\n"


def grids(args, pool, root):
    if not args.base:
        print("\nGrids: --base names the build to compare with")
        return
    runs = {}
    for build, qel in (("this", args.qel), ("base", args.base)):
        folder = os.path.join(root, f"grids-{build}")
        os.makedirs(folder)
        for name, case, cards in grid_cases(folder):
            runs[(build, name)] = (case, pool.submit(run_qel, case, qel, cards))
    for _, (_, j) in runs.items():
        j.result()
    print("\nGrids on this build and the base: every dataset of the run's XMDF outputs")
    print("| case | boundary cells | files compared | identical |")
    print("|---|---|---|---|")
    for name in ("example bay", "cartesian", "telescoping"):
        a, b = runs[("this", name)][0], runs[("base", name)][0]
        files = sorted(f for f in os.listdir(a) if f.endswith(".h5") and os.path.exists(os.path.join(b, f)) and
                       f not in os.listdir(os.path.join(TOP, "examples", "bay")))
        same = all(filecmp_datasets(os.path.join(a, f), os.path.join(b, f)) for f in files)
        print(f"| {name} | {boundary_cells(a)} / {boundary_cells(b)} | {', '.join(files)} | "
              f"{'yes' if same else 'NO'} |")


# ---- the funnel and the bay's strings --------------------------------------------------------------------------

def funnel_run(d, qel, angle):
    """The estuary whose banks close at `angle` degrees toward the river end (east): the faces of the mouth's
    string and of the river end's."""
    os.makedirs(d, exist_ok=True)
    nx, ny, length, river = 20, 8, 10000.0, 500.0
    half = lambda x: river + (length - x) * math.tan(math.radians(angle))
    node = lambda i, j: 1 + i + j * (nx + 1)
    els = [[node(i, j), node(i + 1, j), node(i + 1, j + 1), node(i, j + 1)] for j in range(ny) for i in range(nx)]
    nodes = [(length * i / nx, (2.0 * j / ny - 1.0) * half(length * i / nx)) for j in range(ny + 1)
             for i in range(nx + 1)]
    write(d, "mesh.2dm", mesh_text(els, nodes, [5.0] * len(nodes)))
    mouth = [1 + j * nx for j in range(ny)]
    end = [nx + j * nx for j in range(ny)]
    write(d, "run.bid", f"2\n{ny}\n" + " ".join(map(str, mouth)) + f"\n{ny}\n" + " ".join(map(str, end)) + "\n")
    write(d, "run.qelcards",
          "QEL_VERSION 1.0\nSTARTING_DATE_TIME 2011-07-21 00:00:00\nGRID_FILE mesh.2dm\nAVERAGE_LATITUDE 30\n"
          "MANNINGS_N_CONSTANT 0.025\nHYDRO_TIMESTEP 60 sec\nDURATION_RUN 1 hrs\nDURATION_RAMP 0.5 hrs\n"
          "HOT_START_TIME 1\n"
          "BOUNDARY_BEGIN\n  CELLSTRING run.bid 1\n  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL\n  WSE_END\n"
          "  TIDAL_CONSTITUENTS_BEGIN\n    CONSTITUENT M2 0.5 0\n  TIDAL_CONSTITUENTS_END\nBOUNDARY_END\n"
          "BOUNDARY_BEGIN\n  CELLSTRING run.bid 2\n  FLUX_BEGIN\n    FLUX_VALUE 50 m^3/s\n  FLUX_END\n"
          "BOUNDARY_END\nEND_PARAMETERS\n")
    run_qel(d, qel)
    return boundary_cells_by_string(d)


def bay_strings_run(d, qel):
    """The bundled bay, an hour, with its three strings: a tide on the first, no flow on the others."""
    shutil.copytree(os.path.join(TOP, "examples", "bay"), d, dirs_exist_ok=True)
    write(d, "bay.bid", "3\n10\n1 33 65 97 129 161 193 225 257 289\n5\n65 33 1 2 3\n3\n95 96 128\n")
    cards = open(os.path.join(d, "bay.qelcards")).read()
    cards = cards.replace("DURATION_RUN 24.84 hrs", "DURATION_RUN 1 hrs").replace("TIME_LIST_1 1 0 24.84 0.5",
                                                                               "TIME_LIST_1 1 0 1 0.5")
    more = "".join(f"BOUNDARY_BEGIN\n  CELLSTRING bay.bid {k}\n  FLUX_BEGIN\n    FLUX_VALUE 0 m^3/s\n  FLUX_END\n"
                   "BOUNDARY_END\n" for k in (2, 3))
    write(d, "bay.qelcards", cards.replace("END_PARAMETERS", more + "END_PARAMETERS"))
    run_qel(d, qel, "bay.qelcards")
    return boundary_cells_by_string(d)


def funnel(args, pool, root):
    angles = (0.0, 8.5, 30.0, 40.0, 45.0, 50.0, 60.0)
    builds = [("this", args.qel)] + ([("base", args.base)] if args.base else [])
    jobs = {(b, a): pool.submit(funnel_run, os.path.join(root, f"funnel-{b}-{a:g}"), qel, a)
            for b, qel in builds for a in angles}
    bays = {b: pool.submit(bay_strings_run, os.path.join(root, f"bay-strings-{b}"), qel) for b, qel in builds}
    print("\nThe funnel (20 x 8 quads, 10 km, banks closing toward the river end): the faces the strings of 8 "
          "elements open, " + " / ".join(b for b, _ in builds))
    print("| banks to the axis, degrees | mouth | river end |")
    print("|---|---|---|")
    for a in angles:
        got = [jobs[(b, a)].result() for b, _ in builds]
        print(f"| {a:g} | {' / '.join(str(g['1']) for g in got)} | {' / '.join(str(g['2']) for g in got)} |")
    got = [bays[b].result() for b, _ in builds]
    print("\nThe bundled bay's strings (west column; 65 33 1 2 3; 95 96 128): "
          + " / ".join(f"{b} {[g[k] for k in ('1', '2', '3')]}" for (b, _), g in zip(builds, got)))


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--qel", required=True)
    p.add_argument("--base")
    p.add_argument("--only", default="bay,channel,grids,funnel")
    p.add_argument("--latitude", type=float, default=0.0)
    p.add_argument("--hours", type=int, default=72)
    p.add_argument("--threads", action="store_true", help="also the turned quads on a team of four")
    p.add_argument("--jobs", type=int, default=3)
    p.add_argument("--keep")
    p.add_argument("--reuse", action="store_true", help="read the runs already in --keep DIR again")
    args = p.parse_args()
    global REUSE
    REUSE = args.reuse
    args.qel = os.path.abspath(args.qel)
    args.base = os.path.abspath(args.base) if args.base else None
    root = os.path.abspath(args.keep) if args.keep else tempfile.mkdtemp(prefix="cell-string-ends-")
    os.makedirs(root, exist_ok=True)
    with cf.ThreadPoolExecutor(args.jobs) as pool:
        for part in args.only.split(","):
            {"bay": bay, "channel": channel, "grids": grids, "funnel": funnel}[part](args, pool, root)
    if not args.keep:
        shutil.rmtree(root)
    return 0


if __name__ == "__main__":
    sys.exit(main())
