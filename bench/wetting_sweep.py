#!/usr/bin/python3
"""Wetting and drying cases on two builds side by side: steps, halvings, water and the analytic measures.

  bench/wetting_sweep.py --qel build/qel --base-qel OLD/qel [--only a,b] [--jobs 4] [--keep DIR]

Per case and build: the steps kept + taken again with half the step, the steps kept with the next halved,
the water balance's cumulative error (%), and the case's own measures:
- Thacker's canal (frictionless, 240 x 3 cells of 100 m, three periods at 15 s): the rms distance of the
  east wet edge from his exact shoreline, and the amplitude of the level's slope over his.
- The tidal flat (an M2 of 1 m over a plane bed from 5 m deep to 2 m above the datum in 10 km, 25 h) on
  100 x 3 Cartesian cells of 100 m, on 100 x 3 quads of 100 m, and on a telescoping grid of 100 m cells to
  4 km and 50 m cells beyond; at 300 and 600 s, both schemes, 100 m below the datum, under rain of 5 mm/h,
  with sand: the flood lag (the mean distance by which the wet edge trails the still-water shoreline of
  the sea's level over the second flood), the highest edge against the highest still-water shoreline, and
  the most the edge and that shoreline gain in half an hour.
- The harbour behind a breakwater (40 x 30 cells or quads of 50 m), 2 days at 120 and 600 s, three
  levels, 100 m below the datum: steps and water.
- The estuary on 30 x 6 Cartesian cells, 48 h at 300 s and 5 days under three levels at 120 s 100 m below
  the datum: steps and water.
- The dike (a sea rising over it into a dry polder): the hour the polder wets, and the highest level the
  water stands at over the dike's faces and crest in the first hour. The case's sea column jumps from the
  datum to 0.5 m at the start (no ramp): under three levels the bore runs up to 1.3 m over the 1 m crest
  (1.27 m over the crest, 1.31 m on the seaward face at steps of 5 s, written every 5 s) and wets one
  polder cell at 0.0625 h, two at 0.067 h, long before the sea reaches the crest (2.0 h); under two
  levels it stops at 0.99 m. With a ramp of 0.25 h (dike-5s-TH-ramp) no polder cell wets before the sea
  tops the crest, under either scheme (2.43 h under three levels, 2.45 h under two).
- Rain on a dry and a half-dry closed basin: the water held over the rain that fell (m).
Needs python3 with numpy and h5py and the neighbours panel's writers (see flow_cases.py)."""
import argparse
import os
import re
import shutil
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import flow_cases as fc  # noqa: E402

panel = fc.panel
DRY = fc.DRY


# ---- the tidal flat on a telescoping grid ---------------------------------------------------------------------

def flat_depth(x, datum=0.0):
    return 5.0 - 7.0 * x / 10000.0 - datum


def tel_flat_rects():
    """100 m cells (3 rows) to 4 km, 50 m cells (6 rows) beyond, to 10 km."""
    rects = [(100.0 * (i + 0.5), 100.0 * (j + 0.5), 100.0, 100.0) for j in range(3) for i in range(40)]
    rects += [(4000.0 + 50.0 * (i + 0.5), 50.0 * (j + 0.5), 50.0, 50.0) for j in range(6) for i in range(120)]
    return rects


def tidal_flat(kind, dt, scheme="TW", datum=0.0, add=""):
    if kind in ("grid", "quad"):
        return fc.tidal_flat("grid" if kind == "grid" else "mesh", dt, scheme, datum, add)

    def writer(d):
        rects = tel_flat_rects()
        fc.write(d, "run.tel", fc.telescoping(rects, lambda x, y: flat_depth(x, datum)))
        west = [k + 1 for k, r in enumerate(rects) if r[0] < 100.0]
        fc.cell_strings(d, {"West": (west, None)})
        ic = fc.ascii_levels(d, [datum] * len(rects)) if datum != 0.0 else ""
        offset = f"    WSE_OFFSET {datum}\n" if datum != 0.0 else ""
        panel.cards(d, "TELESCOPING run.tel\n", ic, "MANNINGS_N_CONSTANT 0.025\nWATER_BALANCE ON\n",
                    panel.SCHEME[scheme], panel.clock(dt, 25, 1, 0.05),
                    "BOUNDARY_BEGIN\n  CELLSTRING strings.h5 West\n  WSE_BEGIN\n" + offset +
                    "    WSE_CONSTITUENTS TIDAL\n  WSE_END\n"
                    "  TIDAL_CONSTITUENTS_BEGIN\n    CONSTITUENT M2 1.0 0\n  TIDAL_CONSTITUENTS_END\nBOUNDARY_END\n", add)
    return writer


