#!/usr/bin/env python3
"""The message rows: cases a modeller writes from README.md and
docs/cards-and-files.md that stop the run (or warn), each beside its valid
neighbour, run through a given qel; prints a table of the exit status and
the message's key lines of each.

    /usr/bin/python3 tools/message_rows/message_rows.py --qel build/qel [--keep DIR]

Each row is written into a directory of its own (under a temporary
directory, or DIR with --keep) from the bundled examples and small files
made here, and run as `qel run.qelcards` in it. The key lines of a message
are its first line and its last line (the one that says what to change);
"-" where the run wrote none. The rows are those of
tests/run/test_reference_messages.cpp, which checks the whole messages.

Python 3's standard library is all it needs, and Debian's h5py
(python3-h5py, which scripts/setup.sh installs) for the grid file of the
first row; without h5py that row is left out.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def example(name):
    with open(os.path.join(TOP, "examples", name)) as f:
        return f.read()


def copy_example(folder, names):
    def make(d):
        for n in names:
            shutil.copy(os.path.join(TOP, "examples", folder, n), os.path.join(d, n))
    return make


def with_line(text, head, line):
    """`text` with its last line that begins with `head` replaced by `line`."""
    lines = text.split("\n")
    for k in range(len(lines) - 1, -1, -1):
        if lines[k].startswith(head):
            if line:
                lines[k] = line
            else:
                del lines[k]
            return "\n".join(lines)
    raise ValueError("no line " + head)


def bay():
    cards = with_line(example("bay/bay.qelcards"), "DURATION_RUN", "DURATION_RUN 0.5 hrs")
    return with_line(cards, "QEL_VERSION", "QEL_VERSION 1.0\nTELESCOPING bay.tel")


bay_files = copy_example("bay", ["bay.tel", "bay.bid"])


def bay_database(name):
    cards = bay()
    a, b = cards.index("  WSE_BEGIN"), cards.index("BOUNDARY_END")
    return (cards[:a] + "  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL_DATABASE\n  WSE_END\n  TIDAL_DATABASE_BEGIN\n"
            "    NAME %s\n    PATH .\n  TIDAL_DATABASE_END\n" % name + cards[b:])


def harbour():
    cards = with_line(example("harbour/harbour.qelcards"), "DURATION_RUN", "DURATION_RUN 0.1 hrs")
    return with_line(cards, "QEL_VERSION", "QEL_VERSION 1.0\nTELESCOPING harbour.tel")


harbour_files = copy_example("harbour", ["harbour.tel", "harbour_strings.h5", "wspd.xys", "wdir.xys"])


def channel(more=""):
    """10 x 3 cells of 100 m, 2 m deep at the west and 0.25 m deeper a
    column, 5 m^3/s in through the west column, half an hour."""
    return ("QEL_VERSION 1.0\nSTARTING_DATE_TIME 2011-07-21 00:00:00\nHYDRO_TIMESTEP 300 sec\n"
            "DURATION_RUN 0.5 hrs\nDURATION_RAMP 0.1 hrs\nMANNINGS_N_CONSTANT 0.025\nTELESCOPING chan.tel\n"
            "BOUNDARY_BEGIN\n  CELLSTRING chan.bid 1\n  FLUX_BEGIN\n    FLUX_VALUE 5 m^3/s\n  FLUX_END\n"
            "BOUNDARY_END\n" + more)


def channel_files(d):
    lines = ["channel", "0.0 0.0 0.0 30"]
    for j in range(1, 4):
        for i in range(1, 11):
            c = i + 10 * (j - 1)
            lines.append("%d %d %d 100 100 %d 0 %d 0 %d 0 %d 0 %s" % (
                c, 100 * i - 50, 100 * j - 50, c + 10 if j < 3 else 0, c + 1 if i < 10 else 0,
                c - 10 if j > 1 else 0, c - 1 if i > 1 else 0, repr(2.0 + 0.25 * (i - 1))))
    with open(os.path.join(d, "chan.tel"), "w") as f:
        f.write("\n".join(lines) + "\n")
    with open(os.path.join(d, "chan.bid"), "w") as f:
        f.write("1\n3\n1 11 21\n")


LAYER = "BED_LAYER_BEGIN\n  LAYER 1\n  THICKNESS 0.5\n  FRACTIONS 2 0.5 0.5\nBED_LAYER_END\n"


def two_classes(layer):
    return channel("CALC_SEDIMENT_TRANSPORT ON\nMULTIPLE_GRAIN_SIZES 2 0.1 0.2\n" + layer)


def station_files(d):
    channel_files(d)
    with open(os.path.join(d, "buoyh2011.txt"), "w") as f:
        f.write("buoy\nyear mo dy hr mn dir spd\n")
        for h in range(24):
            f.write("2011 07 21 %d 00 270.0 5.0 0 0 0 0 0 0\n" % h)


def station(lines):
    return channel("MET_STATION_BEGIN\n  NAME buoy\n" + lines + "MET_STATION_END\n")


def page_grids(d):
    """The grid of docs/cards-and-files.md: "page.h5" as the page writes it,
    "bare.h5" without the depth group's Grouptype."""
    import h5py
    import numpy as np
    channel_files(d)
    ni, nj = 10, 3
    depth = np.array([[2.0 + 0.25 * i for i in range(ni)] for j in range(nj)]).reshape(1, ni * nj)
    for name, typed in (("page.h5", True), ("bare.h5", False)):
        with h5py.File(os.path.join(d, name), "w") as f:
            f.attrs["File Type"] = "Xmdf"
            g = f.create_group("Grid")
            g["CoordsI"] = 100.0 * np.arange(1, ni + 1, dtype="float32")
            g["CoordsJ"] = 100.0 * np.arange(1, nj + 1, dtype="float32")
            g["PROPERTIES/CellTypes"] = np.ones(ni * nj, dtype="int32")
            dg = g.create_group("Datasets/Depth")
            if typed:
                dg.attrs["Grouptype"] = "DATASET SCALAR"
            dg["Times"] = np.array([0.0])
            dg["Values"] = depth.astype("float32")


