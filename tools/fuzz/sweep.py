#!/usr/bin/env python3
"""The bad-input sweep of qel: mutated copies of small valid cases, each run
through the program (best a sanitizer build) and classified.

A case is a seed directory (card file, grid, series, wave inputs, hot-start
file) with one to three mutations of one of its files. The run is fine when
it ends with exit status 0, or with exit status 1 after an "ERROR" line on
the console or in the diagnostic file. Anything else is a finding: a signal
(crash or abort), a sanitizer report, exit 1 without a message, another exit
status, or no end within the timeout. Findings are kept in the output
directory, their card file reduced line by line where the finding survives.

Only the Python standard library is used; HDF5 files are written, listed and
changed by the helper qel_fuzz_h5 (tools/fuzz/qel_fuzz_h5.cpp).
See README.md beside this file.
"""

import argparse
import collections
import concurrent.futures
import json
import os
import random
import re
import shutil
import subprocess
import sys
import threading
import time

# ---------------------------------------------------------------------------
# Seeds

EDGE_NUMBERS = ["0", "-1", "1e30", "-1e30", "nan", "inf", "-inf", "2147483647", "-2147483648",
                "9999999999", "1e-30", "3.4e38", "-999", "0.0", "1e5", "-0"]
EDGE_FLOATS = ["0", "-1", "1e30", "-1e30", "nan", "inf", "-inf", "3.4e38", "-3.4e38", "-999", "1e-38", "1e5"]
EDGE_INTS = ["0", "-1", "2147483647", "-2147483648", "9999999999", "1000000", "-999", "65536"]

SEEDS = {}  # name -> (writer, card file name, kinds it serves)


def seed(name, card_file, kinds):
    def register(fn):
        SEEDS[name] = (fn, card_file, kinds)
        return fn
    return register


def tel_grid_text(ni, nj):
    lines = ["Boundary test grid", "0.0 0.0 0.0 %d" % (ni * nj)]
    for j in range(1, nj + 1):
        for i in range(1, ni + 1):
            cid = i + ni * (j - 1)
            n = cid + ni if j < nj else 0
            e = cid + 1 if i < ni else 0
            s = cid - ni if j > 1 else 0
            w = cid - 1 if i > 1 else 0
            lines.append("%d %d.0 %d.0 100.0 100.0 %d 0 %d 0 %d 0 %d 0 %s" %
                         (cid, 100 * i - 50, 100 * j - 50, n, e, s, w, repr(2.0 + 0.25 * (i - 1))))
    return "\n".join(lines) + "\n"


def bid_text(strings):
    t = "%d\n" % len(strings)
    for s in strings:
        t += "%d\n" % len(s)
        t += "".join("%d%s" % (c, "\n" if k % 4 == 3 else " ") for k, c in enumerate(s))
        t += "\n"
    return t


def write(d, name, text):
    with open(os.path.join(d, name), "w") as f:
        f.write(text)


class Tools:
    qel = None
    h5 = None


def h5(*args):
    r = subprocess.run([Tools.h5] + [str(a) for a in args], capture_output=True, text=True)
    if r.returncode != 0:
        raise RuntimeError("qel_fuzz_h5 %s: %s" % (" ".join(map(str, args)), r.stderr))
    return r.stdout


def csv(values):
    return ",".join(repr(float(v)) if not isinstance(v, int) else str(v) for v in values)


HYDRO = ("HYDRO_TIMESTEP 60 sec\nDURATION_RUN 0.1 hrs\nDURATION_RAMP 0.05 hrs\nMANNINGS_N_CONSTANT 0.025\n"
         "DRYING_DEPTH 0.05 m\nWALL_FRICTION ON\nPRESSURE_ITERATIONS 20\nVELOCITY_ITERATIONS 5\n"
         "HYDRO_MAX_ITERATIONS 10\nTIME_LIST_1 1 0 0.1 0.05\nWSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\n"
         "FLOW_STATISTICS 0 0.1 0.05\n")


@seed("flow", "run.qelcards", ["cards-flow", "grid"])
def seed_flow(d):
    # A Cartesian basin of 8 x 4 cells of 100 m, 3 m deep, under a tide at its
    # east end.
    h5("grid", os.path.join(d, "g.h5"), 8, 4, 100, 3)
    write(d, "run.bid", bid_text([[8, 16, 24, 32]]))
    write(d, "run.qelcards",
          "QEL_VERSION 1.0\nGRID_FILE g.h5\nBATHYMETRY_DATASET g.h5 MyGrid/Datasets/Depth\n"
          "GRID_CELL_TYPES MyGrid/PROPERTIES/CellTypes\nSTARTING_DATE_TIME 2011-07-21 00:00:00\n"
          "AVERAGE_LATITUDE 30.5\n" + HYDRO +
          "BOUNDARY_BEGIN\n  CELLSTRING run.bid 1\n  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL\n  WSE_END\n"
          "  TIDAL_CONSTITUENTS_BEGIN\n    CONSTITUENT M2 0.3 40.0\n    CONSTITUENT K1 0.1 200.0\n"
          "  TIDAL_CONSTITUENTS_END\nBOUNDARY_END\nEND_PARAMETERS\n")


