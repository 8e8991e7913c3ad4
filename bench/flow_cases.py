"""Flow cases for the sweeps of bench/: writers of run folders and a runner that reads what a run did.

The cases are ordinary runs a user would make: Thacker's canal, tidal flats, a harbour behind a
breakwater, an estuary, a dike, rain basins and closed lagoons under a storm. Most are built from the
writers of the neighbours panel (`cases.py`, `files.py` in ../shared/neighbours beside the checkout, or
the folder given by QEL_PANEL), so that a sweep runs what the panel runs, with the step, the time
scheme, the datum and the duration changed by editing the cards it writes.

A case is a function writer(d) that fills the empty folder d with run.qelcards (or another card file,
returned) and its inputs. run(d, qel, cards) runs the program there (one thread; under callgrind when
asked) and returns what it did: steps, steps taken again, the water balance's error, CPU seconds and,
under callgrind, the instructions it executed."""
import math
import os
import re
import resource
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
PANEL = os.environ.get("QEL_PANEL", os.path.join(os.path.dirname(ROOT), "shared", "neighbours"))
sys.path.insert(0, PANEL)
import numpy as np  # noqa: E402

import cases as panel  # noqa: E402
from files import (DRY, bid, cartesian_grid, cell_strings, initial_levels, series, square_mesh,  # noqa: E402
                   telescoping, uniform_rects, write)

G = 9.81


class _Written(Exception):
    pass


def _stop(*args, **kwargs):
    raise _Written()


# The panel's cases write their inputs and then run; here they only write (runs are made by run() below).
panel.run_qel = _stop


def panel_case(fn):
    """The cards and inputs a panel case writes, without its run."""
    def writer(d):
        try:
            fn(d, "qel")
        except _Written:
            pass
    return writer


# ---- editing the cards a writer wrote -----------------------------------------------------------------------

def edit_cards(d, dt=None, scheme=None, hours=None, add="", wse_offset=None, name="run.qelcards"):
    """Change the step (s), the time scheme ("TW"/"TH"), the duration (h, the output list with it), add cards,
    and give every level boundary an offset (m)."""
    path = os.path.join(d, name)
    text = open(path).read()
    if dt is not None:
        text = re.sub(r"HYDRO_TIMESTEP [0-9.]+ sec", f"HYDRO_TIMESTEP {dt} sec", text)
    if scheme is not None:
        word = {"TW": "TWO-LEVEL", "TH": "THREE-LEVEL"}[scheme]
        if "TEMPORAL_SCHEME" in text:
            text = re.sub(r"TEMPORAL_SCHEME \S+", "TEMPORAL_SCHEME " + word, text)
        else:
            add = f"TEMPORAL_SCHEME {word}\n" + add
    if hours is not None:
        text = re.sub(r"DURATION_RUN [0-9.]+ hrs", f"DURATION_RUN {hours} hrs", text)
        text = re.sub(r"TIME_LIST_1 1 0 [0-9.]+ ([0-9.]+)", lambda m: f"TIME_LIST_1 1 0 {hours} {m.group(1)}", text)
    if wse_offset is not None:
        text = text.replace("  WSE_BEGIN\n", f"  WSE_BEGIN\n    WSE_OFFSET {wse_offset}\n")
    text = text.replace("END_PARAMETERS\n", add + "END_PARAMETERS\n")
    write(d, name, text)


def ascii_levels(d, levels, name="ic.dat"):
    """Initial levels as an ASCII dataset (one per cell, or per node on a mesh); returns the card."""
    n = len(levels)
    write(d, name, f'DATASET\nOBJTYPE "grid2d"\nBEGSCL\nND {n}\nNC {n}\nNAME "Water_Elevation"\nTS 0 0.0\n' +
          "".join(f"{v:.9g}\n" for v in levels) + "ENDDS\n")
    return f"INITIAL_CONDITION_FILE {name}\n"


def replace_initial_levels(d, levels):
    """The run starts from `levels` (per cell or node) instead of any level its cards named."""
    path = os.path.join(d, "run.qelcards")
    text = re.sub(r"INITIAL_CONDITION_FILE \S+\n", "", open(path).read())
    write(d, "run.qelcards", text)
    edit_cards(d, add=ascii_levels(d, levels, "ic_datum.dat"))


SAND = ("CALC_SEDIMENT_TRANSPORT ON\nSED_TRANS_FORMULATION NET\nTRANSPORT_FORMULA VAN_RIJN\n"
        "SEDIMENT_GRAIN_SIZE {size} mm\nMORPH_ACCEL_FACTOR {mf}\nGLOBAL_SEDIMENT_BALANCE ON\n")


