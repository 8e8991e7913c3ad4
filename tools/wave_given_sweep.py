#!/usr/bin/env python3
"""Seas and swells given in the input under a steady wind along the march,
beside the calm starts of the same cards: the sweep that holds the wave model
to the wind's order.

Every card is a flat bed of 400 columns of 50 m (20 km) under a wind along
x, 35 direction bins, 25 frequencies from 0.04 to 0.5 Hz or 30 to 1 Hz
(geometric), the options `0 0 0 0 0 0 0 0 0 0 0.0 0.0 0.5 0.3 0 N 0 0 0 0 0
1 1 0 0` (N the nonlinear transfer), one record `1 U 0 1/Tp 0` of a JONSWAP
spectrum (gamma 3.3) spread cos^s about its mean direction; its calm start
the record `1 U 0 0 0` with no energy. A sea along the wind is solved on 11
rows; a sea whose mean direction lies off the wind (toward +y) on 41 rows,
so that its middle row lies 1 km from either side. The heights and periods
are read along the middle row of the XMDF output.

The family: the calm start; seas of 0.05 m at 2 s, 0.1 m at 2 s, 0.3 m at
3 s, 0.5 m at 4 s, 1 m at 5 s and 1.5 m at 5 s (cos^4), the storm sea of
2 m at 7 s (cos^4), swells of 0.5 m at 8 s, 1 m at 10 s and 1 m at 14 s
(cos^20), all along the wind; the three swells and the 1 m, 5 s sea at
30, 45, 60 and 75 degrees off the wind; the three swells turned 2.5, 5 and
10 degrees off it; depths of 8, 20, 50 and 80 m; the four pairs of
frequency range (0.5, 1 Hz) and transfer (without, with); winds of 10, 15,
20, 25, 30 and 35 m/s. Its whole product is too large, so it is sampled,
every cell of each axis met: the calm start at every depth and pair (the
reference of the calm, period and steepness bars); the seas along the wind
at 20 and 50 m with every pair, at 8 and 80 m with two of the pairs; the
seas off the wind at every depth with two of the pairs (a swell turned a
little on the pairs of the same swell along the wind, which it is held
against); every sea under every wind. The two pairs go in rotation
over the seas and depths, alternately (0.5 Hz without, 1 Hz with) and
(0.5 Hz with, 1 Hz without), so that each sea meets every pair. The calm
start along the wind on 11 rows is the reference of the seas off the wind
too (the calm start is the same in every row; on 41 rows its middle row
differs from that on 11 by the round-off of the solver's blocks of rows).

A group is one sea (or the calm start) on one depth, frequency range and
transfer, under the six winds. The bars of a group of a sea given in the
input:
  order   each stronger wind at least as high as the next weaker one at
          every column from the first kilometre on (ties within 5 mm; at a
          column where every row of the group stands at the depth limit,
          height over depth 0.4 or more, within 1.5 % of the weaker's height:
          breaking sets those rows, not the wind);
  fall    no column more than 2 % below the one before;
  calm    at 10 and 20 km not more than 5 % below the calm start of the
          same wind and cards;
  turn    a swell turned 2.5, 5 or 10 degrees off the wind within 5 % of the
          same swell along it at 10 and 20 km;
  period  where a row stands above the calm start at 20 km, its written
          period there not shorter than 0.9 of the calm start's;
  steep   where a row stands above the calm start at 20 km, the wind's part
          of it, sqrt(H^2 - Hs^2), over 1.56 T^2 (T the written period) no
          steeper than the calm start's steepest column.
A run that fails, or writes a height that is not a number, is a failure too.
The calm starts' own order and falls are printed beside the bars, and so is
the highest of a given sea's rows against the calm start and the given height
added in energy, sqrt(calm^2 + Hs^2), at 10 and 20 km.

Usage:
  tools/wave_given_sweep.py --qel build/qel [-j 3] [--out DIR] [--compare DIR]
                            [--only SEA[,SEA...]] [--depths D[,D...]]
                            [--winds U[,U...]] [--heights]

--only, --depths and --winds keep a part of the family (the calm start of
the kept cards always runs, and so does a turned swell's twin along the
wind). --out keeps every run's middle row (heights and
periods, to the last bit) in DIR/rows.txt; --compare reads another sweep's
rows.txt and counts the rows that are the same to the last bit and those
that moved, listing the moved (a row marched on merged frequencies to the
end marked so). --heights prints the heights at 1, 2, 5, 10
and 20 km of every row. The exit status is 0 when every bar holds, 1 when
any fails, 2 on a usage error. The whole family is 2,232 runs (1,416 of
them on 41 rows); run it with few jobs on a shared machine. Needs h5py.
"""