@seed("salt", "run.qelcards", ["cards-salt", "salt-series"])
def seed_salt(d):
    ni, nj = 12, 3
    write(d, "run.tel", tel_grid_text(ni, nj))
    col = lambda i: [i + ni * (j - 1) for j in range(1, nj + 1)]
    h5("groups", os.path.join(d, "strings.h5"),
       "Inflow:Cells=%s;Sal_Times=0,1,10;Salinity=0,0,0" % csv(col(1)),
       "Outflow:Cells=%s;Sal_Times=0,10;Salinity=100,100" % csv(col(ni)))
    write(d, "run.qelcards",
          "STARTING_DATE_TIME 2011-07-21 00:00:00\nHYDRO_TIMESTEP 300 sec\nDURATION_RAMP 0.25 hrs\n"
          "AVERAGE_LATITUDE 30.5\nMANNINGS_N_CONSTANT 0.025\nDURATION_RUN 0.5 hrs\nCALC_SALINITY ON\n"
          "SALINITY_IC 35\nTIME_LIST_1 1 0 2 0.25\nSALT_OUT_TIMES_LIST 1\nSALINITY_MAX_ITERATIONS 30\n"
          "BOUNDARY_BEGIN\n  CELLSTRING strings.h5 Inflow\n  FLUX_BEGIN\n    FLUX_CONSTANT 60.0\n"
          "    FLUX_UNITS m^3/s\n  FLUX_END\nBOUNDARY_END\n"
          "BOUNDARY_BEGIN\n  CELLSTRING strings.h5 Outflow\n  WSE_BEGIN\n    WSE_CONSTANT 0.0\n  WSE_END\n"
          "BOUNDARY_END\nEND_PARAMETERS\n")


MET_HEAD = "QEL_VERSION 1.0\nHYDRO_TIMESTEP 300 sec\nDURATION_RUN 0.5 hrs\nTIME_LIST_1 1 0 1 0.25\n" \
           "WIND_OUT_TIMES_LIST 1\nWSE_OUT_TIMES_LIST 1\n"


@seed("met", "bay.qelcards", ["cards-met", "met-series"])
def seed_met(d):
    write(d, "bay.tel", tel_grid_text(6, 4))
    write(d, "s.xys", "XYS 1 3\n0 10\n1 12\n100 12\n")
    write(d, "d.xys", "XYS 2 3\n0 270\n1 260\n100 250\n")
    write(d, "p.xys", "XYS 3 3\n0 101325\n1 101000\n100 101325\n")
    write(d, "bay.qelcards", MET_HEAD +
          "DURATION_RAMP 0.1\nWIND_SPEED_CURVE s.xys\nWIND_DIRECTION_CURVE d.xys\nPRESSURE_CURVE p.xys\n"
          "ANEMOMETER_HEIGHT 10 m\nWIND_DRAG_COEFFICIENT 0.4\nWIND_DRAG_SCALE_FACTOR 1.2\n"
          "RAIN 0.01 m/hr\nEVAPORATION_VALUE 0.004\nATM_PRES_OUTPUT ON\nEND_PARAMETERS\n")


@seed("met_h5", "bay.qelcards", ["cards-met", "met-series"])
def seed_met_h5(d):
    write(d, "bay.tel", tel_grid_text(6, 4))
    h5("groups", os.path.join(d, "w.h5"), "Met:Times=0,1,2,100;Magnitude=5,6,7,7;Direction=90,95,100,100")
    write(d, "bay.qelcards", MET_HEAD +
          "WIND_CURVE_BEGIN\n  WIND_FILE w.h5 Met\nWIND_CURVE_END\nEND_PARAMETERS\n")


@seed("met_station", "bay.qelcards", ["cards-met", "met-series"])
def seed_met_station(d):
    write(d, "bay.tel", tel_grid_text(6, 4))
    rows = "".join("2019 12 30 %02d 00 %d %d 0 0 0 0 0 0\n" % (h, 90 + 5 * h, 5 + h) for h in range(0, 6))
    write(d, "STAh2019.txt", "Station STA\nyr mo dy hr mn dir spd a b c d e f\n" + rows)
    write(d, "bay.qelcards", MET_HEAD +
          "STARTING_DATE_TIME 2019-12-30 00:00:00\nMET_STATION_BEGIN\n  NAME STA\n  COORDINATES 300 200\n"
          "  ANEMOMETER_HEIGHT 10\nMET_STATION_END\nEND_PARAMETERS\n")


@seed("met_tsd", "bay.qelcards", ["cards-met", "met-series"])
def seed_met_tsd(d):
    # A station whose wind is a .tsd series: seconds after its reference date,
    # speed and direction.
    write(d, "bay.tel", tel_grid_text(6, 4))
    rows = "".join("%d %d %d\n" % (3600 * h, 5 + h, 90 + 5 * h) for h in range(0, 6))
    write(d, "buoy.tsd", 'TIME_SERIES\nWIND buoy 3 6 "02/29/2012 00:00:00"\n' + rows)
    write(d, "bay.qelcards", MET_HEAD +
          "STARTING_DATE_TIME 2012-02-29 00:00:00\nMET_STATION_BEGIN\n  NAME buoy\n  MET_FILE buoy.tsd\n"
          "  COORDINATES 300 200\nMET_STATION_END\nEND_PARAMETERS\n")