def sand(size=0.08, mf=10):
    return SAND.format(size=size, mf=mf)


# ---- Thacker's canal ----------------------------------------------------------------------------------------

def thacker(dt=15, scheme="TW", hours=None):
    """The panel's canal (three periods unless `hours` is given)."""
    def writer(d):
        panel_case(panel.thacker)(d)
        edit_cards(d, dt=dt, scheme=scheme, hours=hours, add="WATER_BALANCE ON\n")
    return writer


# ---- the tidal flats ----------------------------------------------------------------------------------------

def tidal_flat(kind="grid", dt=300, scheme="TW", datum=0.0, add=""):
    """The panel's plane flat (a grid of 100 x 3 cells of 100 m, or the 2dm mesh of quads), 25 h."""
    def writer(d):
        panel_case(panel.tidal_flat if kind == "grid" else panel.tidal_flat_mesh)(d)
        if datum != 0.0:
            ni, dx = 100, 100.0
            if kind == "grid":
                x = dx * (np.arange(ni) + 0.5)
                cartesian_grid(d, dx, np.tile(5.0 - 7.0 * x / 10000.0 - datum, (3, 1)))
                levels = [datum] * (3 * ni)
            else:
                txt, xy, cen = square_mesh(ni, 3, dx, lambda i, j: 5.0 - 7.0 * dx * i / 10000.0 - datum, "quad")
                write(d, "mesh.2dm", txt)
                levels = [datum] * len(xy)
            edit_cards(d, add=ascii_levels(d, levels), wse_offset=datum)
        edit_cards(d, dt=dt, scheme=scheme, add="WATER_BALANCE ON\n" + add)
    return writer


# ---- the harbour behind a breakwater ------------------------------------------------------------------------

HARBOUR = dict(ni=40, nj=30, dx=50.0)


def harbour_depth(x, y, at_nodes=False):
    """Depth below the datum: the sea 8 m deep west of x = 500 m, a breakwater 3 m above the datum on x =
    500-550 m with a gap at y = 650-850 m, a basin 4 m deep whose corners rise to 0.6 m above the datum
    within 450 m of them. At the nodes of a mesh the breakwater's edges and the gap's are taken in."""
    if x < 500.0:
        return 8.0
    if at_nodes:
        if x <= 550.0 and not 650.0 <= y <= 850.0:
            return -3.0
    elif x < 550.0 and not 650.0 < y < 850.0:
        return -3.0
    r = min(math.hypot(x - cx, y - cy) for cx in (550.0, 2000.0) for cy in (0.0, 1500.0))
    return 4.0 - 4.6 * max(0.0, 1.0 - r / 450.0)


def harbour(kind="grid", dt=600, scheme="TW", datum=0.0, hours=48, add=""):
    """The harbour on 40 x 30 Cartesian cells of 50 m, or a 2dm mesh of 40 x 30 quads (depths at the
    nodes): M2 1 m and S2 0.3 m on the west column, 8 m/s from 225 degrees, n 0.025, 40 N."""
    def writer(d):
        ni, nj, dx = HARBOUR["ni"], HARBOUR["nj"], HARBOUR["dx"]
        if kind == "grid":
            depth = [[harbour_depth(dx * (i + 0.5), dx * (j + 0.5)) - datum for i in range(ni)] for j in range(nj)]
            grid = cartesian_grid(d, dx, depth)
            n = ni * nj
        else:
            txt, xy, cen = square_mesh(ni, nj, dx, lambda i, j: harbour_depth(dx * i, dx * j, True) - datum, "quad")
            write(d, "mesh.2dm", txt)
            grid = "GRID_FILE mesh.2dm\n"
            n = len(xy)
        cell_strings(d, {"West": ([1 + ni * j for j in range(nj)], None)})
        write(d, "speed.xys", "XYS 1 2\n0 8\n1000 8\n")
        write(d, "dir.xys", "XYS 2 2\n0 225\n1000 225\n")
        ic = ascii_levels(d, [datum] * n) if datum != 0.0 else ""
        offset = f"    WSE_OFFSET {datum}\n" if datum != 0.0 else ""
        panel.cards(d, grid, ic, "MANNINGS_N_CONSTANT 0.025\nAVERAGE_LATITUDE 40\nWATER_BALANCE ON\n",
                    panel.SCHEME[scheme], panel.clock(dt, hours, 1, 1.0),
                    "WIND_SPEED_CURVE speed.xys\nWIND_DIRECTION_CURVE dir.xys\n"
                    "BOUNDARY_BEGIN\n  CELLSTRING strings.h5 West\n  WSE_BEGIN\n" + offset +
                    "    WSE_CONSTITUENTS TIDAL\n  WSE_END\n"
                    "  TIDAL_CONSTITUENTS_BEGIN\n    CONSTITUENT M2 1.0 0\n    CONSTITUENT S2 0.3 0\n"
                    "  TIDAL_CONSTITUENTS_END\nBOUNDARY_END\n", add)
    return writer


