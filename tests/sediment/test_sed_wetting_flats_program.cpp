// Sediment of three classes and salt behind a barrier island whose flats dry
// and wet under the tide and rain, on a telescoping grid with a refinement
// joint, through the qel program: the sediment books close, and every
// cell's salinity (held salt over held water included) stays within what
// the sea and the start bring.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "boundary/bnd_file_fixture.h"
#include "flow/basin_program.h"
#include "support/veering_storm.h"
#include "sediment/sediment_balance_text.h"

using namespace qel::test;

namespace {

constexpr int island_cells = 126;

// 6 x 3 cells of 200 m (x 0 to 1.2 km) joined 1:2 to 18 x 6 cells of 100 m
// (to 3 km): centres and sizes, the coarse cells first, row by row.
using Cell = qel::test::TelCell;

std::vector<Cell> island_layout() {
  std::vector<Cell> cells;
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 6; ++i) cells.push_back({200.0 * i - 100.0, 200.0 * j - 100.0, 200.0});
  for (int j = 1; j <= 6; ++j)
    for (int i = 1; i <= 18; ++i) cells.push_back({1150.0 + 100.0 * i, 100.0 * j - 50.0, 100.0});
  return cells;
}

// Depth positive down, or -999 (inactive): 5 m at the sea to 3.5 m at 1.4 km;
// the barrier from 1.4 to 1.6 km, but for an inlet 4 m deep at 200 < y <
// 400 m; behind it 2 m deep at 1.6 km to 0.5 m above the datum at 3 km.
double island_depth(double x, double y) {
  if (x > 1400.0 && x < 1600.0) return y > 200.0 && y < 400.0 ? 4.0 : -999.0;
  if (x < 1400.0) return 5.0 - 1.5 * x / 1400.0;
  return 2.0 - 2.5 * (x - 1600.0) / 1400.0;
}

// The telescoping file.
std::string island_grid() {
  return qel::test::tel_grid_of_cells("Barrier island", island_layout(),
                                      [](const Cell& c) { return island_depth(c.x, c.y); });
}

// The island under a tide at the west (M2 1.2 m, K1 0.3 m at 120 degrees,
// 30 ppt), salinity 22 at the start, rain 10 mm/h, a wind-and-pressure
// field (9 x 5 nodes, hourly: a wind from the west veering 30 degrees an
// hour to 25 m/s, a low of 15 hPa passing east), latitude 35; van Rijn's
// load of three classes (0.08, 0.15 and 0.4 mm; 0.3, 0.4 and 0.3 of the
// bed) in five layers of 0.5 m, the net formulation, a morphological factor
// of 10; two levels at 120 s (then `cards`), 12.5 h, the restart block at
// the end.
template <class Dir>
ProgramResult run_island(const Dir& dir, const std::string& cards) {
  dir.write("run.tel", island_grid());
  const std::vector<Cell> cells = island_layout();
  std::vector<int> west;
  for (size_t k = 0; k < cells.size(); ++k)
    if (cells[k].x - cells[k].size / 2 < 1e-6) west.push_back(static_cast<int>(k) + 1);
  write_xmdf_groups(dir.file("strings.h5"),
                    {{"West", west, {}, {{"Sal_Times", {0.0f, 60.0f}}, {"Salinity", {30.0f, 30.0f}}}}});
  dir.write("field.txt", veering_storm_field());
  dir.write("run.qelcards",
            "QEL_VERSION 1.0\nSTARTING_DATE_TIME 2011-07-21 00:00:00\nTELESCOPING run.tel\n"
            "MANNINGS_N_CONSTANT 0.025\nAVERAGE_LATITUDE 35\nWATER_BALANCE ON\nTEMPORAL_SCHEME TWO-LEVEL\n"
            "HYDRO_TIMESTEP 120 sec\nDURATION_RUN 12.5 hrs\nDURATION_RAMP 1 hrs\nHOT_START_TIME 12.5\n"
            "BOUNDARY_BEGIN\n  CELLSTRING strings.h5 West\n  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL\n  WSE_END\n"
            "  TIDAL_CONSTITUENTS_BEGIN\n    CONSTITUENT M2 1.2 0.0\n    CONSTITUENT K1 0.3 120.0\n"
            "  TIDAL_CONSTITUENTS_END\nBOUNDARY_END\n"
            "RAIN_VALUE 0.010 m/hr\nCALC_SALINITY ON\nSALINITY_IC 22\n" +
                std::string(veering_storm_cards) +
            "CALC_SEDIMENT_TRANSPORT ON\nTRANSPORT_FORMULA VAN_RIJN\nSED_TRAN_FORMULATION NET\n"
            "SEDIMENT_GRAIN_SIZE 0.15 mm\nMULTIPLE_GRAIN_SIZES 3 0.08 0.15 0.4\n"
            "SEDIMENT_SIZE_CLASS_FRACTIONS 3 0.3 0.4 0.3\nBED_LAYERS_MAX_NUMBER 5\n"
            "BED_LAYERS_THICKNESS_CONSTANT 0.5\nMORPH_ACCEL_FACTOR 10\nGLOBAL_SEDIMENT_BALANCE ON\n" +
                cards + "END_PARAMETERS\n");
  return run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
}