@seed("nest", "run.qelcards", ["nest"])
def seed_nest(d):
    # A channel of 8 x 4 cells of 100 m nested on its west column in a parent
    # run of this model (12 x 6 cells of 100 m under it): the parent's card
    # file, Cartesian grid and solution file, records every quarter hour.
    h5("grid", os.path.join(d, "parent_grid.h5"), 12, 6, 100, 5)
    sol = os.path.join(d, "parent_sol.h5")
    times = "0,0.25,0.5,0.75,1"
    h5("dataset", sol, "Simulation/Water_Elevation", 1, 72, times, "0,0.02,0.04,0.06,0.08")
    h5("dataset", sol, "Simulation/Current_Velocity", 2, 72, times, "0,0.01,0.02,0.03,0.04")
    write(d, "parent.qelcards", "QEL_VERSION 1.0\nGRID_CELL_TYPES MyGrid/PROPERTIES/CellTypes\n"
          "STARTING_DATE_TIME 2011-07-21 00:00:00\nEND_PARAMETERS\n")
    write(d, "run.tel", tel_grid_text(8, 4))
    write(d, "run.bid", bid_text([[1, 9, 17, 25]]))
    write(d, "run.qelcards",
          "QEL_VERSION 1.0\nTELESCOPING run.tel\nSTARTING_DATE_TIME 2011-07-21 00:00:00\nHYDRO_TIMESTEP 300 sec\n"
          "DURATION_RUN 0.5 hrs\nDURATION_RAMP 0.1 hrs\nMANNINGS_N_CONSTANT 0.025\n"
          "BOUNDARY_BEGIN\n  CELLSTRING run.bid 1\n  WSE_BEGIN\n    WSE_NEST\n  WSE_END\n  VEL_BEGIN\n    VEL_NEST\n"
          "  VEL_END\n  PARENT_BEGIN\n    CONTROL_FILE parent.qelcards\n  PARENT_END\nBOUNDARY_END\nEND_PARAMETERS\n")


@seed("met_grid", "run.qelcards", ["cards-met", "met-series"])
def seed_met_grid(d):
    h5("grid", os.path.join(d, "run_grid.h5"), 6, 3, 100, 5)
    write(d, "field.txt", "".join("%d 0 101325\n%d 0 101325\n%d 1 101300\n%d 1 101300\n" % (4 + s, 4 + s, 5 + s, 5 + s)
                                  for s in range(3)))
    write(d, "run.qelcards",
          "BATHYMETRY_DATASET run_grid.h5 MyGrid/Datasets/Depth\nGRID_CELL_TYPES MyGrid/PROPERTIES/CellTypes\n"
          "TIME_LIST_1 1 0 100 0.5\nWIND_OUT_TIMES_LIST 1\nWSE_OUT_TIMES_LIST 1\nATM_PRES_OUTPUT ON\n"
          "HYDRO_TIMESTEP 300 sec\nDURATION_RUN 1 hrs\nRAMP_DURATION 0.5 hrs\n"
          "WIND_PRESSURE_SINGLE_FILE field.txt\nWIND_PRESSURE_GRID_PARAM 2 2 1000 -1000 2000 4000\n"
          "WIND_PRESSURE_TIME_INCREMENT 1 hrs\nEND_PARAMETERS\n")


SED_HEAD = "QEL_VERSION 1.0\nHYDRO_TIMESTEP 60 sec\nDURATION_RUN 0.1 hrs\nTIME_LIST_1 1 0 1 0.05\n" \
           "SED_OUT_TIMES_LIST 1\nMORPH_OUT_TIMES_LIST 1\nWSE_OUT_TIMES_LIST 1\n" \
           "STARTING_DATE_TIME 2011-07-21 00:00:00\nMANNINGS_N_CONSTANT 0.025\nDURATION_RAMP 0.05 hrs\n"
# The bay of 6 x 4 cells fed at its west end, open to a level at its east end.
SED_BND = ("BOUNDARY_BEGIN\n  CELLSTRING bay.bid 1\n  FLUX_BEGIN\n    FLUX_CONSTANT 5.0\n    FLUX_UNITS m^3/s\n"
           "  FLUX_END\nBOUNDARY_END\nBOUNDARY_BEGIN\n  CELLSTRING bay.bid 2\n  WSE_BEGIN\n    WSE_CONSTANT 0.0\n"
           "  WSE_END\nBOUNDARY_END\n")


@seed("sed1", "bay.qelcards", ["cards-sed1", "sed-series"])
def seed_sed1(d):
    write(d, "bay.tel", tel_grid_text(6, 4))
    write(d, "bay.bid", bid_text([[1, 7, 13, 19], [6, 12, 18, 24]]))
    h5("groups", os.path.join(d, "s.h5"), "In:Cells=1,7,13,19;Sed_Times=0,0.5,1,10;Sediment=0.5,1,0.8,0.8")
    write(d, "bay.qelcards", SED_HEAD +
          "CALC_SEDIMENT_TRANSPORT ON\nSEDIMENT_GRAIN_SIZE 0.2 mm\nSEDIMENT_DENSITY 2650 kg/m^3\n"
          "SEDIMENT_POROSITY 0.4\n"
          "MORPH_ACCEL_FACTOR 2\nTRANSPORT_FORMULA SOULSBY\nADAPTATION_METHOD_TOTAL CONSTANT_LENGTH\n"
          "ADAPTATION_LENGTH_TOTAL 10\nBED_LOAD_SCALE_FACTOR 1\nSUSP_LOAD_SCALE_FACTOR 1\n"
          "SEDIMENT_FLUX_CELLSTRING s.h5 In\n" + SED_BND + "END_PARAMETERS\n")


@seed("sedmulti", "bay.qelcards", ["cards-sedmulti", "sed-series"])
def seed_sedmulti(d):
    write(d, "bay.tel", tel_grid_text(6, 4))
    write(d, "bay.bid", bid_text([[1, 7, 13, 19], [6, 12, 18, 24]]))
    h5("groups", os.path.join(d, "s.h5"), "In:Cells=1,7,13,19;Sed_Times=0,1,10;Sediment=0.5,0.6,0.6")
    write(d, "bay.qelcards", SED_HEAD +
          "CALC_SEDIMENT_TRANSPORT ON\nMULTIPLE_GRAIN_SIZES 3 0.1 0.2 0.4\n"
          "SEDIMENT_SIZE_CLASS_FRACTIONS 3 0.2 0.3 0.5\nBED_LAYERS_MAX_NUMBER 5\n"
          "BED_LAYER_BEGIN\n  LAYER 2\n  THICKNESS 0.5\n  FRACTIONS 3 0.5 0.3 0.2\nBED_LAYER_END\n"
          "MIXING_LAYER_FORMULATION AUTOMATIC\nBED_LAYERS_MIN_THICKNESS 0.01\nBED_LAYERS_MAX_THICKNESS 0.5\n"
          "HIDING_EXPOSURE_FORMULA WU\nHIDING_EXPOSURE_COEFFICIENT 0.6\nCALC_BED_COMPOSITION ON\n"
          "ADAPTATION_METHOD_SUSPENDED CONSTANT_LENGTH\nADAPTATION_LENGTH_SUSPENDED 10\n"
          "ADAPTATION_METHOD_BED CONSTANT_LENGTH\nADAPTATION_LENGTH_BED 10\n"
          "SEDIMENT_FLUX_CELLSTRING s.h5 In\n" + SED_BND + "END_PARAMETERS\n")