# ---- the estuary ---------------------------------------------------------------------------------------------

def estuary(kind="grid", dt=300, scheme="TW", datum=0.0, hours=24, add=""):
    """The panel's estuary (tide and 30 ppt at the west, 30 m^3/s of river, a turning wind) on 30 x 6
    Cartesian cells of 100 m (`grid`), across its telescoping joint (`joint`) or on triangles (`tri`)."""
    def writer(d):
        panel.estuary_cards(d, "joint" if kind == "grid" else kind, extra="WATER_BALANCE ON\n", hours=hours)
        if kind == "grid":
            depth = [[panel.estuary_depth(100.0 * i + 50.0, 100.0 * j + 50.0) - datum for i in range(30)]
                     for j in range(6)]
            grid = cartesian_grid(d, 100.0, depth)
            path = os.path.join(d, "run.qelcards")
            write(d, "run.qelcards", open(path).read().replace("TELESCOPING run.tel\n", grid))
            os.remove(os.path.join(d, "run.tel"))  # else the run would find its grid there
            cell_strings(d, {"West": ([1 + 30 * j for j in range(6)], ([0, 60], [30.0, 30.0])),
                             "East": ([30 + 30 * j for j in range(6)], ([0, 60], [0.0, 0.0]))})
            n = 180
        elif datum != 0.0:
            raise ValueError("the estuary below the datum is written on the Cartesian grid only")
        ic = ascii_levels(d, [datum] * n) if datum != 0.0 else ""
        edit_cards(d, dt=dt, scheme=scheme, add=ic + add, wse_offset=datum if datum != 0.0 else None)
    return writer


# ---- the dike and the rain basins ---------------------------------------------------------------------------

def dike(dt=5, scheme="TW"):
    def writer(d):
        panel_case(panel.dike)(d)
        edit_cards(d, dt=dt, scheme=scheme, add="WATER_BALANCE ON\n")
    return writer


def rain_basin(half_dry=False, dt=300, scheme="TW"):
    def writer(d):
        panel_case(panel.rain_half_dry if half_dry else panel.rain_dry)(d)
        edit_cards(d, dt=dt, scheme=scheme, add="WATER_BALANCE ON\n")
    return writer


# ---- the closed storm lagoon ---------------------------------------------------------------------------------

def storm_field(hours=30, speed=30.0, low=2500.0, low_from=-3000.0, cyclone=0.3):
    """Hourly wind and pressure on 9 x 6 nodes every 500 x 400 m from (-500, 1300): at hour k from 270 - 30k
    degrees, speed min(1, k/2 + 0.2) (0.6 + 0.4 sin^2(k/5)) m/s, a low of `low` Pa crossing along y = 400 m
    eastward at 300 m an hour from x = `low_from`, with a cyclonic wind of `cyclone` speed exp(-r^2/8e6)
    min(1, r/1500) about it."""
    out = []
    for k in range(hours):
        for i in range(6):
            for j in range(9):
                x, y = -500.0 + 500.0 * j, 1300.0 - 400.0 * i
                a = math.radians(270.0 - 30.0 * k)
                s = speed * min(1.0, k / 2.0 + 0.2) * (0.6 + 0.4 * math.sin(k / 5.0) ** 2)
                dx, dy = x - (low_from + 300.0 * k), y - 400.0
                r2 = dx * dx + dy * dy
                r = math.sqrt(r2)
                u, v = -s * math.sin(a), -s * math.cos(a)
                if cyclone != 0.0 and r > 0.0:
                    w = cyclone * speed * math.exp(-r2 / 8e6) * min(1.0, r / 1500.0)
                    u -= w * dy / r
                    v += w * dx / r
                out.append(f"{u:.4f} {v:.4f} {101300.0 - low * math.exp(-r2 / 4e6):.2f}\n")
    return "".join(out)