double last_figure(const std::string& diag, const std::string& label) {
  const auto rows = labelled_lines(diag, label);
  return rows.empty() || rows.back().empty() ? 1e30 : rows.back().back();
}

}  // namespace

// The cells of the flats that wet in a step start from the few centimetres
// their held water had, which the load their faces bring outweighs many
// times over; their rows' residual at the class tolerance was a load no
// book held: the run's books closed to 2.5e-3 % of what moved under two
// levels, nearly all of it in a few steps near 11.6 and 12 h where cells of
// the flats wetted. Their beds now take what their loads took, as beneath a
// deficit, and the books close within 1e-4 % under either scheme. The same
// run holds its salt within the sea's 30 ppt and the start's 22 in every
// cell, held salt over held water included, where cells that rain and the
// tide refilled held down to -50 ppt.
TEST(SedWettingFlatsProgram, BarrierIslandBooksCloseAndSaltStaysWithinItsInputs) {
  for (const char* scheme : {"TWO-LEVEL", "THREE-LEVEL"}) {
    SCOPED_TRACE(scheme);
    TempDir dir;
    const auto result = run_island(dir, std::string("TEMPORAL_SCHEME ") + scheme + "\n");
    ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
    const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
    EXPECT_LT(std::fabs(last_figure(diag, " Cumulative Sediment Percent Mass Error:")), 1e-4);
    EXPECT_LT(std::fabs(last_figure(diag, " Cumulative Water Percent Mass Error:")), 1e-5);
    const std::string hot = dir.file("Hot_Start.h5");
    const auto iwet = h5::values<int>(hot, "/Restart/Flow/iwet");
    const auto p = h5::values<float>(hot, "/Restart/Flow/p");
    const auto prem = h5::values<float>(hot, "/Restart/Flow/prem");
    const auto hdry = h5::values<float>(hot, "/Restart/Flow/hdry");
    const auto zb = h5::values<float>(hot, "/Restart/Sediment/zb");
    const auto sal = h5::values<float>(hot, "/Restart/Salinity/sal");
    const auto held = h5::values<float>(hot, "/Restart/Salinity/sal_held");
    const int active = h5::values<int>(hot, "/Restart/Grid/ncells").at(0);
    ASSERT_LT(active, island_cells);  // the barrier's cells are not active
    int counted = 0;
    for (size_t c = 0; c < static_cast<size_t>(active); ++c) {
      const double water = iwet[c] == 1 ? (double(p[c]) + prem[c]) * level_per_pressure - zb[c] : double(hdry[c]);
      if (std::fabs(water) < 1e-3) continue;  // a film's last digits (a millimetre)
      ++counted;
      const double salinity = ((iwet[c] == 1 ? water * sal[c] : 0.0) + held[c]) / water;
      EXPECT_GE(salinity, -1e-4) << "cell " << c + 1 << " holding " << water << " m";
      EXPECT_LE(salinity, 30.01) << "cell " << c + 1 << " holding " << water << " m";
    }
    EXPECT_GT(counted, 100);
  }
}