@seed("struct", "channel.qelcards", ["cards-struct"])
def seed_struct(d):
    h5("grid", os.path.join(d, "channel_grid.h5"), 5, 4, 10, 2)
    f = os.path.join(d, "structures.h5")
    for name, v in (("Mound", 0.0), ("Diameter", 0.5), ("Porosity", 0.4)):
        h5("dataset", f, "Rubble/" + name, 1, 20, "0", repr(v))
    for cell in (2, 3):  # input cells 3 and 4 are rubble
        h5("set", f, "/Rubble/Mound/Values", cell, 1)
    write(d, "channel.qelcards",
          "QEL_VERSION 1.0\nHYDRO_TIMESTEP 60 sec\nDURATION_RUN 0.05 hrs\n"
          "BATHYMETRY_DATASET channel_grid.h5 MyGrid/Datasets/Depth\nGRID_CELL_TYPES MyGrid/PROPERTIES/CellTypes\n"
          "MANNINGS_N_CONSTANT 0.03\n"
          "TIDE_GATE_BEGIN\n  NUMBER_TIDE_GATE 1\n  NUM_CELL_TIDE_GATE 2\n  CELLS 7 12\n"
          "  DISTRIBUTION_COEFFICIENT 1.0 1.0\n  ORIENTATION 2\n  FLOW_COEFFICIENT 0.6 0.6\n  OPEN_HEIGHT 1.0\n"
          "  BOTTOM_ELEVATION -1.5\n  METH 1\n  SCHEDULE_BEGIN\n    OPERATION_TYPE DESIGNATED\n"
          "    NUM_CONTROL_ELEMENT 2\n    DES_START_TIME 0.0\n    DES_OPEN_DURATION 1.0\n  SCHEDULE_END\n"
          "TIDE_GATE_END\n"
          "WEIR_BEGIN\n  NUMBER_WEIRS 1\n  NUM_CELL_WEIRS 1\n  CELLS 9\n  DISTRIBUTION_COEFFICIENT 1.0\n  ORIENTATION 2\n  TYPE 1\n"
          "  FLOW_COEFFICIENT 0.6 0.6\n  CREST_ELEVATION -1.0\n  METH 2\nWEIR_END\n"
          "CULVERT_BEGIN\n  NUMBER_CULVERTS 1\n  CELLS 1 15\n  TYPE CIRCULAR\n  RADIUS 0.5\n  HEIGHT 1.0\n"
          "  LENGTH 30\n  INVERT_ELEVATIONS -1.8 -1.8\n  OUTFLOW_ANGLES 0 90\nCULVERT_END\n"
          "RUBBLE_MOUND_BEGIN\n  RUBBLE_MOUND_DATASET structures.h5 Rubble/Mound\n"
          "  ROCK_DIAMETER_DATASET structures.h5 Rubble/Diameter\n"
          "  STRUCTURE_POROSITY_DATASET structures.h5 Rubble/Porosity\n  STRUCTURE_BASE_DEPTH_CONSTANT 1.0\n"
          "  FORCHHEIMER_COEFF_METHOD 1\nRUBBLE_MOUND_END\n"
          "END_PARAMETERS\n")


@seed("struct_lines", "channel.qelcards", ["cards-struct"])
def seed_struct_lines(d):
    # The same channel with its structures on one-line cards.
    seed_struct(d)
    cards = open(os.path.join(d, "channel.qelcards")).read()
    cards = cards[:cards.index("TIDE_GATE_BEGIN")]
    write(d, "channel.qelcards", cards +
          "TIDE_GATE 1 2 7 12 1.0 1.0 2 0.6 0.6 1.0 -1.5 1\nTIDE_GATE_OPERATION_SCHEDULE 1 3 0 12 2\n"
          "WEIR 1 1 9 1.0 2 1 0.6 0.6 -1.0 1\n"
          "CULVERT 1 1 15 2 0 1.0 1.0 -1.8 -1.8 30 0.5 0.5 0.5 0.5 0.04 0.02 0 90\n"
          "RUBBLE_MOUND 1 2 3 4 0.5 0.4 1\nEND_PARAMETERS\n")


WAVE_OPTIONS = "1 0 1 1 0 0 0 0 0 0 1.0 0.0 0.5 0.3 2 0 0 0 0 0 0 1 1 0 0"


@seed("wave", "bay.qelcards", ["cards-wave", "wave-inputs"])
def seed_wave(d):
    # The flow bay under a small beach of the wave model, steered every half hour.
    write(d, "bay.tel", tel_grid_text(6, 4))
    h5("beach", d, 16, 6, 40, 3, 0.4, 0.8, 6, 8, 9, WAVE_OPTIONS)
    write(d, "bay.qelcards",
          "HYDRO_TIMESTEP 600 sec\nDURATION_RUN 1 hrs\nWAVE_SIM_FILE case.sim\n"
          "STARTING_DATE_TIME 2011-07-21 08:30:00\nSTEERING_INTERVAL 0.5 hrs\nCALC_ROLLER ON\n"
          "WAVE_MASS_FLUX ON\nROLLER_MASS_FLUX ON\nTIME_LIST_1 1 0 1 0.5\nWAVE_OUT_TIMES_LIST 1\n"
          "WSE_OUT_TIMES_LIST 1\nEND_PARAMETERS\n")


