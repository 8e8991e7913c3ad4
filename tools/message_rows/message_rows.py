#!/usr/bin/env python3
"""The message rows: cases a modeller writes from README.md and
docs/cards-and-files.md that stop the run (or warn), each beside its valid
neighbour, run through a given qel; prints a table of the exit status and
the message's key lines of each.

    /usr/bin/python3 tools/message_rows/message_rows.py --qel build/qel [--h5 build/qel_fuzz_h5] [--keep DIR]

Each row is written into a directory of its own (under a temporary
directory, or DIR with --keep) from the bundled examples and small files
made here, and run as `qel run.qelcards` in it. The key lines of a message
are its first line and its last line (the one that says what to change);
"-" where the run wrote none. The rows are those of
tests/run/test_reference_messages.cpp, which checks the whole messages.

Python 3's standard library is all it needs, and Debian's h5py
(python3-h5py, which scripts/setup.sh installs) for the grid file of the
first row; without h5py that row is left out. The rows of a hot start
whose restart group is changed, and of a nested channel, write their
HDF5 files with the sweep's helper qel_fuzz_h5 (tools/fuzz/, built beside
qel: `cmake --build build --target qel_fuzz_h5`); without it they are left
out.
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


# The programs the rows run, and the fuzz sweep's helper that writes their
# HDF5 files, shared with the sweep.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "fuzz"))
from sweep import Tools, h5  # noqa: E402


def run_here(d, name):
    """Runs the card file `name` of `d` in it; the run must end at exit 0."""
    p = subprocess.run([Tools.qel, os.path.join(d, name)], cwd=d, stdin=subprocess.DEVNULL,
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
    if p.returncode != 0:
        raise RuntimeError("%s: exit %d\n%s" % (name, p.returncode, p.stdout.decode("utf-8", "replace")))


# ---- The tenth round's: statistics windows carried by a hot start, stations
# off the grid, dates read from cards and files, the times of a parent run ----

LAYER_OF_HALVES = LAYER
HALF_HOUR_WINDOW = "GLOBAL_STATISTICS 0 0.5 0.25\n"


def sand(more):
    return "CALC_SEDIMENT_TRANSPORT ON\nMULTIPLE_GRAIN_SIZES 2 0.1 0.2\n" + LAYER_OF_HALVES + more


def windowed_hot_start(d):
    """The channel with sand and the window run whole, its hot start at
    0.25 h; "damaged.h5" a copy whose flow window holds two samples."""
    channel_files(d)
    with open(os.path.join(d, "whole.qelcards"), "w") as f:
        f.write(channel(sand(HALF_HOUR_WINDOW + "HOT_START_TIME 0.25\n")))
    run_here(d, "whole.qelcards")
    shutil.copy(os.path.join(d, "Hot_Start.h5"), os.path.join(d, "damaged.h5"))
    h5("set", os.path.join(d, "damaged.h5"), "/Restart/Statistics/Flow_nsamples", 0, 2)


def continued_from(name, more):
    return channel("INITIAL_CONDITION_FILE " + name + "\n" + more)


def station_pair_files(d):
    channel_files(d)
    for name, speed, minute in (("buoy", "5.0", "00"), ("cape", "9.0", "00"), ("late", "5.0", "20")):
        with open(os.path.join(d, name + "h2011.txt"), "w") as f:
            f.write(name + "\nyear mo dy hr mn dir spd\n")
            for h in range(24):
                f.write("2011 07 21 %d %s 270.0 %s 0 0 0 0 0 0\n" % (h, minute, speed))


def coast_stations(first, at, cape):
    return channel("GRID_ORIGIN_X 400000\nGRID_ORIGIN_Y 4300000\nMET_STATION_BEGIN\n  NAME " + first +
                   "\n  COORDINATES " + at + "\nMET_STATION_END\nMET_STATION_BEGIN\n  NAME cape\n  COORDINATES " +
                   cape + "\nMET_STATION_END\n")


def leap_channel(more=""):
    return with_line(channel(more), "STARTING_DATE_TIME", "STARTING_DATE_TIME 2012-02-29 00:00:00")


def dated_wind_files(d):
    channel_files(d)
    for day in ("29", "30"):
        with open(os.path.join(d, "feb%s.tsd" % day), "w") as f:
            f.write('WIND buoy 3 2 "02/%s/2012 00:00:00"\n0 5.0 270.0\n7200 5.0 270.0\n' % day)


def hot_started_files(d):
    channel_files(d)
    with open(os.path.join(d, "first.qelcards"), "w") as f:
        f.write(leap_channel("HOT_START_TIME 0.5 hrs\nHOT_START_FILE first.h5\n"))
    run_here(d, "first.qelcards")


def continued(date):
    return leap_channel("INITIAL_CONDITION_FILE first.h5\nINITIAL_CONDITION_DATE_TIME " + date + "\n")


UTM = ("HORIZONTAL_PROJECTION_BEGIN\n  HORIZONTAL_DATUM NAD83\n  COORDINATE_SYSTEM UTM\n  COORDINATE_ZONE 18\n"
       "  HORIZONTAL_UNITS METERS\nHORIZONTAL_PROJECTION_END\n")


def parent_files(d):
    """Parent runs of 12 x 6 cells of 100 m under the channel, on 1 January
    2010: "swapped" writes its levels at hours 1, 0, 2 and 3, "sound" at 0,
    1, 2 and 3."""
    channel_files(d)
    for name, times in (("swapped", "1,0,2,3"), ("sound", "0,1,2,3")):
        with open(os.path.join(d, name + ".qelcards"), "w") as f:
            f.write("QEL_VERSION 1.0\nSIMULATION_LABEL Simulation\nGRID_CELL_TYPES MyGrid/PROPERTIES/CellTypes\n"
                    "STARTING_DATE_TIME 2010-01-01 00:00:00\n" + UTM + "END_PARAMETERS\n")
        h5("grid", os.path.join(d, name + "_grid.h5"), 12, 6, 100, 5)
        levels = ",".join("%g" % (0.1 * float(t)) for t in times.split(","))
        h5("dataset", os.path.join(d, name + "_sol.h5"), "Simulation/Water_Elevation", 1, 72, times, levels)
        h5("dataset", os.path.join(d, name + "_sol.h5"), "Simulation/Current_Velocity", 2, 72, times, "0,0,0,0")


def nested_channel(parent):
    cards = with_line(channel(UTM), "STARTING_DATE_TIME", "STARTING_DATE_TIME 2010-01-01 00:00:00")
    a, b = cards.index("  FLUX_BEGIN"), cards.index("BOUNDARY_END")
    return (cards[:a] + "  WSE_BEGIN\n    WSE_NEST\n  WSE_END\n  PARENT_BEGIN\n    CONTROL_FILE " + parent +
            ".qelcards\n" + UTM + "  PARENT_END\n" + cards[b:])


# ---- This round's: a nested boundary without its parent, series that do not
# cover the run, windows and records no run can use, stations without a
# projection ----

def parentless_channel(how):
    """The nested channel whose parent block is left out ("none"), written
    after BOUNDARY_END ("after"), or begun by a slipped word ("PARENT_BEGN")."""
    cards = nested_channel("sound")
    a = cards.index("  PARENT_BEGIN")
    b = cards.index("  PARENT_END\n") + len("  PARENT_END\n")
    if how == "PARENT_BEGN":
        return cards[:a] + "  PARENT_BEGN" + cards[a + len("  PARENT_BEGIN"):]
    block, cards = cards[a:b], cards[:a] + cards[b:]
    if how == "after":
        e = cards.index("BOUNDARY_END\n") + len("BOUNDARY_END\n")
        cards = cards[:e] + block + cards[e:]
    return cards


def wind_series_files(d):
    channel_files(d)
    for name, date, last in (("whole.tsd", "07/21/2011 00:00:00", "86400"), ("late.tsd", "07/21/2011 00:20:00", "86400"),
                             ("early.tsd", "07/21/2011 00:00:00", "900"), ("year1.tsd", "01/01/0001 00:00:00", "3600")):
        with open(os.path.join(d, name), "w") as f:
            f.write('WIND buoy 3 2 "%s"\n0 5.0 270.0\n%s 5.0 270.0\n' % (date, last))


def station_from(name):
    return station("  MET_FILE " + name + "\n")


def short_record_files(d):
    station_files(d)
    path = os.path.join(d, "buoyh2011.txt")
    with open(path) as f:
        text = f.read()
    shutil.copy(path, os.path.join(d, "capeh2011.txt"))
    with open(path, "w") as f:
        f.write(text.replace("2011 07 21 0 00 270.0 5.0 0 0 0 0 0 0", "2011 07 21 0 00 270.0 5.0 0 0 0 0 0", 1))


def two_placed_stations(card, buoy, cape):
    return channel("MET_STATION_BEGIN\n  NAME buoy\n  %s %s\nMET_STATION_END\n"
                   "MET_STATION_BEGIN\n  NAME cape\n  %s %s\nMET_STATION_END\n" % (card, buoy, card, cape))


def two_station_files(d):
    station_files(d)
    shutil.copy(os.path.join(d, "buoyh2011.txt"), os.path.join(d, "capeh2011.txt"))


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
        # The tenth round's.
        ("open windows continued without a statistics card", windowed_hot_start,
         continued_from("Hot_Start.h5", sand("")), continued_from("Hot_Start.h5", sand(HALF_HOUR_WINDOW))),
        ("open windows continued without sediment or a card", windowed_hot_start,
         continued_from("Hot_Start.h5", ""), continued_from("Hot_Start.h5", HALF_HOUR_WINDOW)),
        ("hot start holding more samples than its time allows", windowed_hot_start,
         continued_from("damaged.h5", sand(HALF_HOUR_WINDOW)), continued_from("Hot_Start.h5", sand(HALF_HOUR_WINDOW))),
        ("stations given in grid metres on a projected coast", station_pair_files,
         coast_stations("buoy", "50 150", "950 150"), coast_stations("buoy", "400050 4300150", "400950 4300150")),
        ("station series starting after the run", station_pair_files,
         coast_stations("late", "400050 4300150", "400950 4300150"),
         coast_stations("buoy", "400050 4300150", "400950 4300150")),
        ("wind series of a station dated 30 February", dated_wind_files,
         leap_channel("MET_STATION_BEGIN\n  NAME buoy\n  MET_FILE feb30.tsd\nMET_STATION_END\n"),
         leap_channel("MET_STATION_BEGIN\n  NAME buoy\n  MET_FILE feb29.tsd\nMET_STATION_END\n")),
        ("STARTING_DATE_TIME 2012-02-29 00:00:00+01:00", channel_files,
         with_line(channel(), "STARTING_DATE_TIME", "STARTING_DATE_TIME 2012-02-29 00:00:00+01:00"), leap_channel()),
        ("initial-condition date a day before the start", hot_started_files, continued("2012-02-28 00:00:00"),
         continued("2012-02-29 00:00:00")),
        ("no start date", channel_files, with_line(channel(), "STARTING_DATE_TIME", ""), channel()),
        ("parent levels whose first two times are swapped", parent_files, nested_channel("swapped"),
         nested_channel("sound")),
        ("STARTING_JDATE 12o60", channel_files, leap_channel("STARTING_JDATE 12o60\n"),
         leap_channel("STARTING_JDATE 12060\n")),
        ("STARTING_JDATE_HOUR 24", channel_files, leap_channel("STARTING_JDATE 12060\nSTARTING_JDATE_HOUR 24\n"),
         leap_channel("STARTING_JDATE 12060\nSTARTING_JDATE_HOUR 23\n")),
        # This round's.
        ("nested boundary without a parent block", parent_files, parentless_channel("none"), nested_channel("sound")),
        ("nested boundary whose parent block follows BOUNDARY_END", parent_files, parentless_channel("after"),
         nested_channel("sound")),
        ("nested boundary whose parent block begins PARENT_BEGN", parent_files, parentless_channel("PARENT_BEGN"),
         nested_channel("sound")),
        ("WIND_INPUT_CURVE starting after the run", wind_series_files, channel("WIND_INPUT_CURVE late.tsd\n"),
         channel("WIND_INPUT_CURVE whole.tsd\n")),
        ("WIND_INPUT_CURVE ending before the run", wind_series_files, channel("WIND_INPUT_CURVE early.tsd\n"),
         channel("WIND_INPUT_CURVE whole.tsd\n")),
        ("station series ending before the run", wind_series_files, station_from("early.tsd"),
         station_from("whole.tsd")),
        ("station series dated in year 1", wind_series_files, station_from("year1.tsd"), station_from("whole.tsd")),
        ("FLOW_STATISTICS 0 -1 0.05", channel_files, channel("FLOW_STATISTICS 0 -1 0.05\n"),
         channel("FLOW_STATISTICS 0 0.5 0.05\n")),
        ("station file record one number short", short_record_files, station(""),
         with_line(station(""), "  NAME buoy", "  NAME cape")),
        ("LATITUDE_LONGITUDE on a grid without a projection", two_station_files,
         two_placed_stations("LATITUDE_LONGITUDE", "35.08 -75.83", "35.09 -75.82"),
         two_placed_stations("COORDINATES", "50 150", "950 150")),
        ("a stray PARENT_BEGIN block outside every boundary", channel_files,
         channel("PARENT_BEGIN\n  CONTROL_FILE sound.qelcards\nPARENT_END\n"), channel()),
        ("STARTING_JDATE_HOUR 12abc", channel_files, channel("STARTING_JDATE_HOUR 12abc\n"), channel()),
        ("DURATION_RAMP without its value", channel_files, channel("DURATION_RAMP\n"), channel()),
        ("COORDINATES inf 150", station_files, station("  COORDINATES inf 150\n"), station("  COORDINATES 50 150\n")),
        ("WATER_TEMPERATURE 80", channel_files, channel("WATER_TEMPERATURE 80\n"), channel("WATER_TEMPERATURE 20\n")),
    ]


def message(output):
    """First and last line of the run's ERROR message, else of its first
    WARNING, else of its first " <card> not found" report, or None."""
    lines = output.splitlines()
    for lead in ("ERROR: ", "WARNING: ", " "):
        for k, line in enumerate(lines):
            if line.startswith(lead) and (lead != " " or line.endswith(" not found")):
                body = [line]
                for more in lines[k + 1:]:
                    if not more.strip() or more.startswith("   Press any key") or (lead == " " and
                                                                             not more.startswith("  ")):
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
    ap.add_argument("--h5", help="the sweep's helper qel_fuzz_h5 (default: beside qel)")
    ap.add_argument("--keep", help="write the rows' directories here and keep them")
    a = ap.parse_args()
    qel = os.path.abspath(a.qel)
    Tools.qel = qel
    helper = os.path.abspath(a.h5) if a.h5 else os.path.join(os.path.dirname(qel), "qel_fuzz_h5")
    Tools.h5 = helper if os.access(helper, os.X_OK) else None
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
        if files in (windowed_hot_start, parent_files) and Tools.h5 is None:
            print("| %s | | | (left out: no qel_fuzz_h5) | |" % name)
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