import argparse
import concurrent.futures
import math
import os
import shutil
import subprocess
import sys
import tempfile

import h5py

NI, DX, NDIR = 400, 50.0, 35
NJ_ALONG, NJ_OFF = 11, 41  # rows of a sea along the wind, of a sea off it
WINDS = (10.0, 15.0, 20.0, 25.0, 30.0, 35.0)
DEPTHS = (8.0, 20.0, 50.0, 80.0)
FULL_DEPTHS = (20.0, 50.0)  # the depths where a sea along the wind meets every pair
PAIRS = ((0.5, 25, 0), (0.5, 25, 1), (1.0, 30, 0), (1.0, 30, 1))  # top frequency (Hz), frequencies, transfer
ROTATION = ((0, 3), (1, 2))  # the two pairs a sampled sea takes, alternately
READ_KM = (1.0, 2.0, 5.0, 10.0, 20.0)

# name: (Hs m, Tp s, cos^s, mean direction off the wind in degrees); hs 0 is the calm start.
SEAS = {
    "calm": (0.0, 0.0, 20.0, 0.0),
    "sea 0.05 m 2 s": (0.05, 2.0, 4.0, 0.0),
    "sea 0.1 m 2 s": (0.1, 2.0, 4.0, 0.0),
    "sea 0.3 m 3 s": (0.3, 3.0, 4.0, 0.0),
    "sea 0.5 m 4 s": (0.5, 4.0, 4.0, 0.0),
    "sea 1 m 5 s": (1.0, 5.0, 4.0, 0.0),
    "sea 1.5 m 5 s": (1.5, 5.0, 4.0, 0.0),
    "storm 2 m 7 s": (2.0, 7.0, 4.0, 0.0),
    "swell 0.5 m 8 s": (0.5, 8.0, 20.0, 0.0),
    "swell 1 m 10 s": (1.0, 10.0, 20.0, 0.0),
    "swell 1 m 14 s": (1.0, 14.0, 20.0, 0.0),
}
for _base in ("swell 0.5 m 8 s", "swell 1 m 10 s", "swell 1 m 14 s", "sea 1 m 5 s"):
    for _angle in (30.0, 45.0, 60.0, 75.0):
        SEAS["%s at %g deg" % (_base, _angle)] = SEAS[_base][:3] + (_angle,)
# The swells turned a little off the wind, each beside the same swell along it.
TURNS = (2.5, 5.0, 10.0)
TURNED = ("swell 0.5 m 8 s", "swell 1 m 10 s", "swell 1 m 14 s")
for _base in TURNED:
    for _angle in TURNS:
        SEAS["%s at %g deg" % (_base, _angle)] = SEAS[_base][:3] + (_angle,)

TIE = 0.005      # m: a stronger wind may stand this much below a weaker one
DEPTH_TIE = 0.015  # a share of the height: the tie where every row of a group stands at the depth limit
DEPTH_LIMIT = 0.4  # height over depth at and above which a row stands at the depth limit
TURN = 0.05      # a swell turned a little may not change the row at 10 and 20 km by more than this share
PERIOD = 0.9     # a row above its calm start writes at 20 km no shorter a period than this share of the calm start's
FALL = 0.98      # a column may not stand below this share of the one before
CALM = 0.95      # at 10 and 20 km a given sea may not stand below this share of its calm start
FIRST_KM = 1.0   # the order is read from here on


def rows_of(sea):
    return NJ_OFF if SEAS[sea][3] else NJ_ALONG


def along_of(sea):
    """The same sea along the wind, for a sea turned a little off it (None otherwise)."""
    if SEAS[sea][3] not in TURNS:
        return None
    return sea.rsplit(" at ", 1)[0]