@seed("wave_data", "run.qelcards", ["cards-wave", "wave-inputs"])
def seed_wave_data(d):
    f = os.path.join(d, "g.h5")
    h5("grid", f, 3, 2, 10, 8)
    times = "0,1800,3600"
    for name, kind, values in (("Wave_Height", 1, "1,2,3"), ("Wave_Period", 1, "6,7,8"),
                               ("Wave_Direction", 1, "90,90,90"), ("Wave_Dissipation", 1, "10,20,30"),
                               ("Wave_Forcing", 2, "0.01,0.02,0.03")):
        h5("dataset", f, "MyGrid/Datasets/" + name, kind, 6, times, values)
    write(d, "run.qelcards",
          "GRID_FILE g.h5\nBATHYMETRY_DATASET g.h5 MyGrid/Datasets/Depth\n"
          "GRID_CELL_TYPES MyGrid/PROPERTIES/CellTypes\nHYDRO_TIMESTEP 600 sec\nDURATION_RUN 1 hrs\n"
          "RAMP_DURATION 0.5 hrs\nWAVE_HEIGHT_DATASET g.h5 MyGrid/Datasets/Wave_Height\n"
          "WAVE_PERIOD_DATASET g.h5 MyGrid/Datasets/Wave_Period\n"
          "WAVE_DIRECTION_DATASET g.h5 MyGrid/Datasets/Wave_Direction\n"
          "WAVE_DISS_DATASET g.h5 MyGrid/Datasets/Wave_Dissipation\n"
          "WAVE_RSTRESS_DATASET g.h5 MyGrid/Datasets/Wave_Forcing\n"
          "TIME_LIST_1 1 0 1 0.5\nWAVE_OUT_TIMES_LIST 1\nWSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\n"
          "END_PARAMETERS\n")


@seed("hotstart", "run.qelcards", ["hotstart"])
def seed_hotstart(d):
    # The salt channel run to 0.5 h, its hot-start file then continued to 1 h.
    seed_salt(d)
    cards = open(os.path.join(d, "run.qelcards")).read()
    write(d, "run.qelcards", cards.replace("DURATION_RUN 0.5 hrs\n", "DURATION_RUN 0.5 hrs\nHOT_START_TIME 0.5\n"))
    r = subprocess.run([Tools.qel, "run.qelcards"], cwd=d, stdin=subprocess.DEVNULL, capture_output=True,
                       env=run_env(), timeout=300)
    if r.returncode != 0 or not os.path.exists(os.path.join(d, "Hot_Start.h5")):
        raise RuntimeError("hot-start seed run failed:\n" + r.stdout.decode(errors="replace")[-2000:])
    for name in os.listdir(d):
        if name not in ("run.tel", "strings.h5", "Hot_Start.h5"):
            os.remove(os.path.join(d, name))
    os.rename(os.path.join(d, "Hot_Start.h5"), os.path.join(d, "restart.h5"))
    write(d, "run.qelcards", cards.replace("DURATION_RUN 0.5 hrs\n",
                                           "DURATION_RUN 1 hrs\nINITIAL_CONDITION_FILE restart.h5\n"))


# Which files of a seed a kind mutates.
KIND_FILES = {
    "cards-flow": ("flow", ["run.qelcards"]),
    "grid": (["flow", "sed1"], ["g.h5", "run.bid", "bay.bid"]),
    "cards-salt": ("salt", ["run.qelcards"]),
    "salt-series": ("salt", ["strings.h5"]),
    "cards-met": (["met", "met_h5", "met_station", "met_tsd", "met_grid"], ["@cards"]),
    "met-series": (["met", "met_h5", "met_station", "met_tsd", "met_grid"],
                   ["s.xys", "d.xys", "p.xys", "w.h5", "STAh2019.txt", "buoy.tsd", "field.txt"]),
    "cards-sed1": ("sed1", ["bay.qelcards"]),
    "cards-sedmulti": ("sedmulti", ["bay.qelcards"]),
    "sed-series": (["sed1", "sedmulti"], ["s.h5"]),
    "cards-struct": (["struct", "struct_lines"], ["channel.qelcards", "structures.h5"]),
    "cards-wave": (["wave", "wave_data"], ["@cards"]),
    "wave-inputs": (["wave", "wave_data"], ["case.sim", "options.std", "depth.dat", "spectra.eng", "g.h5"]),
    "hotstart": ("hotstart", ["restart.h5"]),
    "nest": ("nest", ["run.qelcards", "parent.qelcards", "parent_sol.h5"]),
}

# ---------------------------------------------------------------------------
# Mutations

NUMBER = re.compile(r"^[-+]?(\d+\.?\d*|\.\d+)([eEdD][-+]?\d+)?$")


def card_words():
    """Every card word the sources name: inserted cards reach readers that the seeds do not."""
    src = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src")
    words = set()
    for root, _, files in os.walk(src):
        for f in files:
            if "card" in f and f.endswith(".cpp"):
                text = open(os.path.join(root, f), errors="replace").read()
                words.update(re.findall(r'"([A-Z][A-Z0-9]*(?:_[A-Z0-9]+)+)"', text))
    return sorted(words)