def bay_mesh(cut, datum=0.0):
    """The bay on 30 x 8 squares of 100 m (depths at the nodes to 4 decimals): quads and squares cut
    south-west to north-east in bands of five columns (`mixed`), all quads (`quad`), all cut south-west to
    north-east (`sw_ne`) or cut alternately (`alternate`: the squares whose column and row sum to an odd
    number north-west to south-east); its beds `datum` lower."""
    nx, ny, size = 30, 8, 100.0
    node = lambda i, j: 1 + i + j * (nx + 1)
    els = []
    for j in range(ny):
        for i in range(nx):
            a, b, c, e = node(i, j), node(i + 1, j), node(i + 1, j + 1), node(i, j + 1)
            if cut == "quad" or cut == "mixed" and (i // 5) % 2 == 0:
                els.append([a, b, c, e])
            elif cut == "alternate" and (i + j) % 2 == 1:
                els += [[a, b, e], [b, c, e]]
            else:
                els += [[a, b, c], [a, c, e]]
    txt = ["MESH2D"]
    txt += [("E4Q" if len(e) == 4 else "E3T") + f" {k} " + " ".join(map(str, e)) + " 1" for k, e in enumerate(els, 1)]
    txt += [f"ND {node(i, j)} {size * i:.1f} {size * j:.1f} {panel.bay_depth(size * i, size * j) - datum:.4f}"
            for j in range(ny + 1) for i in range(nx + 1)]
    return "\n".join(txt) + "\n"


LAGOON_CARDS = ("WIND_PRESSURE_SINGLE_FILE field.txt\nWIND_PRESSURE_GRID_PARAM 6 9 1300 -500 400 500\n"
                "WIND_PRESSURE_TIME_INCREMENT 1 hrs\nRAIN_VALUE 0.010 m/hr\nEVAPORATION_VALUE 0.003 m/hr\n"
                "CALC_SALINITY ON\nSALINITY_IC 30\n")


def storm_lagoon(grid="alternate", dt=300, scheme="TW", datum=0.0, hours=24, add=""):
    """The bay closed (no tide, no river), 30 ppt, at 40 N, under rain of 10 mm/h, evaporation of 3 mm/h and a
    30 m/s storm whose low of 25 hPa crosses it at 300 m an hour with a cyclonic wind about it; on the bay's
    2dm meshes (`alternate`, `sw_ne`, `quad`, `mixed`) or on 30 x 8 cells of 100 m (`cartesian`,
    `telescoping`), the beds and the level following the datum."""
    def writer(d):
        write(d, "field.txt", storm_field())
        if grid in ("cartesian", "telescoping"):
            depth = lambda x, y: panel.bay_depth(x, y) - datum
            if grid == "cartesian":
                g = cartesian_grid(d, 100.0, [[depth(100.0 * i + 50.0, 100.0 * j + 50.0) for i in range(30)]
                                              for j in range(8)])
            else:
                write(d, "run.tel", telescoping(uniform_rects(30, 8, 100.0), depth))
                g = "TELESCOPING run.tel\n"
            n = 240
        else:
            write(d, "mesh.2dm", bay_mesh(grid, datum))
            g, n = "GRID_FILE mesh.2dm\n", 31 * 9
        ic = ascii_levels(d, [datum] * n) if datum != 0.0 else ""
        panel.cards(d, g, ic, "MANNINGS_N_CONSTANT 0.025\nAVERAGE_LATITUDE 40\nWATER_BALANCE ON\n",
                    panel.SCHEME[scheme], panel.clock(dt, hours, 1, 0.5, ("WSE", "VEL")), LAGOON_CARDS, add)
    return writer


# ---- the small lagoon under rain (the panel's salt lagoon) ----------------------------------------------------

def salt_lagoon(kind="tri", add="", dt=300, scheme="TW", hours=None):
    """The panel's closed lagoon of 30 x 6 squares of 100 m under rain 10 / evaporation 4 mm/h and a 25 m/s
    storm, 28 N, 12 h, on triangles or on quads; `add` (sand) appended."""
    def writer(d):
        panel_case(panel.salt_tris_rain)(d)
        if kind == "quad":
            txt, xy, cen = square_mesh(30, 6, 100.0, lambda i, j: panel.lagoon_depth(100.0 * i), "quad")
            write(d, "mesh.2dm", txt)
        edit_cards(d, dt=dt, scheme=scheme, hours=hours, add="WATER_BALANCE ON\n" + add)
    return writer


def storm_mixed(hours=None):
    def writer(d):
        panel_case(panel.storm_mixed)(d)
        if hours is not None:
            edit_cards(d, hours=hours)
    return writer


# ---- the examples ---------------------------------------------------------------------------------------------

def example(name, hours=None):
    """A bundled example (its first `hours` when given)."""
    def writer(d):
        src = os.path.join(ROOT, "examples", name)
        for f in os.listdir(src):
            if not f.endswith(".py"):
                shutil.copy(os.path.join(src, f), d)
        if hours is not None:
            edit_cards(d, hours=hours, name=name + ".qelcards")
        return name + ".qelcards"
    return writer


# ---- running --------------------------------------------------------------------------------------------------

def diag_text(d):
    try:
        return open(os.path.join(d, "QEL_DIAG.txt"), errors="replace").read()
    except OSError:
        return ""


def figures(d):
    """Steps kept, steps taken again (halved), steps ending at the outer-iteration cap, the cumulative water
    error (%) and the sediment's (%), from the diagnostic file."""
    text = diag_text(d)
    out = {}
    m = re.findall(r"Cumulative Water Percent Mass Error:\s*(\S+)", text)
    out["water %"] = float(m[-1]) if m else float("nan")
    m = re.findall(r"Cumulative Sediment Percent Mass Error:\s*(\S+)", text)
    if m:
        out["sediment %"] = float(m[-1])
    return out


def run(d, qel, cards="run.qelcards", callgrind=False, timeout=7200, env=None):
    """Runs qel on `cards` in d on one thread; returns its figures, CPU seconds and (under callgrind) its
    instruction count."""
    e = {**os.environ, "OMP_NUM_THREADS": "1", "OMP_WAIT_POLICY": "passive", **(env or {})}
    cmd = [qel, cards]
    out_file = os.path.join(d, "callgrind.out")
    if callgrind:
        cmd = ["valgrind", "--tool=callgrind", f"--callgrind-out-file={out_file}", "--dump-instr=no"] + cmd
    start = time.time()
    with open(os.path.join(d, "console.txt"), "w") as out:
        p = subprocess.Popen(cmd, cwd=d, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT, env=e)
        _, status, usage = os.wait4(p.pid, 0)
    res = {"exit": os.waitstatus_to_exitcode(status), "cpu s": usage.ru_utime + usage.ru_stime,
           "wall s": time.time() - start}
    res.update(figures(d))
    res.update(step_counts(d))
    if callgrind:
        res["Ir"] = callgrind_total(out_file)
        res["closing Ir"] = callgrind_inclusive(out_file, "close_last_correction")
    return res


def step_counts(d, cap=20):
    """Steps kept, steps taken again with half the step, steps kept with the next halved, and iterations
    ending at the outer-iteration cap
    (`cap`, the default HYDRO_MAX_ITERATIONS), from the console."""
    text = open(os.path.join(d, "console.txt"), errors="replace").read()
    steps = re.findall(r"ntime=\s*(\d+),", text)
    return {"steps": int(steps[-1]) if steps else 0, "again": text.count("Time Step Reduced. Recalculating"),
            "halved next": len(re.findall(r"Time Step Reduced\s*$", text, re.M)),
            "at cap": len(re.findall(rf"^\s+{cap}\s+\S+E[-+]\d+\s+\S+\s+\S+\s*$", text, re.M))}


def callgrind_inclusive(path, function):
    """The instructions executed in `function` and what it called (callgrind_annotate), 0 when it never ran."""
    try:
        out = subprocess.run(["callgrind_annotate", "--inclusive=yes", path], capture_output=True, text=True).stdout
    except OSError:
        return None
    for line in out.splitlines():
        if function in line:
            return int(line.split()[0].replace(",", ""))
    return 0


def callgrind_total(path):
    try:
        for line in open(path):
            if line.startswith("totals:") or line.startswith("summary:"):
                return int(line.split()[1])
    except OSError:
        pass
    return None


# ---- the bay of triangles under wind: the gale and three days of weather ---------------------------------------

def bay_strings(mesh_text):
    """The sea's string (elements whose centroid lies within 60 m of the west edge) and the river's (within 50 m
    of the east edge, in the channel) of a bay mesh."""
    nodes, els = {}, []
    for line in mesh_text.splitlines():
        w = line.split()
        if w[0] == "ND":
            nodes[int(w[1])] = (float(w[2]), float(w[3]))
        elif w[0] in ("E3T", "E4Q"):
            els.append([int(n) for n in w[2:-1]])
    west, east = [], []
    for k, e in enumerate(els, 1):
        cx = sum(nodes[n][0] for n in e) / len(e)
        cy = sum(nodes[n][1] for n in e) / len(e)
        if cx < 60.0:
            west.append(k)
        if cx > 2950.0 and abs(cy - panel.bay_channel(3000.0)) < 110.0:
            east.append(k)
    return west, east


BAY_TIDE = ("BOUNDARY_BEGIN\n  CELLSTRING run.bid 1\n  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL\n  WSE_END\n"
            "  TIDAL_CONSTITUENTS_BEGIN\n    CONSTITUENT M2 1.0 0.0\n    CONSTITUENT K1 0.250 120.0\n"
            "  TIDAL_CONSTITUENTS_END\nBOUNDARY_END\n")


def gale(cut="sw_ne", dt=300, scheme="TW", gust=1.0, hours=24, latitude=40):
    """The bay of triangles (no river, no pressure file) under a tide and two met stations whose winds rise to
    25 and 32.5 m/s (times `gust`) and veer."""
    def writer(d):
        mesh = bay_mesh(cut)
        write(d, "mesh.2dm", mesh)
        west, east = bay_strings(mesh)
        write(d, "run.bid", bid([west]))
        write(d, "s0.xys", f"XYS 1 4\n0 {7.5 * gust:g}\n2 {25 * gust:g}\n6 {25 * gust:g}\n100 {12.5 * gust:g}\n")
        write(d, "d0.xys", "XYS 2 4\n0 270\n2 250\n6 200\n100 180\n")
        write(d, "s1.xys", f"XYS 3 3\n0 {12.5 * gust:g}\n4 {32.5 * gust:g}\n100 {25 * gust:g}\n")
        write(d, "d1.xys", "XYS 4 3\n0 300\n4 280\n100 260\n")
        stations = "".join(
            f"MET_STATION_BEGIN\n  NAME {n}\n  WIND_SPEED_CURVE s{k}.xys\n  WIND_DIRECTION_CURVE d{k}.xys\n"
            f"  COORDINATES {x} 300\nMET_STATION_END\n" for k, (n, x) in enumerate((("west", 200), ("east", 2800))))
        panel.cards(d, "GRID_FILE mesh.2dm\n", f"MANNINGS_N_CONSTANT 0.025\nAVERAGE_LATITUDE {latitude}\n"
                    "WATER_BALANCE ON\n", panel.SCHEME[scheme], panel.clock(dt, hours, 1, 0.5, ("WSE", "VEL")),
                    BAY_TIDE, stations)
    return writer


def weather_bay(cut="sw_ne", dt=300, scheme="TW", hours=72):
    """The bay of triangles for three days: the tide at 32 ppt, 15 m^3/s of fresh river, rain 10 and
    evaporation 3 mm/h, salt (20 ppt at the start), the hourly field veering with winds of up to 15 m/s and
    a passing low of 15 hPa, latitude 40."""
    def writer(d):
        mesh = bay_mesh(cut)
        write(d, "mesh.2dm", mesh)
        west, east = bay_strings(mesh)
        cell_strings(d, {"West": (west, ([0, 1000], [32.0, 32.0])), "East": (east, ([0, 1000], [0.0, 0.0]))})
        write(d, "field.txt", storm_field(hours + 3, 15.0, 1500.0, 0.0, 0.0))
        panel.cards(d, "GRID_FILE mesh.2dm\nMANNINGS_N_CONSTANT 0.025\nAVERAGE_LATITUDE 40\nWATER_BALANCE ON\n",
                    panel.SCHEME[scheme], panel.clock(dt, hours, 1, 1.0, ("WSE", "VEL", "SALT")),
                    BAY_TIDE.replace("run.bid 1", "strings.h5 West"),
                    "BOUNDARY_BEGIN\n  CELLSTRING strings.h5 East\n  FLUX_BEGIN\n    FLUX_VALUE 15.0 m^3/s\n"
                    "  FLUX_END\nBOUNDARY_END\n",
                    "WIND_PRESSURE_SINGLE_FILE field.txt\nWIND_PRESSURE_GRID_PARAM 6 9 1300 -500 400 500\n"
                    "WIND_PRESSURE_TIME_INCREMENT 1 hrs\nRAIN_VALUE 0.010 m/hr\nEVAPORATION_VALUE 0.003 m/hr\n"
                    "CALC_SALINITY ON\nSALINITY_IC 20\n")
    return writer
