#!/usr/bin/python3
"""What the closing solves of a step's last pressure correction cost, and the water they keep.

Runs each case on two builds side by side (one thread each) and prints, per case and build: the steps
kept + taken again, the steps that ended at the outer-iteration cap, the water balance's cumulative error
(%), the CPU seconds and, with --callgrind, the instructions executed (valgrind's callgrind), with the new
build's cost as a share of the old's.

  bench/closing_solves.py --qel build/qel --base-qel OLD/qel [--only a,b] [--jobs 4] [--callgrind]
                          [--short] [--keep DIR]

The cases: Thacker's frictionless canal at 15 s; a harbour behind a breakwater at 600 s 100 m below the
datum, 2 days; the estuary on 30 x 6 Cartesian cells under three levels at 120 s 100 m below the datum, 5
days; the lagoon and harbour examples; the rows of the closed storm lagoon (a bay under a 30 m/s storm, a
crossing low, rain and evaporation, 24 h) on every grid kind, step and datum; the small closed lagoons under
rain (the panel's salt lagoon on triangles, and with sand on quads and on triangles); the panel's storm over
the mixed mesh; the gale over the bay of triangles (24 h at 300 s, and 1.28 times as strong at 450 s) and the
bay's three days of weather at 300 s.

Callgrind runs some fifty times slower than the program. With --short every case is cut (Thacker to
0.4 h, 96 steps; the harbour, the estuary, the lagoon example, the small lagoons, the storm over the mixed
mesh and the weather bay to their first 6 h; the harbour example, the gales and the storm lagoons to their
first 3 h, the storm rising from the end of the ramp at 1 h): the instructions of the cut runs are compared
per step and as totals; the steps and water of the whole runs are given by the runs without callgrind. Needs python3 with numpy and h5py, and the neighbours panel's writers
(../shared/neighbours beside the checkout, or QEL_PANEL)."""
import argparse
import os
import shutil
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import flow_cases as fc  # noqa: E402


def lagoon_rows():
    """The closed storm lagoon's rows: (name, grid, dt, scheme, datum, extra cards)."""
    rows = []
    for dt in (120, 300, 600):
        rows.append((f"lagoon-alt-{dt}", "alternate", dt, "TW", 0.0, ""))
    for dt in (120, 300, 600):
        rows.append((f"lagoon-alt-TH-{dt}", "alternate", dt, "TH", 0.0, ""))
    for dt in (120, 300, 600):
        rows.append((f"lagoon-swne-{dt}", "sw_ne", dt, "TW", 0.0, ""))
    rows.append(("lagoon-swne-TH-120", "sw_ne", 120, "TH", 0.0, ""))
    rows += [("lagoon-quad-300", "quad", 300, "TW", 0.0, ""), ("lagoon-mixed-300", "mixed", 300, "TW", 0.0, ""),
             ("lagoon-quad-TH-600", "quad", 600, "TH", 0.0, ""), ("lagoon-mixed-TH-600", "mixed", 600, "TH", 0.0, "")]
    rows += [("lagoon-swne-sand-600", "sw_ne", 600, "TW", 0.0, fc.sand()),
             ("lagoon-alt-sand-600", "alternate", 600, "TW", 0.0, fc.sand())]
    rows += [("lagoon-tel-300", "telescoping", 300, "TW", 0.0, ""), ("lagoon-cart-300", "cartesian", 300, "TW", 0.0, ""),
             ("lagoon-cart-TH-300", "cartesian", 300, "TH", 0.0, "")]
    for grid in ("telescoping", "cartesian"):
        for dt in (300, 600):
            rows.append((f"lagoon-{grid[:4]}-{dt}-m100", grid, dt, "TW", -100.0, ""))
    for dt in (120, 300, 600):
        rows.append((f"lagoon-alt-{dt}-m100", "alternate", dt, "TW", -100.0, ""))
    rows += [("lagoon-alt-TH-300-m100", "alternate", 300, "TH", -100.0, ""),
             ("lagoon-swne-TH-300-m100", "sw_ne", 300, "TH", -100.0, ""),
             ("lagoon-quad-120-m100", "quad", 120, "TW", -100.0, "")]
    return rows