def random_value(rng):
    r = rng.random()
    if r < 0.6:
        return rng.choice(EDGE_NUMBERS)
    if r < 0.7:
        return ""
    if r < 0.8:
        return "A" * rng.choice([40, 300, 5000, 100000])
    if r < 0.9:
        return rng.choice(["ON", "OFF", "x", "/", ",", "!", "1,2", "'a b'", '"', "1e", "--1", ".", "0x10"])
    return str(rng.randint(-5, 100))


def mutate_text(text, rng, words):
    """One mutation of a text file; returns the new text and what was done."""
    lines = text.split("\n")
    tokens_at = [(i, k) for i, line in enumerate(lines) for k, _ in enumerate(line.split())]
    ops = ["number", "number", "number", "token", "delete_token", "dup_token", "empty_value", "huge",
           "swap_lines", "dup_line", "delete_line", "truncate", "garbage", "inflate", "insert_card"]
    op = rng.choice(ops)
    if op in ("number", "inflate"):
        nums = [(i, k) for (i, k) in tokens_at if NUMBER.match(lines[i].split()[k])]
        if not nums:
            op = "token"
        else:
            i, k = rng.choice(nums)
            toks = lines[i].split()
            if op == "number":
                toks[k] = rng.choice(EDGE_NUMBERS)
            else:
                try:
                    v = float(toks[k].replace("d", "e").replace("D", "e"))
                except ValueError:
                    v = 1
                toks[k] = str(int(abs(v) * rng.choice([10, 1000, 100000]) + rng.choice([1, 1000])))
            lines[i] = " ".join(toks)
            return "\n".join(lines), "%s line %d token %d -> %s" % (op, i + 1, k + 1, toks[k][:40])
    if op in ("token", "delete_token", "dup_token", "huge") and tokens_at:
        i, k = rng.choice(tokens_at)
        toks = lines[i].split()
        if op == "token":
            toks[k] = random_value(rng)
        elif op == "delete_token":
            del toks[k]
        elif op == "dup_token":
            toks.insert(k, toks[k])
        else:
            toks[k] = rng.choice(["A", "9", "-"]) * rng.choice([300, 5000, 100000])
        lines[i] = " ".join(toks)
        return "\n".join(lines), "%s line %d token %d" % (op, i + 1, k + 1)
    if op == "empty_value":
        cand = [i for i, l in enumerate(lines) if len(l.split()) > 1]
        if cand:
            i = rng.choice(cand)
            lines[i] = lines[i].split()[0]
            return "\n".join(lines), "empty value line %d" % (i + 1)
    if op == "swap_lines" and len(lines) > 2:
        a, b = rng.sample(range(len(lines)), 2)
        lines[a], lines[b] = lines[b], lines[a]
        return "\n".join(lines), "swap lines %d %d" % (a + 1, b + 1)
    if op == "dup_line" and lines:
        i = rng.randrange(len(lines))
        lines.insert(i, lines[i])
        return "\n".join(lines), "duplicate line %d" % (i + 1)
    if op == "delete_line" and lines:
        i = rng.randrange(len(lines))
        del lines[i]
        return "\n".join(lines), "delete line %d" % (i + 1)
    if op == "truncate":
        n = rng.randrange(len(text) + 1)
        return text[:n], "truncate at %d" % n
    if op == "garbage":
        n = rng.randrange(len(text) + 1)
        g = "".join(chr(rng.randrange(1, 256)) for _ in range(rng.choice([1, 8, 64, 512])))
        return text[:n] + g + text[n:], "garbage at %d" % n
    # insert a card the sources know, with a few values
    i = rng.randrange(len(lines) + 1)
    card = rng.choice(words)
    vals = " ".join(random_value(rng) if rng.random() < 0.5 else str(rng.choice([0, 1, 2, 3, 5, 10]))
                    for _ in range(rng.randint(0, 4)))
    lines.insert(i, (card + " " + vals).rstrip())
    return "\n".join(lines), "insert line %d: %s" % (i + 1, lines[i][:80])


def h5_targets(path, cache={}, lock=threading.Lock()):
    with lock:
        if path not in cache:
            out = h5("list", path)
            cache[path] = [l.split("\t") for l in out.splitlines() if l.count("\t") == 3]
        return cache[path]


def mutate_h5(path, seed_path, rng):
    """One mutation of an HDF5 file: a value of a dataset or attribute, or its bytes."""
    r = rng.random()
    if r < 0.12:
        data = bytearray(open(path, "rb").read())
        if rng.random() < 0.5:
            n = rng.randrange(len(data))
            open(path, "wb").write(data[:n])
            return "truncate at %d" % n
        for _ in range(rng.choice([1, 4, 32])):
            data[rng.randrange(len(data))] = rng.randrange(256)
        open(path, "wb").write(data)
        return "garbage bytes"
    targets = h5_targets(seed_path)
    for _ in range(10):
        kind, target, cls, n = rng.choice(targets)
        n = max(int(n), 1)
        index = rng.randrange(n)
        if cls == "int":
            value = rng.choice(EDGE_INTS + [str(n * 1000), str(n + 1)])
        elif cls == "float":
            value = rng.choice(EDGE_FLOATS)
        else:
            value = rng.choice(["", "X", "garbage\x01", "A" * 200, "Hours", "days"])
            index = 0
        try:
            h5("set", path, target, index, value)
        except RuntimeError:
            continue  # a value the helper cannot write (a variable-length string): another
        return "set %s[%d] = %s" % (target, index, value[:40])
    return "no value changed"


# ---------------------------------------------------------------------------
# Running and classifying


def run_env():
    env = dict(os.environ)
    env["OMP_NUM_THREADS"] = "2"
    env["OMP_WAIT_POLICY"] = "PASSIVE"
    # Leaks are not looked for: a fatal stop ends the process without freeing
    # what the model holds, by design. A malloc the sanitizer cannot serve
    # returns null as the C library's does (the HDF5 library asks for absurd
    # sizes on corrupt metadata and handles the null); a failed operator new
    # is still reported.
    env["ASAN_OPTIONS"] = "detect_leaks=0:abort_on_error=0:allocator_may_return_null=1"
    env["UBSAN_OPTIONS"] = "print_stacktrace=1"
    return env