def on_grid(name):
    cards = with_line(channel(), "TELESCOPING", "GRID_FILE %s\nBATHYMETRY_DATASET %s Grid/Datasets/Depth\n"
                      "GRID_CELL_TYPES Grid/PROPERTIES/CellTypes" % (name, name))
    return cards


def rows():
    start = bay()
    mann = "MANNINGS_N_CONSTANT 0.025\nSPATIAL_DERIVATIVE_METHOD "
    return [
        # The reference's silent and wrong lines.
        ("XMDF grid of the page, depth group without Grouptype", page_grids, on_grid("bare.h5"), on_grid("page.h5")),
        ("station file named by MET_FILE", station_files, station("  MET_FILE buoyh2011.txt\n"), station("")),
        ("predicted current asked for", bay_files,
         with_line(start, "VEL_OUT_TIMES_LIST", "VEL_OUT_TIMES_LIST 1\nPRED_CUR_VEL_OUTPUT ON"), start),
        # Stops that say what to fix.
        ("SPATIAL_DERIVATIVE_METHOD 3", bay_files, with_line(start, "MANNINGS_N_CONSTANT", mann + "3"),
         with_line(start, "MANNINGS_N_CONSTANT", mann + "CBGG")),
        ("SPATIAL_DERIVATIVE_METHOD 1", bay_files, with_line(start, "MANNINGS_N_CONSTANT", mann + "1"),
         with_line(start, "MANNINGS_N_CONSTANT", mann + "CBGG")),
        ("MULTIPLE_GRAIN_SIZES 2, FRACTIONS 3", channel_files,
         two_classes(with_line(LAYER, "  FRACTIONS", "  FRACTIONS 3 0.3 0.4 0.3")), two_classes(LAYER)),
        ("NAME TPXO in the bay's database block", bay_files, bay_database("TPXO"), start),
        ("NAME LEPROVOST on the bay's local grid", bay_files, bay_database("LEPROVOST"), start),
        ("two classes, no bed composition", channel_files, two_classes(""), two_classes(LAYER)),
        ("bed layer block of its thickness alone", channel_files,
         two_classes(with_line(LAYER, "  FRACTIONS", "")), two_classes(LAYER)),
        ("STARTING_DATE_TIME 2011-07-21 2147483647:00:00", bay_files,
         with_line(start, "STARTING_DATE_TIME", "STARTING_DATE_TIME 2011-07-21 2147483647:00:00"), start),
        ("STARTING_DATE_TIME 2011-7-21 00:00:00", bay_files,
         with_line(start, "STARTING_DATE_TIME", "STARTING_DATE_TIME 2011-7-21 00:00:00"), start),
        ("STARTING_DATE_TIME 2011-07-21 24:00:00", bay_files,
         with_line(start, "STARTING_DATE_TIME", "STARTING_DATE_TIME 2011-07-21 24:00:00"), start),
        ("WIND_DIRECTION_CURVE 270", harbour_files,
         with_line(harbour(), "WIND_DIRECTION_CURVE", "WIND_DIRECTION_CURVE 270"), harbour()),
        ("WIND_SPEED_CURVE harbour_strings.h5", harbour_files,
         with_line(harbour(), "WIND_SPEED_CURVE", "WIND_SPEED_CURVE harbour_strings.h5"), harbour()),
    ]