def flat_measures(kind, datum):
    """Flood lag, highest edge, highest still-water shoreline, the most the edge and that shoreline gain in
    half an hour (m)."""
    def measure(d):
        t, v = fc.series(d, "Water_Elevation")
        if kind == "grid":
            x = 100.0 * (np.arange(100) + 0.5)
            row = v[:, 100:200]
            edge = np.array([x[w].max() + 50.0 if w.any() else 0.0 for w in row > DRY])
            sea = row[:, 0]
        elif kind == "quad":
            x = 100.0 * np.arange(101)
            row = v[:, 101:202]
            edge = np.array([x[w].max() if w.any() else 0.0 for w in row > DRY])
            sea = row[:, 0]
        else:
            rects = tel_flat_rects()
            row_cells = [k for k, r in enumerate(rects) if abs(r[1] - 150.0) < 1.0 or abs(r[1] - 125.0) < 1.0]
            row_cells.sort(key=lambda k: rects[k][0])
            x = np.array([rects[k][0] + rects[k][2] / 2 for k in row_cells])
            row = v[:, row_cells]
            edge = np.array([x[w].max() if w.any() else 0.0 for w in row > DRY])
            sea = row[:, 0]
        static = (5.0 + sea - datum) * 10000.0 / 7.0
        flood = (t >= 12.42 * 3600) & (np.gradient(sea, t) > 0)
        half = int(round(1800.0 / (t[1] - t[0])))
        late = t >= 12.42 * 3600
        gain = lambda s: float(np.max(s[half:][late[half:]] - s[:-half][late[half:]]))
        return {"flood lag m": float(np.mean(static[flood] - edge[flood])),
                "highest edge m": float(edge[late].max()), "highest shoreline m": float(static[late].max()),
                "edge gain / 30 min": gain(edge), "shoreline gain / 30 min": gain(static)}
    return measure


def thacker_measures(d):
    p = panel.TH
    ni = p["ni"]
    x = p["dx"] * (np.arange(ni) + 0.5) - ni * p["dx"] / 2
    t, v = fc.series(d, "Water_Elevation")
    row = panel.middle_row(v, ni)
    wet = row > DRY
    east = np.array([x[w].max() + p["dx"] / 2 for w in wet])
    slope = []
    for k in range(len(t)):
        m = wet[k] & (abs(x) < 7000)
        slope.append(np.polyfit(x[m], row[k, m], 1)[0])
    slope = np.array(slope) / (2 * p["eta"] * p["h0"] / p["a"] ** 2)
    last = t > 2 * p["T"]
    exact = p["eta"] * np.cos(p["w"] * t) + p["a"]
    return {"shoreline rms m": float(np.sqrt(np.mean((east - exact) ** 2))),
            "slope amplitude": float(0.5 * (slope[last].max() - slope[last].min()))}


def dike_measures(d):
    x, z = panel.dike_profile()
    t, v = fc.series(d, "Water_Elevation")
    row = panel.middle_row(v, len(x))
    wet = (row[:, x > 1080] > DRY).any(axis=1)
    over = np.where(row > DRY, row, -np.inf)[t < 3600][:, (x > 1000) & (x < 1080)]
    return {"polder wets h": float(t[np.argmax(wet)] / 3600) if wet.any() else float("nan"),
            "polder wets exact h": panel.DIKE_CREST_TIME, "dike's water first hour m": float(over.max())}


def ramped(writer, hours):
    """The case `writer` writes, its forcing ramped in over `hours`."""
    def w(d):
        card = writer(d) or "run.qelcards"
        path = os.path.join(d, card)
        text = open(path).read()
        open(path, "w").write(re.sub(r"DURATION_RAMP \S+", f"DURATION_RAMP {hours}", text))
        return card
    return w


def rain_measures(depth):
    def measure(d):
        t, v = fc.series(d, "Water_Elevation")
        held = lambda row: np.where(row > DRY, row + depth.ravel(), 0.0).mean()
        return {"water over rain m": float(held(v[-1]) - held(v[0]) - panel.RAIN)}
    return measure