SANITIZER = re.compile(r"(ERROR: AddressSanitizer|runtime error:|ERROR: LeakSanitizer|UndefinedBehaviorSanitizer)")


# The console lines of each seed's normal run: a run that stops with status 1
# has written a message when one of its last lines is none of these (the
# wave model's stops are messages without an "ERROR" line).
NORMAL_LINES = {}


def last_lines(out, n=4):
    lines = [l.strip() for l in out.splitlines() if l.strip() and "Press any key" not in l]
    return lines[-n:]


def classify(rc, out, diag, timed_out, normal=frozenset()):
    if timed_out:
        # A run still going through its time steps was asked for a long run
        # (a duration of 1e5 hours), and would end: not a hang.
        # One stuck inside a step (outer iterations without end) is a hang.
        steps = set(re.findall(r"^ntime=\s*(\d+)", out, re.M))
        recent = "\n".join(out.splitlines()[-300:])
        # So is one whose clock stands still from step to step.
        times = re.findall(r"^ntime=.*time=\s*(\S+)", out, re.M)[-2:]
        moving = len(times) == 2 and times[0] != times[1]
        return "long-run" if len(steps) >= 2 and moving and re.search(r"^ntime=", recent, re.M) else "timeout"
    if SANITIZER.search(out):
        return "sanitizer"
    if rc < 0:
        return "signal %d" % -rc
    if rc == 0:
        return "ok-exit0"
    if rc == 1:
        if re.search(r"^\s*ERROR", out, re.M) or re.search(r"^\s*ERROR", diag, re.M):
            return "ok-exit1"
        if any(l not in normal and not re.match(r"^[\d.eE+\- ]+$", l) for l in last_lines(out)):
            return "ok-exit1 (message without ERROR)"
        return "exit1-without-message"
    return "exit %d" % rc


def run_case(d, card_file, timeout, normal=frozenset()):
    try:
        p = subprocess.run([Tools.qel, card_file], cwd=d, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, env=run_env(), timeout=timeout)
        rc, out, timed_out = p.returncode, p.stdout.decode(errors="replace"), False
    except subprocess.TimeoutExpired as e:
        rc, out, timed_out = None, (e.stdout or b"").decode(errors="replace"), True
    diag = ""
    dp = os.path.join(d, "QEL_DIAG.txt")
    if os.path.exists(dp):
        diag = open(dp, errors="replace").read()
    return classify(rc, out, diag, timed_out, normal), out


def signature(result, out):
    """What identifies a finding while it is reduced: its class and first frame of the model."""
    m = re.search(r"#\d+ 0x[0-9a-f]+ in (\S+)", out)
    return result + (" " + m.group(1) if m else "")