def message(output):
    """First and last line of the run's ERROR message, else of its first
    WARNING, or None."""
    lines = output.splitlines()
    for lead in ("ERROR: ", "WARNING: "):
        for k, line in enumerate(lines):
            if line.startswith(lead):
                body = [line]
                for more in lines[k + 1:]:
                    if not more.strip() or more.startswith("   Press any key"):
                        break
                    body.append(more)
                return body[0], body[-1]
    return None


def run(qel, d, cards):
    with open(os.path.join(d, "run.qelcards"), "w") as f:
        f.write(cards)
    try:
        p = subprocess.run([qel, os.path.join(d, "run.qelcards")], cwd=d, stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
    except subprocess.TimeoutExpired:
        return "time", None
    return str(p.returncode), message(p.stdout.decode("utf-8", "replace").replace(d + "/", ""))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--qel", required=True, help="the qel program to run")
    ap.add_argument("--keep", help="write the rows' directories here and keep them")
    a = ap.parse_args()
    qel = os.path.abspath(a.qel)
    root = os.path.abspath(a.keep) if a.keep else tempfile.mkdtemp(prefix="qel_message_rows_")
    os.makedirs(root, exist_ok=True)
    try:
        import h5py  # noqa: F401
        have_h5py = True
    except ImportError:
        have_h5py = False
    print("| row | run | exit | first line | last line |")
    print("|---|---|---|---|---|")
    for n, (name, files, cards, neighbour) in enumerate(rows(), 1):
        if files is page_grids and not have_h5py:
            print("| %s | | | (left out: no h5py) | |" % name)
            continue
        for kind, text in (("case", cards), ("neighbour", neighbour)):
            d = os.path.join(root, "%02d_%s" % (n, kind))
            shutil.rmtree(d, ignore_errors=True)
            os.makedirs(d)
            files(d)
            status, msg = run(qel, d, text)
            first, last = msg if msg else ("-", "-")
            print("| %s | %s | %s | %s | %s |" % (name if kind == "case" else "", kind, status,
                                                   first.replace("|", "\\|"),
                                                   last.strip().replace("|", "\\|") if last != first else ""))
    if not a.keep:
        shutil.rmtree(root, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
