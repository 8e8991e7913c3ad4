#!/usr/bin/env python3
"""Continuations of hot starts, run through qel and checked row by row.

Each row writes a small case into a directory of its own, runs it to its hot
start, continues it and checks what the continuation must hold; one line of
the table per row goes to the screen. The rows:

- the continuation family: a channel of 10 x 3 cells of 100 m (2 m deep at
  its west end, 0.25 m deeper every 100 m, 5 m^3/s in through its west side,
  steps of 300 s) on a Cartesian grid, a telescoping grid (its middle
  columns in cells of 50 m) and a 2dm mesh, with one size class or three
  (five bed layers and every statistics kind), with and without salt, under
  the two-level and the three-level scheme, written to a hot start at 0.25 h
  and continued to 0.5 h under the same card-file name or a new one (save
  points in the new one): with sediment on (classes kept: bit for bit with
  the unbroken run), off (exit 0, one warning naming the file and the
  Sediment block, the first levels the file's, the water balance within
  1e-6 %), and on with fewer classes (the stop);
- the tidal bay of examples/bay with two HYDRO save points, continued from
  its 12 h hot start by bay2.qelcards as README.md does: its index lists its
  files as the cold run's does;
- damaged values of a hot start (the statistics' sample counts, beyond the
  window or the file's time, and wet sample sums, a grid block without its checksum) and non-finite times of
  XMDF datasets and series (hot start, solution file, parent run, wind
  series, boundary series), each beside its valid neighbour, which runs.

Rows marked 1=4 run the whole chain again on a team of 4 threads
(NUM_THREADS 4 and QEL_TEAM_MIN_CELLS=0, the team seen in the summary) and
compare every output file with the run on one thread, bit for bit.

A row is added by a builder registered with @row (see the rows at the end).

    python3 tools/continuations.py --build build [--jobs 4] [--only WORD]

Needs the program and the HDF5 helper of the bad-input sweep:
    cmake --build build --target qel qel_fuzz_h5
and h5dump (hdf5-tools). Python's standard library is all it uses.
"""

import argparse
import concurrent.futures
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import traceback

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


class Tools:
    qel = None
    h5 = None


# ---------------------------------------------------------------------------
# Files and runs


def write(d, name, text):
    with open(os.path.join(d, name), "w") as f:
        f.write(text)


def read(d, name):
    with open(os.path.join(d, name), errors="replace") as f:
        return f.read()


def h5(*args):
    r = subprocess.run([Tools.h5] + [str(a) for a in args], capture_output=True, text=True)
    if r.returncode != 0:
        raise RuntimeError("qel_fuzz_h5 %s: %s" % (" ".join(map(str, args)), r.stderr.strip()))
    return r.stdout