def minimise(case_dir, card_file, sig, timeout, normal):
    """Drops card-file lines one at a time while the finding stays the same."""
    path = os.path.join(case_dir, card_file)
    lines = open(path, errors="surrogateescape").read().split("\n")
    i = 0
    while i < len(lines):
        trial = lines[:i] + lines[i + 1:]
        with open(path, "w", errors="surrogateescape") as f:
            f.write("\n".join(trial))
        for extra in os.listdir(case_dir):
            if extra.startswith("QEL_DIAG") or extra.endswith("_sol.h5") or extra.endswith("_stat.h5"):
                os.remove(os.path.join(case_dir, extra))
        result, out = run_case(case_dir, card_file, timeout, normal)
        if signature(result, out) == sig:
            lines = trial
        else:
            i += 1
    with open(path, "w", errors="surrogateescape") as f:
        f.write("\n".join(lines))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default="build-asan", help="build directory holding qel and qel_fuzz_h5")
    ap.add_argument("--out", default="/tmp/qel_sweep", help="work and findings directory (emptied)")
    ap.add_argument("--cases", type=int, default=2000, help="number of cases, spread over the kinds")
    ap.add_argument("--kinds", default=",".join(KIND_FILES), help="comma-separated kinds")
    ap.add_argument("--seed", type=int, default=1, help="random seed (a run is repeatable)")
    ap.add_argument("--jobs", type=int, default=2, help="cases run at once (each on 2 threads)")
    ap.add_argument("--timeout", type=float, default=20.0, help="seconds before a run counts as a hang")
    ap.add_argument("--no-minimise", action="store_true", help="keep findings as found")
    args = ap.parse_args()

    Tools.qel = os.path.abspath(os.path.join(args.build, "qel"))
    Tools.h5 = os.path.abspath(os.path.join(args.build, "qel_fuzz_h5"))
    for tool in (Tools.qel, Tools.h5):
        if not os.access(tool, os.X_OK):
            sys.exit("missing %s: build the targets qel and qel_fuzz_h5 first" % tool)
    shutil.rmtree(args.out, ignore_errors=True)
    seeds_dir = os.path.join(args.out, "seeds")
    cases_dir = os.path.join(args.out, "cases")
    find_dir = os.path.join(args.out, "findings")
    for d in (seeds_dir, cases_dir, find_dir):
        os.makedirs(d)

    kinds = [k for k in args.kinds.split(",") if k]
    needed = set()
    for k in kinds:
        s = KIND_FILES[k][0]
        needed.update(s if isinstance(s, list) else [s])
    for name in sorted(needed):
        d = os.path.join(seeds_dir, name)
        os.makedirs(d)
        SEEDS[name][0](d)
        inputs = set(os.listdir(d))
        result, out = run_case(d, SEEDS[name][1], 300)
        print("seed %-12s %s" % (name, result), flush=True)
        NORMAL_LINES[name] = frozenset(l.strip() for l in out.splitlines() if l.strip())
        if result != "ok-exit0":
            print(out[-3000:])
            sys.exit("seed %s does not run" % name)
        for extra in set(os.listdir(d)) - inputs:
            p = os.path.join(d, extra)
            shutil.rmtree(p) if os.path.isdir(p) else os.remove(p)

    words = card_words()
    rng = random.Random(args.seed)
    plan = []
    for n in range(args.cases):
        kind = kinds[n % len(kinds)]
        seeds, files = KIND_FILES[kind]
        seed_name = rng.choice(seeds) if isinstance(seeds, list) else seeds
        seed_dir = os.path.join(seeds_dir, seed_name)
        card_file = SEEDS[seed_name][1]
        present = [f if f != "@cards" else card_file for f in files]
        present = [f for f in present if os.path.exists(os.path.join(seed_dir, f))]
        plan.append((n, kind, seed_name, rng.choice(present), rng.randrange(1 << 30)))

    counts = collections.defaultdict(collections.Counter)
    findings = []
    messages = collections.Counter()  # the stops' messages, for a look at what they name
    lock = threading.Lock()
    start = time.time()

    def one(item):
        try:
            one_case(item)
        except Exception as e:  # a fault of the sweep itself, not of qel
            with lock:
                counts[item[1]]["sweep-error"] += 1
            print("SWEEP ERROR %05d: %s" % (item[0], e), flush=True)

    def one_case(item):
        n, kind, seed_name, target, case_seed = item
        crng = random.Random(case_seed)
        seed_dir = os.path.join(seeds_dir, seed_name)
        card_file = SEEDS[seed_name][1]
        d = os.path.join(cases_dir, "%05d" % n)
        shutil.copytree(seed_dir, d)
        path = os.path.join(d, target)
        done = []
        for _ in range(crng.choice([1, 1, 2, 3])):
            if target.endswith(".h5"):
                done.append(mutate_h5(path, os.path.join(seed_dir, target), crng))
            else:
                text = open(path, errors="surrogateescape").read()
                text, what = mutate_text(text, crng, words)
                with open(path, "w", errors="surrogateescape") as f:
                    f.write(text)
                done.append(what)
        t0 = time.time()
        result, out = run_case(d, card_file, args.timeout, NORMAL_LINES[seed_name])
        elapsed = time.time() - t0
        with lock:
            if result.startswith("ok-exit1 "):
                counts[kind][result] += 1
                with open(os.path.join(args.out, "exit1-without-error.txt"), "a") as f:
                    f.write("%05d %s %s [%s]: %s\n" % (n, kind, target, "; ".join(done), " | ".join(last_lines(out))))
                result = "ok-exit1"
            counts[kind][result] += 1
            counts[kind]["cases"] += 1
            if result == "ok-exit1":
                m = re.search(r"^\s*ERROR.*(\n.*){0,2}", out, re.M)
                if m:
                    messages[re.sub(r"\s+", " ", m.group(0)).strip()[:200]] += 1
            if result not in ("ok-exit0", "ok-exit1", "long-run"):
                findings.append((n, kind, seed_name, target, done, result, out))
        if result not in ("ok-exit0", "ok-exit1", "long-run"):
            keep = os.path.join(find_dir, "%05d_%s_%s" % (n, kind, re.sub(r"\W", "_", result)))
            shutil.copytree(d, keep)
            with open(os.path.join(keep, "FINDING.txt"), "w") as f:
                f.write("kind: %s\nseed: %s\nfile: %s\nmutations:\n  %s\nresult: %s\nseconds: %.1f\n\n%s" %
                        (kind, seed_name, target, "\n  ".join(done), result, elapsed, out[-20000:]))
            if not args.no_minimise and not target.endswith(".h5") and target == card_file \
                    and result != "timeout":
                minimise(keep, card_file, signature(result, out), args.timeout, NORMAL_LINES[seed_name])
            print("FINDING %05d %s %s: %s [%s]" % (n, kind, target, result, "; ".join(done)), flush=True)
        shutil.rmtree(d, ignore_errors=True)
        if n % 100 == 0:
            print("%5d cases, %.0f s" % (n, time.time() - start), flush=True)

    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        list(pool.map(one, plan))

    columns = ["cases", "ok-exit0", "ok-exit1", "long-run"]
    print("\n%-16s %6s %9s %9s %9s %9s" % ("kind", "cases", "ok-exit0", "ok-exit1", "long-run", "findings"))
    total = collections.Counter()
    for kind in kinds:
        c = counts[kind]
        bad = c["cases"] - c["ok-exit0"] - c["ok-exit1"] - c["long-run"]
        print("%-16s %6d %9d %9d %9d %9d" % (kind, c["cases"], c["ok-exit0"], c["ok-exit1"], c["long-run"], bad))
        total.update(c)
    bad = total["cases"] - total["ok-exit0"] - total["ok-exit1"] - total["long-run"]
    print("%-16s %6d %9d %9d %9d %9d" % ("all", total["cases"], total["ok-exit0"], total["ok-exit1"],
                                         total["long-run"], bad))
    other = sorted(k for k in total if k not in columns)
    for k in other:
        print("  %s: %d" % (k, total[k]))
    with open(os.path.join(args.out, "counts.json"), "w") as f:
        json.dump({k: dict(v) for k, v in counts.items()}, f, indent=1, sort_keys=True)
    with open(os.path.join(args.out, "messages.txt"), "w") as f:
        for text, count in sorted(messages.items()):
            f.write("%5d  %s\n" % (count, text))
    print("%.0f s; findings in %s" % (time.time() - start, find_dir))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