def pairs_of(sea, depth):
    """The frequency ranges and transfers the family runs a sea at a depth on."""
    if sea == "calm" or (SEAS[sea][3] == 0.0 and depth in FULL_DEPTHS):
        return PAIRS
    base = along_of(sea)
    if base:
        return pairs_of(base, depth)  # the pairs of the sea along the wind it is held against
    k = (list(SEAS).index(sea) + DEPTHS.index(depth)) % len(ROTATION)
    return tuple(PAIRS[i] for i in ROTATION[k])


def number(v):
    return "%.7g" % v


def card(d, sea, wind, depth, top, nfreq, transfer):
    hs, tp, spread, angle = SEAS[sea]
    nj = rows_of(sea)
    with open(os.path.join(d, "case.sim"), "w") as f:
        f.write("QEL       0.0 0.0 0.0\nOPTS  options.std\nDEP   depth.dat\nSPEC  spectra.eng\n")
    with open(os.path.join(d, "options.std"), "w") as f:
        f.write("0 0 0 0 0 0 0 0 0 0 0.0 0.0 0.5 0.3 0 %d 0 0 0 0 0 1 1 0 0\n" % transfer)
    with open(os.path.join(d, "depth.dat"), "w") as f:
        f.write("%d %d %s\n" % (NI, nj, number(DX)))
        row = " ".join([number(depth)] * NI) + "\n"
        f.write(row * nj)
    freqs = [0.04 * (top / 0.04) ** (k / (nfreq - 1)) for k in range(nfreq)]
    e = [[0.0] * NDIR for _ in freqs]
    if hs > 0.0:
        fp = 1.0 / tp
        for k, fk in enumerate(freqs):
            sigma = 0.07 if fk <= fp else 0.09
            r = math.exp(-(fk - fp) ** 2 / (2 * sigma * sigma * fp * fp))
            s = fk ** -5.0 * math.exp(-1.25 * (fp / fk) ** 4) * 3.3 ** r
            for m in range(1, NDIR + 1):
                th = math.radians(m * 180.0 / (NDIR + 1) - 90.0 - angle)
                e[k][m - 1] = s * max(math.cos(th), 0.0) ** spread
        # The model's height, on the bin widths the model takes.
        m0 = 0.0
        for k in range(nfreq):
            a = min(max(k, 1), nfreq - 2)
            m0 += sum(e[k]) * (freqs[a + 1] - freqs[a - 1]) / 2.0
        m0 *= math.radians(180.0 / (NDIR + 1))
        scale = (hs / 4.0) ** 2 / m0
        e = [[v * scale for v in row] for row in e]
        record = "1 %s 0 %s 0" % (number(wind), number(fp))
    else:
        record = "1 %s 0 0 0" % number(wind)
    with open(os.path.join(d, "spectra.eng"), "w") as f:
        f.write("%d %d\n" % (nfreq, NDIR))
        f.write(" ".join(number(v) for v in freqs) + "\n")
        f.write(record + "\n")
        for row in e:
            f.write(" ".join(number(v) for v in row) + "\n")