def h5_values(path, target, kind="f"):
    """Every value of a dataset, as h5dump writes it in binary ("f" float32,
    "d" float64, "i" int32)."""
    with tempfile.NamedTemporaryFile(suffix=".bin", delete=False) as t:
        out = t.name
    try:
        r = subprocess.run(["h5dump", "-d", target, "-b", "LE", "-o", out, path], capture_output=True, text=True)
        if r.returncode != 0:
            raise RuntimeError("h5dump %s %s: %s" % (path, target, r.stderr.strip()[-200:]))
        with open(out, "rb") as f:
            data = f.read()
    finally:
        os.unlink(out)
    size = struct.calcsize(kind)
    return list(struct.unpack("<%d%s" % (len(data) // size, kind), data))


class Run:
    def __init__(self, status, output, diag):
        self.status, self.output, self.diag = status, output, diag


def run(d, cards, threads=1, timeout=300):
    """Runs qel on the card file `cards` of directory d."""
    env = dict(os.environ)
    env["OMP_NUM_THREADS"] = str(threads)
    # Idle threads wait passively: a team spinning on every loop of a small
    # grid takes the cores its working threads need (it changes no sum).
    env.setdefault("OMP_WAIT_POLICY", "passive")
    if threads > 1:
        env["QEL_TEAM_MIN_CELLS"] = "0"
    r = subprocess.run([Tools.qel, cards], cwd=d, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                       timeout=timeout, env=env)
    diag = read(d, "QEL_DIAG.txt") if os.path.exists(os.path.join(d, "QEL_DIAG.txt")) else ""
    return Run(r.returncode, r.stdout + r.stderr, diag)


def water_error(text):
    """The last cumulative water balance error (%), or None."""
    found = re.findall(r"Cumulative Water Percent Mass Error:\s+(\S+)", text)
    return float(found[-1]) if found else None


def threads_used(diag):
    m = re.search(r"Number of Threads used:\s+(\d+)", diag)
    return int(m.group(1)) if m else 0


def error_lines(text):
    """The lines of the first ERROR message of a run."""
    lines = [l.rstrip() for l in text.splitlines()]
    for k, line in enumerate(lines):
        if line.startswith("ERROR:"):
            out = [line]
            for nxt in lines[k + 1:]:
                if not nxt.strip() or "Press any key" in nxt:
                    break
                out.append(nxt)
            return out
    return []


# ---------------------------------------------------------------------------
# The channel on three kinds of grid


def tel_channel_text(deeper=0.0):
    """The channel as a telescoping grid: columns 1-3 and 7-10 in cells of
    100 m, columns 4-6 in cells of 50 m (6 x 6); the coarse cells first, row
    by row (the west column is cells 1, 8, 15)."""
    cells = []
    for j in range(3):
        for i in range(10):
            if 3 <= i <= 5:
                continue
            cells.append((100.0 * i + 50, 100.0 * j + 50, 100.0))
    for j in range(6):
        for i in range(6):
            cells.append((300.0 + 50.0 * i + 25, 50.0 * j + 25, 50.0))

    def touching(a, b, side):
        (xa, ya, sa), (xb, yb, sb) = a, b
        half = 0.5 * (sa + sb)
        eps = 1e-6
        if side in ("n", "s"):
            if abs((yb - ya) - (half if side == "n" else -half)) > eps:
                return False
            return abs(xb - xa) < 0.5 * max(sa, sb) - eps
        if abs((xb - xa) - (half if side == "e" else -half)) > eps:
            return False
        return abs(yb - ya) < 0.5 * max(sa, sb) - eps

    lines = ["Channel of 100 m cells, its middle in 50 m cells", "0.0 0.0 0.0 %d" % len(cells)]
    for k, c in enumerate(cells):
        places = []
        for side in ("n", "e", "s", "w"):
            nb = [m for m, o in enumerate(cells) if m != k and touching(c, o, side)]
            # Two on a side: the northern (eastern) one first.
            if side in ("e", "w"):
                nb.sort(key=lambda m: -cells[m][1])
            else:
                nb.sort(key=lambda m: -cells[m][0])
            ids = [m + 1 for m in nb] + [0, 0]
            places += ids[:2]
        depth = 2.0 + 0.0025 * (c[0] - 50.0) + deeper
        lines.append("%d %r %r %r %r %s %r" % (k + 1, c[0], c[1], c[2], c[2], " ".join(map(str, places)), depth))
    return "\n".join(lines) + "\n"


def mesh_channel_text(deeper=0.0):
    """The channel as a 2dm mesh of 10 x 3 squares of 100 m, its nodes 2 m
    deep at the west end and 0.25 m deeper every 100 m; node string 1 is
    its west side."""
    nx, ny = 10, 3
    node = lambda i, j: 1 + i + j * (nx + 1)
    out = ["MESH2D"]
    e = 0
    for j in range(ny):
        for i in range(nx):
            e += 1
            out.append("E4Q %d %d %d %d %d 1" % (e, node(i, j), node(i + 1, j), node(i + 1, j + 1), node(i, j + 1)))
    for j in range(ny + 1):
        for i in range(nx + 1):
            out.append("ND %d %r %r %r" % (node(i, j), 100.0 * i, 100.0 * j, 2.0 + 0.25 * i + deeper))
    out.append("NS %s -%d" % (" ".join(str(node(0, j)) for j in range(ny)), node(0, ny)))
    return "\n".join(out) + "\n"


def write_grid(d, grid, salt=False, deeper=0.0):
    """The grid files of kind `grid` in d, and the cards that name them and
    the west string: with salt a cell string of an XMDF file whose group
    holds the salinity of the water coming in (fresh), the only boundary
    that carries salt."""
    west = {"tel": [1, 8, 15], "cart": [1, 11, 21], "mesh": [1, 11, 21]}[grid]
    if grid == "tel":
        write(d, "channel.tel", tel_channel_text(deeper))
        write(d, "channel.bid", "1\n3\n%s\n" % " ".join(map(str, west)))
        cards, string = "TELESCOPING channel.tel\n", "CELLSTRING channel.bid 1"
    elif grid == "cart":
        h5("grid", os.path.join(d, "channel_grid.h5"), 10, 3, 100, 2.5 + deeper)
        write(d, "channel.bid", "1\n3\n%s\n" % " ".join(map(str, west)))
        cards = ("GRID_FILE channel_grid.h5\nBATHYMETRY_DATASET channel_grid.h5 MyGrid/Datasets/Depth\n"
                 "GRID_CELL_TYPES MyGrid/PROPERTIES/CellTypes\n")
        string = "CELLSTRING channel.bid 1"
    else:
        write(d, "channel.2dm", mesh_channel_text(deeper))
        cards, string = "GRID_FILE channel.2dm\n", "NODESTRING channel.2dm 1"
    if salt:
        h5("groups", os.path.join(d, "strings.h5"),
           "West:Cells=%s;Sal_Times=0,10;Salinity=0,0" % ",".join(map(str, west)))
        string = "CELLSTRING strings.h5 West"
    return cards, string


ONE_CLASS = "SEDIMENT_GRAIN_SIZE 0.2\n"
THREE_CLASSES = "MULTIPLE_GRAIN_SIZES 3 0.1 0.2 0.4\nSEDIMENT_SIZE_CLASS_FRACTIONS 3 1 1 1\nBED_LAYERS_MAX_NUMBER 5\n"
TWO_CLASSES = "MULTIPLE_GRAIN_SIZES 2 0.1 0.2\nSEDIMENT_SIZE_CLASS_FRACTIONS 2 1 1\nBED_LAYERS_MAX_NUMBER 5\n"
STATISTICS = ("FLOW_STATISTICS 0 0.5 0.25\nSEDIMENT_STATISTICS 0 0.5 0.25\nSALINITY_STATISTICS 0 0.5 0.25\n"
              "GLOBAL_STATISTICS 0 0.5 0.25\n")
SAVE_POINTS = "SAVE_POINT P1 5 450 150 HYDRO SEDIMENT SALINITY\nSAVE_POINT P2 0 950 50 HYDRO\n"


class Channel:
    """One case of the family: its grid, size classes, salt, scheme, and what
    the continuation changes."""

    def __init__(self, grid="tel", classes=1, salt=False, scheme="two", stats=None, bed_file=False):
        self.grid, self.classes, self.salt, self.scheme = grid, classes, salt, scheme
        self.stats = classes == 3 if stats is None else stats
        self.bed_file = bed_file

    def label(self):
        parts = [self.grid, "%d class%s" % (self.classes, "" if self.classes == 1 else "es")]
        if self.bed_file:
            parts.append("bed file")
        if self.salt:
            parts.append("salt")
        if self.stats:
            parts.append("statistics")
        parts.append(self.scheme + "-level")
        return ", ".join(parts)

    def cards(self, d, sediment="ON", classes=None, extra="", deeper=0.0):
        grid_cards, string = write_grid(d, self.grid, self.salt, deeper)
        classes = self.classes if classes is None else classes
        sed = {1: ONE_CLASS, 2: TWO_CLASSES, 3: THREE_CLASSES}[classes]
        if self.bed_file:
            # The thickness of the bed layers from a dataset on the mesh's nodes.
            if not os.path.exists(os.path.join(d, "bed.h5")):
                h5("dataset", os.path.join(d, "bed.h5"), "Bed/Thickness", 1, 44, "0", "0.4")
            sed += "BED_LAYER_THICKNESS_DATASET bed.h5 Bed/Thickness\n"
        text = ("WATER_BALANCE ON\n" + grid_cards + "HYDRO_TIMESTEP 300 sec\nDURATION_RAMP 0.25 hrs\n"
                "MANNINGS_N_CONSTANT 0.025\nCALC_SEDIMENT_TRANSPORT %s\n" % sediment + sed +
                "SEDIMENT_INFLOW_BC INFLOW_RATE\nSEDIMENT_INFLOW_TRANSPORT_RATE 0.002\n"
                "SEDIMENT_INFLOW_LOADING_FACTOR 1\nTIME_LIST_1 1 0 0.5 0.25\nWSE_OUT_TIMES_LIST 1\n"
                "VEL_OUT_TIMES_LIST 1\nBOUNDARY_BEGIN\n  " + string + "\n  FLUX_BEGIN\n"
                "    FLUX_CONSTANT 5.0 m^3/s\n    INFLOW_DIRECTION 90\n  FLUX_END\nBOUNDARY_END\n")
        if self.scheme == "three":
            text += "TEMPORAL_SCHEME THREE-LEVEL\n"
        if self.salt:
            text += "CALC_SALINITY ON\nSALINITY_IC 20\n"
        if self.stats:
            text += STATISTICS
        return text + extra

    def write_hot_start(self, d, threads=1, extra=""):
        """run.qelcards to its hot start at 0.25 h; the file is copied to
        restart.h5."""
        write(d, "run.qelcards", self.cards(d, extra=extra) + "DURATION_RUN 0.25\nHOT_START_TIME 0.25\n"
              + threads_card(threads) + "END_PARAMETERS\n")
        r = run(d, "run.qelcards", threads)
        if r.status != 0:
            raise RuntimeError("the hot start run ended %d: %s" % (r.status, " / ".join(error_lines(r.output))))
        shutil.copyfile(os.path.join(d, "Hot_Start.h5"), os.path.join(d, "restart.h5"))
        return r

    def continue_run(self, d, name, sediment="ON", classes=None, threads=1, extra="", deeper=0.0):
        write(d, name, self.cards(d, sediment, classes, extra, deeper) + "DURATION_RUN 0.5\n"
              "INITIAL_CONDITION_FILE restart.h5\n" + threads_card(threads) + "END_PARAMETERS\n")
        return run(d, name, threads)


def threads_card(threads):
    return "NUM_THREADS %d\n" % threads if threads > 1 else ""


# ---------------------------------------------------------------------------
# Rows

ROWS = []  # builders: each gives (name, function of a directory -> (ok, expected, got, figures))


def row(name):
    def register(fn):
        ROWS.append((name, fn))
        return fn
    return register


def outputs(d, names):
    """The bytes of every output file of the names (save-point files
    without their creation date), for comparing runs."""
    got = {}
    for n in sorted(names):
        p = os.path.join(d, n)
        if not os.path.exists(p):
            continue
        if n.endswith(".h5"):
            got[n] = subprocess.run(["h5dump", "-m", "%.9g", n], cwd=d, capture_output=True, text=True).stdout
        else:
            got[n] = "\n".join(l for l in read(d, n).splitlines() if not l.startswith("CREATION_DATE"))
    return got


def result_files(d):
    return [n for n in os.listdir(d) if (n.endswith(".h5") and n not in ("restart.h5", "Hot_Start.h5",
                                                                         "channel_grid.h5", "bed.h5", "strings.h5"))
            or n.endswith(".sp") or n.endswith(".spx")]


def levels_at(d, solution, hours):
    times = h5_values(os.path.join(d, solution), "/Simulation/Water_Elevation/Times", "d")
    values = h5_values(os.path.join(d, solution), "/Simulation/Water_Elevation/Values")
    n = len(values) // len(times)
    k = min(range(len(times)), key=lambda m: abs(times[m] - hours))
    if abs(times[k] - hours) > 1e-6:
        return None
    return values[k * n:(k + 1) * n]


def warning_count(text):
    return text.count("WARNING: Sediment transport is off: the sediment state of the hot start file is not read")


def sediment_off_checks(d, r, name, solution):
    """What a continuation with sediment off must hold; a list of faults
    and the figures."""
    faults, figures = [], []
    if r.status != 0:
        return ["exit %d: %s" % (r.status, " / ".join(error_lines(r.output)))], figures
    con, dia = warning_count(r.output), warning_count(r.diag)
    if con != 1 or dia != 1:
        faults.append("warnings %d on the console, %d in QEL_DIAG.txt" % (con, dia))
    for text in (r.output, r.diag):
        at = text.find("WARNING: Sediment transport is off")
        block = text[at:at + 400]
        if at >= 0 and ("  File: restart.h5" not in block or "  Block: Sediment" not in block):
            faults.append("the warning does not name the file and the block")
            break
    first = levels_at(d, solution, 0.25)
    held = h5_values(os.path.join(d, "restart.h5"), "/Datasets/Water_Elevation/Values")
    if first is None:
        faults.append("no levels at 0.25 h in " + solution)
    elif first != held:
        diff = max(abs(a - b) for a, b in zip(first, held))
        faults.append("first levels differ from the file's by %.3g m" % diff)
    else:
        figures.append("first levels = file's")
    ok, figure = water_within(d, case_of[d], r.output)
    (figures if ok else faults).append(figure)
    return faults, figures


case_of = {}  # row directory -> its Channel


def unbroken_water(d, case, deeper=0.0):
    """The largest cumulative water balance error (%) of the case run from
    cold to 0.5 h without sediment: the round-off of its solve."""
    u = os.path.join(d, "unbroken_without_sediment%g" % deeper)
    os.makedirs(u, exist_ok=True)
    write(u, "run.qelcards", case.cards(u, "OFF", deeper=deeper) + "DURATION_RUN 0.5\nEND_PARAMETERS\n")
    r = run(u, "run.qelcards")
    found = re.findall(r"Cumulative Water Percent Mass Error:\s+(\S+)", r.output)
    return max(abs(float(x)) for x in found) if r.status == 0 and found else None


def water_within(d, case, output, deeper=0.0):
    """Whether the continuation's cumulative water error (%) is within 1e-6
    %; else within twice the round-off of the case's unbroken solve, or
    every step's within 1e-5 % (1e-7 of the water it moved: the solve's
    tolerance); the figure."""
    w = water_error(output)
    if w is None:
        return False, "no water balance"
    if abs(w) <= 1e-6:
        return True, "water %.2e %%" % w
    ref = unbroken_water(d, case, deeper)
    steps = [abs(float(x)) for x in re.findall(r"Current Water Percent Mass Error:\s+(\S+)", output)]
    ok = (ref is not None and abs(w) <= 2.0 * ref) or (steps and max(steps) <= 1e-5)
    return ok, "water %.2e %% (unbroken without sediment up to %s %%; steps up to %.1e %%)" % (
        w, "%.2e" % ref if ref else ref, max(steps) if steps else -1)


def one_to_four(d, chain):
    """Runs `chain(directory, threads)` on 1 and on 4 threads in fresh
    directories and compares their output files; faults and a figure."""
    got = {}
    for threads in (1, 4):
        t = os.path.join(d, "threads%d" % threads)
        os.makedirs(t, exist_ok=True)
        last = chain(t, threads)
        if last.status != 0:
            return ["%d threads: exit %d" % (threads, last.status)], []
        if threads_used(last.diag) != threads:
            return ["%d threads: the summary reports %d" % (threads, threads_used(last.diag))], []
        got[threads] = outputs(t, result_files(t))
    if got[1] != got[4]:
        differ = [n for n in got[1] if got[1].get(n) != got[4].get(n)]
        return ["1 and 4 threads differ in " + ", ".join(differ)], []
    return [], ["1=4 threads (%d files)" % len(got[1])]


def continuation_row(case, mode, name="cont.qelcards", team=False):
    """mode: 'on' (classes kept), 'off' (sediment off), 'fewer' (two
    classes of three)."""
    def check(d):
        case_of[d] = case
        case.write_hot_start(d)
        extra = SAVE_POINTS if name != "run.qelcards" else ""
        solution = name.replace(".qelcards", "_sol.h5")
        if mode == "fewer":
            r = case.continue_run(d, name, "ON", 2, extra=extra)
            lines = error_lines(r.output)
            ok = r.status == 1 and lines[:2] == ["ERROR: The restart state does not fit this run:", "Ctk"]
            return ok, "stop: does not fit, Ctk", "exit %d %s" % (r.status, " / ".join(lines[:2])), ""
        if mode == "on":
            r = case.continue_run(d, name, "ON", extra=extra)
            if r.status != 0:
                return False, "exit 0", "exit %d: %s" % (r.status, " / ".join(error_lines(r.output))), ""
            # The unbroken run in a directory of its own.
            u = os.path.join(d, "unbroken")
            os.makedirs(u, exist_ok=True)
            write(u, "run.qelcards", case.cards(u) + "DURATION_RUN 0.5\nEND_PARAMETERS\n")
            ru = run(u, "run.qelcards")
            a, b = levels_at(d, solution, 0.5), levels_at(u, "run_sol.h5", 0.5)
            same = a is not None and a == b
            figures = ["levels at 0.5 h %s the unbroken run's" % ("=" if same else "!=")]
            return ru.status == 0 and same, "exit 0, = unbroken", "exit 0", "; ".join(figures)
        r = case.continue_run(d, name, "OFF", extra=extra)
        faults, figures = sediment_off_checks(d, r, name, solution)
        if not faults:
            # Beside the continuation with sediment on: how far the flow went.
            on = os.path.join(d, "on")
            os.makedirs(on, exist_ok=True)
            for f in os.listdir(d):
                if f in ("restart.h5", "channel.tel", "channel.bid", "channel_grid.h5", "channel.2dm", "bed.h5",
                         "strings.h5"):
                    shutil.copyfile(os.path.join(d, f), os.path.join(on, f))
            ron = case.continue_run(on, "cont.qelcards", "ON")
            a, b = levels_at(d, solution, 0.5), levels_at(on, "cont_sol.h5", 0.5)
            if ron.status == 0 and a and b:
                figures.append("|level - sediment on| %.1e m" % max(abs(x - y) for x, y in zip(a, b)))
        if team and not faults:
            def chain(t, threads):
                case.write_hot_start(t, threads)
                return case.continue_run(t, name, "OFF", threads=threads, extra=extra)
            f2, g2 = one_to_four(d, chain)
            faults += f2
            figures += g2
        return not faults, "exit 0, 1 warning, levels, water", "; ".join(faults) or "exit 0", "; ".join(figures)
    return check


FAMILY = []
for grid in ("cart", "tel", "mesh"):
    for classes in (1, 3):
        FAMILY.append(Channel(grid, classes, salt=classes == 3, bed_file=grid == "mesh" and classes == 3))
FAMILY.append(Channel("tel", 1, salt=True))
FAMILY += [Channel(c.grid, c.classes, c.salt, "three", bed_file=c.bed_file) for c in list(FAMILY)]

for case in FAMILY:
    for name in ("cont.qelcards", "run.qelcards"):
        row("%s; sediment off; %s" % (case.label(), name))(
            continuation_row(case, "off", name, team=name == "cont.qelcards"))
    row("%s; sediment on" % case.label())(continuation_row(case, "on"))
    if case.classes == 3:
        row("%s; two classes" % case.label())(continuation_row(case, "fewer"))


def deeper_bed_row(case):
    """The continuation with sediment off over a grid 0.5 m deeper than the
    one the hot start was written on (the same cells): its depths at the
    start are the file's levels over that bed, 0.5 m more than over the
    file's own grid."""
    def check(d):
        case_of[d] = case
        depths = {}
        for deeper in (0.0, 0.5):
            t = os.path.join(d, "deeper%g" % deeper)
            os.makedirs(t, exist_ok=True)
            case.write_hot_start(t)
            r = case.continue_run(t, "cont.qelcards", "OFF", extra="WATER_DEPTH_OUTPUT ON\n", deeper=deeper)
            if r.status != 0:
                return False, "exit 0", "exit %d: %s" % (r.status, " / ".join(error_lines(r.output))), ""
            f = os.path.join(t, "cont_sol.h5")
            times = h5_values(f, "/Simulation/Total_Water_Depth/Times", "d")
            values = h5_values(f, "/Simulation/Total_Water_Depth/Values")
            n = len(values) // len(times)
            depths[deeper] = values[:n] if abs(times[0] - 0.25) < 1e-6 else None
            output = r.output
        a, b = depths[0.0], depths[0.5]
        if a is None or b is None:
            return False, "depths +0.5 m", "no depths at 0.25 h", ""
        worst = max(abs((y - x) - 0.5) for x, y in zip(a, b))
        water_ok, figure = water_within(d, case, output, 0.5)
        ok = worst <= 2e-6 and water_ok
        return ok, "depths +0.5 m, water", "exit 0", "first depths +0.5 m within %.1e m; %s" % (worst, figure)
    return check


for grid in ("tel", "cart", "mesh"):
    for scheme in ("two", "three"):
        c = Channel(grid, 1, scheme=scheme)
        row("%s; sediment off over a bed 0.5 m deeper" % c.label())(deeper_bed_row(c))


# ---- The bay's save-point index ----

BAY_POINTS = "SAVE_POINT Mouth 0 150 550 HYDRO\nSAVE_POINT Head 0 3050 450 HYDRO\n"


def bay_files(d):
    for n in ("bay.qelcards", "bay.tel", "bay.bid"):
        shutil.copyfile(os.path.join(TOP, "examples", "bay", n), os.path.join(d, n))
    cards = read(d, "bay.qelcards").replace("END_PARAMETERS", BAY_POINTS + "HOT_START_TIME 12\nEND_PARAMETERS")
    write(d, "bay.qelcards", cards)
    return cards


def index_lines(d, name):
    """The lines of a save-point index, each file's name without the blanks
    that pad it to 200 characters (None when there is no index)."""
    p = os.path.join(d, name)
    return [l.rstrip() for l in read(d, name).splitlines()] if os.path.exists(p) else None


def index_widths(d, name):
    """Whether every file line of the index is 200 characters wide."""
    return all(len(l) == 200 for l in read(d, name).splitlines()[2:])


def bay_chain(d, threads, new_name=True):
    cards = bay_files(d)
    if threads > 1:
        cards = cards.replace("END_PARAMETERS", threads_card(threads) + "END_PARAMETERS")
        write(d, "bay.qelcards", cards)
    r = run(d, "bay.qelcards", threads)
    if r.status != 0:
        return r
    cont = cards.replace("HOT_START_TIME 12\n", "INITIAL_CONDITION_FILE Hot_Start.h5\n")
    name = "bay2.qelcards" if new_name else "bay.qelcards"
    write(d, name, "TELESCOPING bay.tel\n" + cont if new_name else cont)
    return run(d, name, threads)


def bay_index_row(new_name):
    def check(d):
        cold = os.path.join(d, "cold")
        os.makedirs(cold, exist_ok=True)
        bay_files(cold)
        rc = run(cold, "bay.qelcards")
        expected = index_lines(cold, "bay.spx")
        r = bay_chain(d, 1, new_name)
        name = "bay2.spx" if new_name else "bay.spx"
        if new_name:
            os.remove(os.path.join(d, "bay.spx"))  # the writer's, to see the continuation's own
            r = run(d, "bay2.qelcards")
        got = index_lines(d, name)
        stem = "bay2" if new_name else "bay"
        want = [l.replace("bay_", stem + "_") for l in expected] if expected else None
        faults = []
        if rc.status != 0 or r.status != 0:
            faults.append("exit %d, %d" % (rc.status, r.status))
        if got is None:
            faults.append("no " + name)
        elif not index_widths(d, name):
            faults.append(name + ": a file line not 200 characters wide")
        elif got != [l.replace(os.path.join(cold, ""), os.path.join(d, "")) for l in want]:
            faults.append(name + " differs from the cold run's index")
        figures = []
        if got:
            figures.append("%s: %d files listed" % (name, len(got) - 2))
            files = [l.strip() for l in got[2:]]
            missing = [f for f in files if not os.path.exists(os.path.join(d, f))]
            if missing:
                faults.append("listed and missing: " + ", ".join(missing))
        if new_name and not faults:
            f2, g2 = one_to_four(d, lambda t, threads: bay_chain(t, threads))
            faults += f2
            figures += g2
        return not faults, "index = cold run's", "; ".join(faults) or "written", "; ".join(figures)
    return check


row("bay 12 h hot start; bay2.qelcards; save-point index")(bay_index_row(True))
row("bay 12 h hot start; bay.qelcards again; save-point index")(bay_index_row(False))


# ---- Damaged values beside their valid neighbours ----

def stop_row(case_writer, cards_name, expected_lines):
    """A row whose continuation must stop with `expected_lines` (exit 1), or
    run (exit 0) when expected_lines is None."""
    def check(d):
        r = case_writer(d)
        lines = error_lines(r.output)
        if expected_lines is None:
            ok = r.status == 0
            return ok, "exit 0", "exit %d%s" % (r.status, (": " + " / ".join(lines)) if lines else ""), ""
        ok = r.status == 1 and lines[:len(expected_lines)] == expected_lines and lines == error_lines(r.diag)
        return ok, "stop", "exit %d: %s" % (r.status, " / ".join(lines)), ""
    return check


STATS_CASE = Channel("tel", 3, stats=True)


def damaged_statistics(field, value):
    def write_case(d):
        STATS_CASE.write_hot_start(d)
        if field is not None:
            h5("set", os.path.join(d, "restart.h5"), "/Restart/Statistics/" + field, 0, value)
        return STATS_CASE.continue_run(d, "cont.qelcards")
    return write_case


def unusable(block, field):
    return ["ERROR: The restart state holds a value no run can use", "  File: restart.h5", "  Block: " + block,
            "  Field: " + field]


for field, values in (("Flow_nsamples", ("-1", "1000000", "2147483647")), ("Sediment_nsamples", ("-1", "1000000")),
                      ("Flow_hydroperiod", ("-1", "1000000"))):
    for value in values:
        row("three-class statistics: %s %s" % (field, value))(
            stop_row(damaged_statistics(field, value), "cont.qelcards", unusable("Statistics", field)))
# The file holds one sample (at 0 h; the one at 0.25 h is the continuation's)
# and a wet sample at every cell.
row("three-class statistics: Flow_nsamples 0 (fewer than its wet samples)")(
    stop_row(damaged_statistics("Flow_nsamples", "0"), "cont.qelcards", unusable("Statistics", "Flow_hydroperiod")))
# The window's most (3), and one more than it took by the file's time: the
# count the file's time bounds.
for value in ("2", "3"):
    row("three-class statistics: Flow_nsamples %s (more than 0.25 h holds)" % value)(
        stop_row(damaged_statistics("Flow_nsamples", value), "cont.qelcards", unusable("Statistics", "Flow_nsamples")))
row("three-class statistics: Sediment_nsamples 0")(
    stop_row(damaged_statistics("Sediment_nsamples", "0"), "cont.qelcards", None))
row("three-class statistics: Flow_hydroperiod 0")(
    stop_row(damaged_statistics("Flow_hydroperiod", "0"), "cont.qelcards", None))
row("three-class statistics: Flow_hydroperiod 2 (more than its samples)")(
    stop_row(damaged_statistics("Flow_hydroperiod", "2"), "cont.qelcards", unusable("Statistics", "Flow_hydroperiod")))
row("three-class statistics: as written")(stop_row(damaged_statistics(None, None), "cont.qelcards", None))


def no_checksum(remove):
    def write_case(d):
        case = Channel("tel", 1)
        case.write_hot_start(d)
        if remove:
            h5("remove", os.path.join(d, "restart.h5"), "/Restart/Grid/centre_checksum")
        return case.continue_run(d, "cont.qelcards")
    return write_case


row("hot start without Restart/Grid/centre_checksum")(
    stop_row(no_checksum(True), "cont.qelcards",
             ["ERROR: Hot start file was written for another grid", "  File: restart.h5", "  Block: Grid",
              "  Field: centre_checksum"]))
row("hot start with its grid checksum")(stop_row(no_checksum(False), "cont.qelcards", None))


def times_not_finite(file, dataset, value, step=0, name="Times"):
    return ["ERROR: Time of an XMDF dataset is not a finite number", "  File: " + file, "  Dataset: " + dataset,
            "  %s: %s at step %d" % (name, value, step + 1)]


def hot_start_time(dataset, value):
    def write_case(d):
        case = Channel("tel", 1)
        case.write_hot_start(d)
        if value is not None:
            h5("set", os.path.join(d, "restart.h5"), dataset + "/Times", 0, value)
        return case.continue_run(d, "cont.qelcards")
    return write_case


for dataset in ("/Datasets/Water_Elevation", "/Datasets/Current_Velocity"):
    for value in ("inf", "nan"):
        row("hot start %s Times %s" % (dataset, value))(
            stop_row(hot_start_time(dataset, value), "cont.qelcards",
                     times_not_finite("restart.h5", dataset.lstrip("/"), value)))
row("hot start Times as written")(stop_row(hot_start_time("/Datasets/Water_Elevation", None), "cont.qelcards", None))


def solution_time(value):
    """The channel continued under its own name: the solution file it
    appends to holds `value` as its first time."""
    def write_case(d):
        case = Channel("tel", 1)
        case.write_hot_start(d)
        if value is not None:
            h5("set", os.path.join(d, "run_sol.h5"), "/Simulation/Water_Elevation/Times", 0, value)
        return case.continue_run(d, "run.qelcards")
    return write_case


row("solution file Water_Elevation Times inf")(
    stop_row(solution_time("inf"), "run.qelcards", times_not_finite("run_sol.h5", "Simulation/Water_Elevation", "inf")))
row("solution file Times as written")(stop_row(solution_time(None), "run.qelcards", None))


BASIN = ("QEL_VERSION 1.0\nGRID_FILE basin_grid.h5\nBATHYMETRY_DATASET basin_grid.h5 MyGrid/Datasets/Depth\n"
         "GRID_CELL_TYPES MyGrid/PROPERTIES/CellTypes\nSTARTING_DATE_TIME 2011-07-21 00:00:00\n"
         "HYDRO_TIMESTEP 300 sec\nDURATION_RUN 1\nMANNINGS_N_CONSTANT 0.025\n")
UTM = ("HORIZONTAL_PROJECTION_BEGIN\n  HORIZONTAL_DATUM NAD83\n  COORDINATE_SYSTEM UTM\n  COORDINATE_ZONE 18\n"
       "  HORIZONTAL_UNITS METERS\nHORIZONTAL_PROJECTION_END\n")


def parent_time(value):
    """A basin of 6 x 3 cells of 100 m nested in a parent run on the same
    grid: the parent's levels (its second time `value`) drive its east
    side."""
    def write_case(d):
        h5("grid", os.path.join(d, "basin_grid.h5"), 6, 3, 100, 3)
        write(d, "basin.bid", "1\n3\n6 12 18\n")
        write(d, "parent.qelcards", BASIN + UTM + "TIME_LIST_1 1 0 1 0.25\nWSE_OUT_TIMES_LIST 1\n"
              "BOUNDARY_BEGIN\n  CELLSTRING basin.bid 1\n  WSE_BEGIN\n    WSE_CONSTANT 0.1\n  WSE_END\n"
              "BOUNDARY_END\nEND_PARAMETERS\n")
        r = run(d, "parent.qelcards")
        if r.status != 0:
            return r
        if value is not None:
            h5("set", os.path.join(d, "parent_sol.h5"), "/Simulation/Water_Elevation/Times", 1, value)
        write(d, "child.qelcards", BASIN + UTM + "BOUNDARY_BEGIN\n  CELLSTRING basin.bid 1\n  WSE_BEGIN\n"
              "    WSE_NEST\n  WSE_END\n  PARENT_BEGIN\n    CONTROL_FILE parent.qelcards\n"
              "    GRID_FILE basin_grid.h5\n" + UTM +
              "  PARENT_END\nBOUNDARY_END\nEND_PARAMETERS\n")
        return run(d, "child.qelcards")
    return write_case


row("parent levels Times inf")(stop_row(parent_time("inf"), "child.qelcards",
                                        times_not_finite("parent_sol.h5", "Simulation/Water_Elevation", "inf", 1)))
row("parent levels Times as written")(stop_row(parent_time(None), "child.qelcards", None))


def wind_series_time(value):
    """The basin under a wind from an XMDF series (group Wind of wind.h5)."""
    def write_case(d):
        h5("grid", os.path.join(d, "basin_grid.h5"), 6, 3, 100, 3)
        times = "0,0.5,%s" % ("2" if value is None else value)
        h5("groups", os.path.join(d, "wind.h5"), "Wind:Times=%s;Magnitude=5,6,7;Direction=90,90,90" % times)
        write(d, "wind.qelcards", BASIN + "WIND_INPUT_CURVE wind.h5 Wind\nEND_PARAMETERS\n")
        return run(d, "wind.qelcards")
    return write_case


row("wind series Times inf")(stop_row(wind_series_time("inf"), "wind.qelcards",
                                      times_not_finite("wind.h5", "Wind", "inf", 2)))
row("wind series Times as written")(stop_row(wind_series_time(None), "wind.qelcards", None))


def boundary_series_time(value):
    """The basin fed through its west side by an XMDF flow series."""
    def write_case(d):
        h5("grid", os.path.join(d, "basin_grid.h5"), 6, 3, 100, 3)
        write(d, "basin.bid", "1\n3\n1 7 13\n")
        times = "0,0.5,%s" % ("2" if value is None else value)
        h5("groups", os.path.join(d, "flow.h5"), "West:Times=%s;Flow=5,5,5" % times)
        write(d, "flow.qelcards", BASIN + "BOUNDARY_BEGIN\n  CELLSTRING basin.bid 1\n  FLUX_BEGIN\n"
              "    FLUX_CURVE flow.h5 West\n  FLUX_END\nBOUNDARY_END\nEND_PARAMETERS\n")
        return run(d, "flow.qelcards")
    return write_case


row("boundary flow series Times inf")(stop_row(boundary_series_time("inf"), "flow.qelcards",
                                               times_not_finite("flow.h5", "West", "inf", 2)))
row("boundary flow series Times as written")(stop_row(boundary_series_time(None), "flow.qelcards", None))


def salinity_series_time(value):
    """The basin with salt under a level on its east side, whose salinity
    series (group East of strings.h5) holds `value` as its third time."""
    def write_case(d):
        h5("grid", os.path.join(d, "basin_grid.h5"), 6, 3, 100, 3)
        times = "0,0.5,%s" % ("2" if value is None else value)
        h5("groups", os.path.join(d, "strings.h5"), "East:Cells=6,12,18;Sal_Times=%s;Salinity=30,30,30" % times)
        write(d, "salt.qelcards", BASIN + "CALC_SALINITY ON\nSALINITY_IC 30\nBOUNDARY_BEGIN\n"
              "  CELLSTRING strings.h5 East\n  WSE_BEGIN\n    WSE_CONSTANT 0.0\n  WSE_END\nBOUNDARY_END\n"
              "END_PARAMETERS\n")
        return run(d, "salt.qelcards")
    return write_case


row("salinity series Sal_Times inf")(stop_row(salinity_series_time("inf"), "salt.qelcards",
                                              times_not_finite("strings.h5", "East", "inf", 2, "Sal_Times")))
row("salinity series Sal_Times as written")(stop_row(salinity_series_time(None), "salt.qelcards", None))


def sediment_series_time(value):
    """The basin with sand brought in at its west side by the series of group In of
    s.h5, whose third time is `value`."""
    def write_case(d):
        h5("grid", os.path.join(d, "basin_grid.h5"), 6, 3, 100, 3)
        times = "0,0.5,%s" % ("2" if value is None else value)
        h5("groups", os.path.join(d, "s.h5"), "In:Cells=1,7,13;Sed_Times=%s;Sediment=0.5,0.5,0.5" % times)
        write(d, "basin.bid", "1\n3\n1 7 13\n")
        write(d, "sand.qelcards", BASIN + "CALC_SEDIMENT_TRANSPORT ON\nSEDIMENT_GRAIN_SIZE 0.2\n"
              "SEDIMENT_FLUX_CELLSTRING s.h5 In\nBOUNDARY_BEGIN\n  CELLSTRING basin.bid 1\n  FLUX_BEGIN\n"
              "    FLUX_CONSTANT 1.0 m^3/s\n  FLUX_END\nBOUNDARY_END\nEND_PARAMETERS\n")
        return run(d, "sand.qelcards")
    return write_case


row("sediment series Sed_Times inf")(stop_row(sediment_series_time("inf"), "sand.qelcards",
                                              times_not_finite("s.h5", "In", "inf", 2, "Sed_Times")))
row("sediment series Sed_Times as written")(stop_row(sediment_series_time(None), "sand.qelcards", None))


# ---------------------------------------------------------------------------


def run_row(out, k, name, fn):
    d = os.path.join(out, "%03d" % k)
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
    try:
        ok, expected, got, figures = fn(d)
    except Exception as e:  # a row that could not be set up is a finding too
        ok, expected, got, figures = False, "", "error: %s" % e, traceback.format_exc().splitlines()[-1]
    return k, name, ok, expected, got, figures


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", default=os.path.join(TOP, "build"))
    ap.add_argument("--qel", help="the program (default: BUILD/qel)")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--only", default="", help="rows whose name holds this text")
    ap.add_argument("--out", default=None, help="directory of the rows (default: a temporary one)")
    ap.add_argument("--keep", action="store_true", help="keep the rows' directories")
    args = ap.parse_args()
    Tools.qel = os.path.abspath(args.qel or os.path.join(args.build, "qel"))
    Tools.h5 = os.path.abspath(os.path.join(args.build, "qel_fuzz_h5"))
    for tool in (Tools.qel, Tools.h5):
        if not os.access(tool, os.X_OK):
            sys.exit("not found: %s (cmake --build %s --target qel qel_fuzz_h5)" % (tool, args.build))
    out = args.out or tempfile.mkdtemp(prefix="qel_continuations_")
    os.makedirs(out, exist_ok=True)
    rows = [(k, n, f) for k, (n, f) in enumerate(ROWS, 1) if args.only in n]
    results = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for res in pool.map(lambda r: run_row(out, *r), rows):
            results.append(res)
            k, name, ok, expected, got, figures = res
            print("| %3d | %s | %s | %s | %s | %s |" % (k, name, expected, got, figures, "ok" if ok else "FAIL"),
                  flush=True)
    bad = [r for r in results if not r[2]]
    print("\n%d rows, %d ok, %d failed" % (len(results), len(results) - len(bad), len(bad)))
    if not args.keep and not args.out:
        shutil.rmtree(out, ignore_errors=True)
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