def cases():
    out = {"thacker-15s": (fc.thacker(15), thacker_measures)}
    rain = "RAIN_VALUE 0.005 m/hr\n"
    for kind in ("grid", "quad", "tel"):
        for dt in (300, 600):
            for datum in (0.0, -100.0):
                name = f"flat-{kind}-{dt}" + ("-m100" if datum else "")
                out[name] = (tidal_flat(kind, dt, "TW", datum), flat_measures(kind, datum))
        out[f"flat-{kind}-600-TH"] = (tidal_flat(kind, 600, "TH"), flat_measures(kind, 0.0))
        out[f"flat-{kind}-600-TH-m100"] = (tidal_flat(kind, 600, "TH", -100.0), flat_measures(kind, -100.0))
    for kind in ("grid", "quad"):
        out[f"flat-{kind}-600-rain"] = (tidal_flat(kind, 600, "TW", 0.0, rain), flat_measures(kind, 0.0))
        out[f"flat-{kind}-600-sand"] = (tidal_flat(kind, 600, "TW", 0.0, fc.sand(0.2, 10)), flat_measures(kind, 0.0))
    for kind in ("grid", "quad"):
        for dt in (120, 600):
            for datum in (0.0, -100.0):
                name = f"harbour-{kind}-TH-{dt}" + ("-m100" if datum else "")
                out[name] = (fc.harbour(kind, dt, "TH", datum, 48), None)
        out[f"harbour-{kind}-TW-600"] = (fc.harbour(kind, 600, "TW", 0.0, 48), None)
    out["estuary-48h-300s"] = (fc.estuary("grid", 300, "TW", 0.0, 48), None)
    out["estuary-5d-TH-120s-m100"] = (fc.estuary("grid", 120, "TH", -100.0, 120), None)
    out["dike-5s"] = (fc.dike(5), dike_measures)
    out["dike-5s-TH"] = (fc.dike(5, "TH"), dike_measures)
    out["dike-5s-TH-ramp"] = (ramped(fc.dike(5, "TH"), 0.25), dike_measures)
    out["rain-dry"] = (fc.rain_basin(False), rain_measures(np.full((20, 20), -1.0)))
    out["rain-half-dry"] = (fc.rain_basin(True), rain_measures(np.array([[2.0] * 10 + [0.0] * 10] * 20)))
    return out


def one(job):
    name, label, qel, writer, measure, root = job
    d = os.path.join(root, f"{name}.{label}")
    os.makedirs(d, exist_ok=True)
    card = writer(d) or "run.qelcards"
    res = fc.run(d, qel, card)
    if measure and res["exit"] == 0:
        try:
            res.update(measure(d))
        except Exception as e:  # a case whose outputs cannot be measured is shown as such
            res["measure"] = f"failed: {e}"
    print(f"  {name} {label}: {res['cpu s']:.1f} s", file=sys.stderr, flush=True)
    return name, label, res


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--qel", required=True)
    ap.add_argument("--base-qel", required=True)
    ap.add_argument("--only", default="")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--keep", default="")
    a = ap.parse_args()
    table = cases()
    names = [n for n in table if not a.only or any(n.startswith(o) for o in a.only.split(","))]
    root = a.keep or tempfile.mkdtemp(prefix="qel-wetting-")
    jobs = [(n, label, os.path.abspath(q), table[n][0], table[n][1], root)
            for n in names for label, q in (("base", a.base_qel), ("new", a.qel))]
    results = {}
    with ThreadPoolExecutor(a.jobs) as pool:
        for name, label, res in pool.map(one, jobs):
            results[(name, label)] = res
    skip = {"cpu s", "wall s", "exit", "steps", "again", "halved next", "at cap", "water %"}
    print("| case | build | steps + again | halved next | water % | measures |")
    print("|---|---|---|---|---|---|")
    for n in names:
        for label in ("base", "new"):
            r = results[(n, label)]
            bad = "" if r.get("exit") == 0 else f" exit {r.get('exit')}"
            extra = ", ".join(f"{k} {v:.4g}" if isinstance(v, float) else f"{k} {v}"
                              for k, v in r.items() if k not in skip)
            print(f"| {n} | {label}{bad} | {r['steps']} + {r['again']} | {r['halved next']} | {r['water %']:.2e} "
                  f"| {extra} |")
    if not a.keep:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