def run(qel, key):
    sea, wind, depth, top, nfreq, transfer = key
    d = tempfile.mkdtemp(prefix="given_sweep_")
    try:
        card(d, sea, wind, depth, top, nfreq, transfer)
        p = subprocess.run([qel, "case.sim"], cwd=d, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL, env=dict(os.environ, OMP_NUM_THREADS="1"))
        if p.returncode != 0:
            return key, None, None, "exit %d" % p.returncode
        # A given sea whose frequencies were merged in threes and stayed so
        # (its rows never came near their limit) says so on the console.
        merged = b"New group total frequency bin" in p.stdout
        with h5py.File(os.path.join(d, "spectra_out.h5"), "r") as f:
            h = [float(v) for v in f["Dataset/Height/Values"][-1]]
            t = [float(v) for v in f["Dataset/Period/Values"][-1]]
        mid = (rows_of(sea) // 2) * NI
        h, t = h[mid:mid + NI], t[mid:mid + NI]
        if not all(math.isfinite(v) for v in h + t):
            return key, None, None, "NaN"
        return key, (h, merged), t, ""
    finally:
        shutil.rmtree(d, ignore_errors=True)


def at_km(h, km):
    return h[min(int(round(1000.0 * km / DX)) - 1, len(h) - 1)]


def key_name(key):
    sea, wind, depth, top, nfreq, transfer = key
    return "%s, %g m, to %g Hz, %s, %g m/s" % (sea, depth, top, "with" if transfer else "without", wind)


def group_name(g):
    sea, depth, top, transfer = g
    return "%s, %g m, to %g Hz, %s" % (sea, depth, top, "with" if transfer else "without")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--qel", required=True)
    ap.add_argument("-j", "--jobs", type=int, default=3)
    ap.add_argument("--out")
    ap.add_argument("--compare")
    ap.add_argument("--only", help="seas by name, comma-separated (the calm start always runs)")
    ap.add_argument("--depths", help="depths in m, comma-separated")
    ap.add_argument("--winds", help="winds in m/s, comma-separated")
    ap.add_argument("--heights", action="store_true")
    a = ap.parse_args()
    qel = os.path.abspath(a.qel)
    seas = list(SEAS)
    if a.only:
        wanted = [s.strip() for s in a.only.split(",")]
        unknown = [s for s in wanted if s not in SEAS]
        if unknown:
            print("unknown sea: " + ", ".join(unknown) + " (known: " + ", ".join(SEAS) + ")", file=sys.stderr)
            return 2
        # A swell turned a little off the wind runs beside the same swell along it.
        wanted += [along_of(s) for s in wanted if along_of(s) and along_of(s) not in wanted]
        seas = ["calm"] + [s for s in wanted if s != "calm"]

    def kept(text, known, what):
        if not text:
            return known
        try:
            values = tuple(float(v) for v in text.split(","))
        except ValueError:
            values = ()
        if not values or any(v not in known for v in values):
            print("%s: one or more of %s (known: %s)" % (what, text, ", ".join("%g" % v for v in known)),
                  file=sys.stderr)
            return None
        return tuple(v for v in known if v in values)

    depths, winds = kept(a.depths, DEPTHS, "depths"), kept(a.winds, WINDS, "winds")
    if depths is None or winds is None:
        return 2
    # The calm start runs on the cards of every pair the kept seas take at a depth.
    cards = [(s, d, top, n, t) for s in seas if s != "calm" for d in depths for top, n, t in pairs_of(s, d)]
    calm_cards = sorted({(d, top, n, t) for s, d, top, n, t in cards} if a.only else
                        {(d, top, n, t) for d in depths for top, n, t in PAIRS})
    cards = [("calm",) + c for c in calm_cards] + cards
    keys = [(s, w, d, top, n, t) for s, d, top, n, t in cards for w in winds]
    rows, failures, merged_runs, calm_notes = {}, [], {}, []
    with concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:
        for done, (key, h, t, err) in enumerate(pool.map(lambda k: run(qel, k), keys), 1):
            if done % 100 == 0:
                print("%d of %d runs" % (done, len(keys)), file=sys.stderr, flush=True)
            if err:
                failures.append(("run", key_name(key), err))
            else:
                rows[key] = (h[0], t)
                merged_runs[key] = h[1]

    first = int(round(1000.0 * FIRST_KM / DX)) - 1
    inf = float("inf")
    worst = {b: (inf, "") for b in ("order", "fall", "calm", "period")}
    worst.update({b: (-inf, "") for b in ("turn", "steep")})
    highest = (0.0, "")
    print("group | winds %s m/s: heights at 10 / 20 km (m) | least: stronger - weaker from 1 km (m), "
          "column / column before, height / calm start at 10 and 20 km; most: change from the sea along "
          "the wind at 10 and 20 km; least: period / calm start's at 20 km; most: the wind's part's "
          "steepness / calm start's steepest" % " / ".join("%g" % w for w in winds))
    for sea, d, top, n, tr in cards:
        g = (sea, d, top, tr)
        got = [(w, rows.get((sea, w, d, top, n, tr))) for w in winds]
        order = margin = fall = calm = period = inf
        turn = steep = -inf
        above = 0.0
        # Where every row of the group stands at the depth limit, breaking
        # sets the rows and the tie is a share of the height.
        full = [r for w, r in got if r]
        at_limit = [len(full) == len(got) and all(r[0][i] >= DEPTH_LIMIT * d for r in full) for i in range(NI)]
        for (w0, r0), (w1, r1) in zip(got, got[1:]):
            if r0 and r1:
                for i in range(first, NI):
                    tie = DEPTH_TIE * r0[0][i] if at_limit[i] else TIE
                    gap = r1[0][i] - r0[0][i]
                    if gap + tie < margin:
                        margin, order = gap + tie, gap
                        at_order = "%g against %g m/s at %.2f km%s" % (
                            w1, w0, (i + 1) * DX / 1000, ", at the depth limit (tie %.3f m)" % tie if at_limit[i] else "")
        base = along_of(sea)
        for w, r in got:
            if not r:
                continue
            h, t = r
            ratio, col = min((h[i] / h[i - 1] if h[i - 1] > 0 else 1.0, i) for i in range(1, NI))
            if ratio < fall:
                fall, at_fall = ratio, "%g m/s at %.2f km" % (w, (col + 1) * DX / 1000)
            c = rows.get(("calm", w, d, top, n, tr))
            if sea != "calm" and c:
                for km in (10.0, 20.0):
                    q = at_km(h, km) / at_km(c[0], km)
                    if q < calm:
                        calm, at_calm = q, "%g m/s at %g km" % (w, km)
                    # Beside the bars: the row against the calm start and
                    # the given sea added in energy, how far the given sea
                    # raises the wind's own sea.
                    q = at_km(h, km) / math.hypot(at_km(c[0], km), SEAS[sea][0])
                    if q > above:
                        above, at_above = q, "%g m/s at %g km" % (w, km)
                # A row above its calm start: a wind sea over a given sea is
                # not younger, nor steeper, than the same wind's sea from calm.
                if at_km(h, 20.0) > at_km(c[0], 20.0):
                    q = at_km(t, 20.0) / at_km(c[1], 20.0)
                    if q < period:
                        period, at_period = q, "%g m/s: %.2f s against %.2f s" % (w, at_km(t, 20.0), at_km(c[1], 20.0))
                    steepest = max(c[0][i] / (1.56 * c[1][i] ** 2) for i in range(NI))
                    hw = math.sqrt(max(at_km(h, 20.0) ** 2 - SEAS[sea][0] ** 2, 0.0))
                    q = hw / (1.56 * at_km(t, 20.0) ** 2) / steepest
                    if q > steep:
                        steep, at_steep = q, "%g m/s: %.3f m at %.2f s, %.4f against %.4f" % (
                            w, hw, at_km(t, 20.0), hw / (1.56 * at_km(t, 20.0) ** 2), steepest)
            b = rows.get((base, w, d, top, n, tr)) if base else None
            if b:
                for km in (10.0, 20.0):
                    q = abs(at_km(h, km) / at_km(b[0], km) - 1.0)
                    if q > turn:
                        turn, at_turn = q, "%g m/s at %g km: %.3f m against %.3f m along the wind" % (
                            w, km, at_km(h, km), at_km(b[0], km))
        text = " / ".join("%.2f %.2f" % (at_km(r[0], 10), at_km(r[0], 20)) if r else "-" for w, r in got)
        # The bars hold the seas given in the input; the calm
        # starts are the reference their bars read, and
        # their own order and falls are reported beside.
        found = failures if sea != "calm" else calm_notes
        bad = []
        if margin < 0.0:
            bad.append("order")
            found.append(("order", group_name(g), "%.3f m, %s" % (order, at_order)))
        if fall < FALL:
            bad.append("fall")
            found.append(("fall", group_name(g), "%.3f, %s" % (fall, at_fall)))
        if calm < CALM:
            bad.append("calm")
            found.append(("calm", group_name(g), "%.3f, %s" % (calm, at_calm)))
        if turn > TURN:
            bad.append("turn")
            found.append(("turn", group_name(g), "%.3f, %s" % (turn, at_turn)))
        if period < PERIOD:
            bad.append("period")
            found.append(("period", group_name(g), "%.3f, %s" % (period, at_period)))
        if steep > 1.0:
            bad.append("steep")
            found.append(("steep", group_name(g), "%.3f, %s" % (steep, at_steep)))
        if sea != "calm":
            if margin < worst["order"][0]:
                worst["order"] = (margin, "%+.4f m: %s: %s" % (order, group_name(g), at_order))
            for bar, v, where in (("fall", fall, "at_fall"), ("calm", calm, "at_calm"), ("period", period, "at_period")):
                if v < worst[bar][0]:
                    worst[bar] = (v, "%.4f: %s: %s" % (v, group_name(g), locals()[where]))
            for bar, v, where in (("turn", turn, "at_turn"), ("steep", steep, "at_steep")):
                if v > worst[bar][0]:
                    worst[bar] = (v, "%.4f: %s: %s" % (v, group_name(g), locals()[where]))
            if above > highest[0]:
                highest = (above, group_name(g) + ": " + at_above)
        print("%s | %s | %+.3f %.3f %s %s %s %s%s" % (
            group_name(g), text, order, fall, "%.3f" % calm if calm != inf else "-",
            "%.3f" % turn if turn != -inf else "-", "%.3f" % period if period != inf else "-",
            "%.3f" % steep if steep != -inf else "-", "  FAIL " + ",".join(bad) if bad else ""))
        if a.heights:
            for w, r in got:
                if r:
                    print("    %g m/s: %s" % (w, " / ".join("%.3f" % at_km(r[0], km) for km in READ_KM)))

    print()
    print("runs %d, rows %d, failed runs %d; seas given in the input marched on merged frequencies to the end: %d" % (
        len(keys), len(rows), sum(1 for f in failures if f[0] == "run"), sum(1 for k, m in merged_runs.items() if m)))
    print("worst order (least margin over the tie %+.4f m): %s" % worst["order"])
    print("worst fall: %s" % worst["fall"][1])
    print("worst against the calm start: %s" % worst["calm"][1])
    print("worst change with a turn of the given swell: %s" % worst["turn"][1])
    print("worst period against the calm start's: %s" % worst["period"][1])
    print("worst steepness of the wind's part against the calm start's steepest: %s" % worst["steep"][1])
    print("highest against the calm start and the given sea added in energy: %.4f (%s)" % highest)
    for kind, name, what in failures:
        print("FAIL %s: %s: %s" % (kind, name, what))
    print("bar failures: %d" % len(failures))
    for kind, name, what in calm_notes:
        print("calm start beside the bars, %s: %s: %s" % (kind, name, what))

    if a.out:
        os.makedirs(a.out, exist_ok=True)
        with open(os.path.join(a.out, "rows.txt"), "w") as f:
            for key in keys:
                if key in rows:
                    h, t = rows[key]
                    f.write(key_name(key) + " | " + " ".join(repr(v) for v in h) + " | " +
                            " ".join(repr(v) for v in t) + "\n")
    if a.compare:
        other = {}
        with open(os.path.join(a.compare, "rows.txt")) as f:
            for line in f:
                name, h, t = line.rstrip("\n").split(" | ")
                other[name] = ([float(v) for v in h.split()], [float(v) for v in t.split()])
        same, moved, moved_merged = 0, [], 0
        for key in keys:
            name = key_name(key)
            if key not in rows or name not in other:
                continue
            h, t = rows[key]
            if (h, t) == other[name]:
                same += 1
            else:
                moved_merged += 1 if merged_runs.get(key) else 0
                o = other[name][0]
                most = max(range(NI), key=lambda i: abs(h[i] - o[i]))
                moved.append("%s%s: %s -> %s m at 1 / 2 / 5 / 10 / 20 km; most %.3f -> %.3f m at %.2f km" % (
                    name, " (merged)" if merged_runs.get(key) else "", " / ".join("%.3f" % at_km(o, km) for km in READ_KM),
                    " / ".join("%.3f" % at_km(h, km) for km in READ_KM), o[most], h[most], (most + 1) * DX / 1000))
        print()
        print("against %s: %d rows the same to the last bit, %d moved (%d of them marched on merged frequencies)" % (
            a.compare, same, len(moved), moved_merged))
        for m in moved:
            print("moved: " + m)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