def cases(short):
    """{name: (writer, writer of the cut run for callgrind)}."""
    out = {}
    th = round(fc.panel.TH["T"] / 3600, 4)
    out["thacker-15s"] = (fc.thacker(15), fc.thacker(15, hours=0.4) if short else None)
    out["harbour-600s-m100"] = (fc.harbour("grid", 600, "TW", -100.0, 48), fc.harbour("grid", 600, "TW", -100.0, 6)
                                if short else None)
    out["estuary-5d-TH-120s-m100"] = (fc.estuary("grid", 120, "TH", -100.0, 120),
                                      fc.estuary("grid", 120, "TH", -100.0, 6) if short else None)
    out["example-lagoon"] = (fc.example("lagoon"), fc.example("lagoon", 6) if short else None)
    out["example-harbour"] = (fc.example("harbour"), fc.example("harbour", 3) if short else None)
    for name, grid, dt, scheme, datum, add in lagoon_rows():
        out[name] = (fc.storm_lagoon(grid, dt, scheme, datum, 24, add),
                     fc.storm_lagoon(grid, dt, scheme, datum, 3, add) if short else None)
    out["salt-lagoon-tri"] = (fc.salt_lagoon("tri"), fc.salt_lagoon("tri", hours=6) if short else None)
    out["sand-lagoon-quad"] = (fc.salt_lagoon("quad", fc.sand()), fc.salt_lagoon("quad", fc.sand(), hours=6) if short else None)
    out["sand-lagoon-tri"] = (fc.salt_lagoon("tri", fc.sand()), fc.salt_lagoon("tri", fc.sand(), hours=6) if short else None)
    out["storm-mixed"] = (fc.storm_mixed(), fc.storm_mixed(6) if short else None)
    out["gale-300"] = (fc.gale("sw_ne", 300), fc.gale("sw_ne", 300, hours=3) if short else None)
    out["gale-450-x1.28"] = (fc.gale("sw_ne", 450, gust=1.28), fc.gale("sw_ne", 450, gust=1.28, hours=3) if short else None)
    out["bay-72h"] = (fc.weather_bay("sw_ne", 300), fc.weather_bay("sw_ne", 300, hours=6) if short else None)
    return out


def one(job):
    name, label, qel, writer, root, callgrind, env = job
    d = os.path.join(root, f"{name}.{label}" + (".cg" if callgrind else ""))
    os.makedirs(d, exist_ok=True)
    card = writer(d) or "run.qelcards"
    res = fc.run(d, qel, card, callgrind=callgrind, env=env)
    print(f"  {name} {label}{' callgrind' if callgrind else ''}: {res['cpu s']:.1f} s", file=sys.stderr, flush=True)
    return name, label, callgrind, res


def closing_share(c):
    """The closing solves' instructions as a share of the run's."""
    if not c.get("Ir") or c.get("closing Ir") is None:
        return "-"
    return f"{100.0 * c['closing Ir'] / c['Ir']:.1f} %"


def fmt(x, form):
    return "-" if x is None else format(x, form)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--qel", required=True)
    ap.add_argument("--base-qel", required=True)
    ap.add_argument("--only", default="")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--callgrind", action="store_true", help="count instructions too")
    ap.add_argument("--short", action="store_true", help="callgrind on the long cases' first hours")
    ap.add_argument("--no-full", action="store_true", help="callgrind runs only")
    ap.add_argument("--keep", default="", help="run folders here (kept)")
    ap.add_argument("--env", default="", help="NAME=VALUE,... for the new build's runs")
    a = ap.parse_args()
    table = cases(a.short)
    names = [n for n in table if not a.only or any(n.startswith(o) for o in a.only.split(","))]
    env = dict(kv.split("=", 1) for kv in a.env.split(",") if kv)
    root = a.keep or tempfile.mkdtemp(prefix="qel-closing-")
    jobs = []
    for n in names:
        full, cut = table[n]
        for label, qel in (("new", os.path.abspath(a.qel)), ("base", os.path.abspath(a.base_qel))):
            e = env if label == "new" else {}
            if not a.no_full:
                jobs.append((n, label, qel, full, root, False, e))
            if a.callgrind:
                jobs.append((n, label, qel, cut or full, root, True, e))
    results = {}
    with ThreadPoolExecutor(a.jobs) as pool:
        for name, label, cg, res in pool.map(one, jobs):
            results[(name, label, cg)] = res
    print("| case | build | steps + again | at cap | water % | CPU s | new/base CPU | Ir (callgrind) | Ir per step "
          "| new/base Ir | closing solves' Ir |")
    print("|---|---|---|---|---|---|---|---|---|---|---|")
    for n in names:
        for label in ("base", "new"):
            r = results.get((n, label, False), {})
            c = results.get((n, label, True), {})
            rb = results.get((n, "base", False), {})
            cb = results.get((n, "base", True), {})
            cpu = r.get("cpu s")
            ir = c.get("Ir")
            per = ir / max(1, c["steps"] + c["again"]) if ir else None
            cpu_ratio = cpu / rb["cpu s"] if label == "new" and cpu and rb.get("cpu s") else None
            ir_ratio = ir / cb["Ir"] if label == "new" and ir and cb.get("Ir") else None
            steps = f"{r['steps']} + {r['again']}" if r else (f"{c['steps']} + {c['again']} (cut)" if c else "-")
            bad = "" if not r or r.get("exit") == 0 else f" exit {r.get('exit')}"
            print(f"| {n} | {label}{bad} | {steps} | {r.get('at cap', '-')} | {fmt(r.get('water %'), '.2e')} "
                  f"| {fmt(cpu, '.1f')} | {fmt(cpu_ratio, '.3f')} | {fmt(ir, ',')} | {fmt(per, ',.0f')} "
                  f"| {fmt(ir_ratio, '.3f')} | {closing_share(c)} |")
    if not a.keep:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
