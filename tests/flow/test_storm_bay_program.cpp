// A storm over a bay through the qel program: a tide at its mouth, a river
// at its head and a veering wind over flats that dry at low water, on a
// mesh of bands of quads and split squares and on one of triangles. At low
// water shallow cells over the flats' edges stand beside the channel at
// nearly its level; the runs end, keep their water and take no step at the
// smallest step on their water alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "flow/basin_program.h"
#include "support/run_helpers.h"
#include "support/run_program.h"
#include "support/storm_bay.h"

using qel::test::Bay;
using qel::test::bay_depth;
using qel::test::bay_mesh;
using qel::test::cell_strings_file;
using qel::test::Cut;
using qel::test::qel_program;
using qel::test::read_file;
using qel::test::RunDir;
using qel::test::TempDir;
namespace h5 = qel::test::h5;

namespace {

const char* const tide =
    "BOUNDARY_BEGIN\n  CELLSTRING run.bid 1\n  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL\n  WSE_END\n"
    "  TIDAL_CONSTITUENTS_BEGIN\n    CONSTITUENT M2 1.0 0.0\n    CONSTITUENT K1 0.250 120.0\n"
    "  TIDAL_CONSTITUENTS_END\nBOUNDARY_END\n";

// The cards of a run of `hours` (12.5 unless given) at steps of `dt` s,
// beside its grid.
std::string clock_cards(const char* scheme, int dt, int latitude = 40, const std::string& hours = "12.5") {
  return "MANNINGS_N_CONSTANT 0.025\nAVERAGE_LATITUDE " + std::to_string(latitude) +
         "\nWATER_BALANCE ON\nTEMPORAL_SCHEME " + std::string(scheme) + "\nHYDRO_TIMESTEP " + std::to_string(dt) +
         " sec\nDURATION_RUN " + hours + " hrs\nDURATION_RAMP 1 hrs\nTIME_LIST_1 1 0 " + hours +
         " 0.5\nWSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\n";
}

// The same on the mesh mesh.2dm.
std::string common_cards(const char* scheme, int dt, int latitude = 40, const std::string& hours = "12.5") {
  return "QEL_VERSION 1.0\nSTARTING_DATE_TIME 2011-07-21 00:00:00\nGRID_FILE mesh.2dm\n" +
         clock_cards(scheme, dt, latitude, hours);
}

// The storm: the mixed mesh, the tide, 15 m^3/s of river into the channel
// at the east, the wind and pressure field.
template <class Dir>
void write_storm(const Dir& dir, const char* scheme, int dt, const std::string& extra = {}) {
  const Bay b = bay_mesh(Cut::mixed);
  dir.write("mesh.2dm", b.mesh);
  dir.write("run.bid", cell_strings_file({b.west, b.east}));
  dir.write("field.txt", qel::test::bay_storm_field());
  dir.write("run.qelcards",
            common_cards(scheme, dt) + tide +
                "BOUNDARY_BEGIN\n  CELLSTRING run.bid 2\n  FLUX_BEGIN\n    FLUX_VALUE 15.0 m^3/s\n  FLUX_END\n"
                "BOUNDARY_END\n" + qel::test::bay_storm_cards + extra + "END_PARAMETERS\n");
}

// The gale: the mesh of triangles, the tide, no river, two met stations
// whose winds rise to 25 and 32.5 m/s (times `gust`) and veer; the run's
// other cards `cards` (common_cards).
template <class Dir>
Bay write_gale(const Dir& dir, const std::string& cards, Cut cut = Cut::sw_ne, double gust = 1.0) {
  const Bay b = bay_mesh(cut);
  dir.write("mesh.2dm", b.mesh);
  dir.write("run.bid", cell_strings_file({b.west}));
  std::ostringstream s0, s1;
  s0 << "XYS 1 4\n0 " << 7.5 * gust << "\n2 " << 25 * gust << "\n6 " << 25 * gust << "\n100 " << 12.5 * gust << "\n";
  s1 << "XYS 3 3\n0 " << 12.5 * gust << "\n4 " << 32.5 * gust << "\n100 " << 25 * gust << "\n";
  dir.write("s0.xys", s0.str());
  dir.write("d0.xys", "XYS 2 4\n0 270\n2 250\n6 200\n100 180\n");
  dir.write("s1.xys", s1.str());
  dir.write("d1.xys", "XYS 4 3\n0 300\n4 280\n100 260\n");
  std::string stations;
  for (int k = 0; k < 2; ++k)
    stations += "MET_STATION_BEGIN\n  NAME " + std::string(k ? "east" : "west") + "\n  WIND_SPEED_CURVE s" +
                std::to_string(k) + ".xys\n  WIND_DIRECTION_CURVE d" + std::to_string(k) + ".xys\n  COORDINATES " +
                (k ? "2800" : "200") + " 300\nMET_STATION_END\n";
  dir.write("run.qelcards", cards + tide + stations + "END_PARAMETERS\n");
  return b;
}

template <class Dir>
qel::test::ProgramResult run(const Dir& dir) {
  return qel::test::run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
}

// The run ended, kept its water (to `water` percent) and took no step at
// the smallest step with its water unbalanced.
template <class Dir>
void expect_whole_run(const Dir& dir, const qel::test::ProgramResult& result, double water = 1e-5) {
  ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 3000 ? result.output.size() - 3000 : 0);
  const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
  EXPECT_EQ(diag.find("Step kept"), std::string::npos);
  const auto balance = qel::test::last_balance(diag);
  EXPECT_LT(std::fabs(balance.percent), water) << balance.percent;
}

}  // namespace

// At low water, 9 h in, a triangle a few centimetres deep over the edge of
// the south flats stood beside the channel at nearly its level: the face
// between them took the channel's depth while the channel stood higher, the
// shallow cell's when it stood lower, and the levels passed each other by
// millimetres from one outer iteration to the next. The pressure norm then
// stood still from the tenth iteration at a share of the step, and the step
// halved from 300 to 2.3 s and the run ended as divergent. One and four
// threads on the team alike.
TEST(StormBayProgram, StormOverAMixedMeshRunsThroughLowWaterOnOneAndFourThreads) {
  const qel::test::TeamOnEveryGrid team;
  TempDir root;
  std::vector<std::vector<float>> solutions[2];
  for (const int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    const RunDir dir(root, "threads" + std::to_string(threads));
    write_storm(dir, "TWO-LEVEL", 300, "NUM_THREADS " + std::to_string(threads) + "\n");
    const auto result = run(dir);
    expect_whole_run(dir, result);
    solutions[threads == 1 ? 0 : 1] = qel::test::solution_values(dir);
  }
  qel::test::expect_same_values(solutions[0], solutions[1]);
}

// The gale over triangles under both schemes ended alike, at 11.3 and 9.6 h.
// The storm over the mixed mesh runs at 600 s under either scheme too (its
// water within 2e-5 % under three levels: 1.53e-5 measured, the steps of
// 600 s over flats that dry under the storm's set-down).
struct Row {
  bool gale;
  const char* scheme;
  int dt;
  double water = 1e-5;  // percent
};

// A row's name, for the test's name and for its printed parameter (printed
// as raw bytes the parameter would carry pointers, and the test's name in
// CTest would change from run to run).
static std::string row_name(const Row& r) {
  return std::string(r.gale ? "Gale" : "Storm") + (r.scheme[1] == 'W' ? "TwoLevel" : "ThreeLevel") +
         std::to_string(r.dt);
}
static void PrintTo(const Row& r, std::ostream* out) { *out << row_name(r); }

class StormBayRows : public ::testing::TestWithParam<Row> {};

TEST_P(StormBayRows, RunThroughLowWater) {
  const Row& r = GetParam();
  TempDir dir;
  if (r.gale) {
    write_gale(dir, common_cards(r.scheme, r.dt));
  } else {
    write_storm(dir, r.scheme, r.dt);
  }
  expect_whole_run(dir, run(dir), r.water);
}

INSTANTIATE_TEST_SUITE_P(StormBayProgram, StormBayRows,
                         ::testing::Values(Row{true, "TWO-LEVEL", 300}, Row{true, "THREE-LEVEL", 600},
                                           Row{false, "THREE-LEVEL", 600, 2e-5}, Row{false, "TWO-LEVEL", 600}),
                         [](const ::testing::TestParamInfo<Row>& info) { return row_name(info.param); });

namespace {

// The bay's cells: beds (m above the datum) and areas (m^2), as the restart
// block orders them.
struct Cells {
  std::vector<double> bed, area;
};

// The water (m^3) and salt (ppt m^3) a restart block says the cells hold: a
// wet cell its level over its bed, a dry one the depth it keeps; under three
// levels with the share of both the time term conserves.
struct Held {
  double water = 0.0, salt = 0.0;
};
Held held_in(const std::string& hot_file, const Cells& c, bool three_level) {
  namespace h5 = qel::test::h5;
  const auto iwet = h5::values<int>(hot_file, "/Restart/Flow/iwet");
  const auto p = h5::values<float>(hot_file, "/Restart/Flow/p");
  const auto prem = h5::values<float>(hot_file, "/Restart/Flow/prem");
  const auto hdry = h5::values<float>(hot_file, "/Restart/Flow/hdry");
  Held held;
  for (size_t i = 0; i < c.bed.size(); ++i)
    held.water += c.area[i] * (iwet[i] == 1 ? (double(p[i]) + prem[i]) * 0.101936795f - c.bed[i] : double(hdry[i]));
  if (three_level) held.water += qel::test::three_level_share(c.area, c.bed, hot_file);
  held.salt = qel::test::restart_salt(hot_file, c.bed, c.area, three_level);
  return held;
}

const char* const lagoon_cards =
    "WIND_PRESSURE_SINGLE_FILE field.txt\nWIND_PRESSURE_GRID_PARAM 6 9 1300 -500 400 500\n"
    "WIND_PRESSURE_TIME_INCREMENT 1 hrs\nRAIN_VALUE 0.010 m/hr\nEVAPORATION_VALUE 0.003 m/hr\n"
    "CALC_SALINITY ON\nSALINITY_IC 30\n";

struct LagoonRow {
  bool mesh;  // triangles cut as `cut` says, else 30 x 8 Cartesian cells
  const char* scheme;
  int hours;
  int dt = 300;
  Cut cut = Cut::alternate;
  double datum = 0.0;  // the start's level (the Cartesian grid's beds follow it)
};

std::string lagoon_name(const LagoonRow& r) {
  std::string name = std::string(r.mesh ? (r.cut == Cut::sw_ne ? "TrianglesSwNe" : "Triangles") : "Cartesian") +
                     (r.scheme[1] == 'W' ? "TwoLevel" : "ThreeLevel");
  if (r.dt != 300) name += std::to_string(r.dt) + "s";
  if (r.datum != 0.0) name += "Datum" + std::to_string(static_cast<int>(-r.datum)) + "Below";
  return name;
}
void PrintTo(const LagoonRow& r, std::ostream* out) { *out << lagoon_name(r); }

}  // namespace

// The bay closed, 30 ppt at the start, under rain of 10 mm/h and evaporation
// of 3 mm/h and a storm of 30 m/s whose low crosses it, at 40 N: the steps
// that ended at their outer-iteration cap left up to some m^3 of water each
// unbalanced (the pressure correction's last solve a thousandth of its entry
// residual short, and the continuity rows summed in single precision): on
// the Cartesian grid 9.3e-4 % in a day (8.2e-5 under three levels), on the
// triangles 2.1e-5 % in 12 h. The water the restart block holds less what
// it held at the start is what the books say fell less what evaporated
// (the balance's own bar, 1e-7 of what came and went), and the salt stays
// what the bay held, to 1e-6 (the Cartesian grid's was 1.2e-6 off; the
// triangles' 2.5e-7, before and after, is carried by wet cells standing
// some centimetres below their beds). No wet cell stands more than the
// drying depth below its bed at any step: on the grids a wind along the
// flats pushed water out of cells held wet by a higher neighbour, five a
// day passing 50 mm below their beds (75 mm, 250 m^3 made, at 22.75 h).
// Two rows more: the Cartesian grid 100 m below the datum, where cells that
// dried in steps taken again with half the step lost the last digits of
// their levels (0.19 m^3 too little in a day), and triangles cut one way at
// 120 s for 12 h, where steps whose norms stagnated within their maxima at
// 16 and 18 iterations left their corrections open (0.22 m^3 too much).
class StormLagoon : public ::testing::TestWithParam<LagoonRow> {};

TEST_P(StormLagoon, KeepsItsWaterAndSalt) {
  const LagoonRow& r = GetParam();
  TempDir dir;
  // The storm field's veering wind at 30 m/s for 30 hours, and a low of 25
  // hPa crossing from x = -3 km with a cyclonic wind of 0.3 times that
  // speed about it.
  dir.write("field.txt", qel::test::bay_storm_field(30, 30.0, 2500.0, -3000.0, 0.3));
  const std::string hours = std::to_string(r.hours);
  const std::string cards = clock_cards(r.scheme, r.dt, 40, hours) + "HOT_START_TIME " + hours + "\n" + lagoon_cards;
  Cells cells;
  if (r.mesh) {
    const Bay b = bay_mesh(r.cut);
    dir.write("mesh.2dm", b.mesh);
    dir.write("run.qelcards", common_cards(r.scheme, r.dt, 40, hours) + "HOT_START_TIME " + hours + "\n" +
                                  lagoon_cards + "END_PARAMETERS\n");
    cells = {std::vector<double>(b.bed.begin(), b.bed.end()), b.area};
    expect_whole_run(dir, run(dir));
  } else {
    const double datum = r.datum;
    qel::test::Basin b{30, 8, 100.0f, 100.0f, [datum](int i, int j) {
                         return static_cast<float>(bay_depth(100.0 * i - 50.0, 100.0 * j - 50.0) - datum);
                       }};
    if (datum != 0.0) b.level = [datum](int, int) { return datum; };
    for (int j = 1; j <= b.nj; ++j)
      for (int i = 1; i <= b.ni; ++i) cells.bed.push_back(-double(b.depth(i, j)));
    cells.area.assign(cells.bed.size(), b.area());
    expect_whole_run(dir, qel::test::run_basin(dir, b, cards));
  }
  // The start's level as the model holds it (its pressure 9.81 times the
  // level, in single precision): 100 m below the datum some 2e-6 m off.
  const double level = double(9.81f * static_cast<float>(r.datum)) * 0.101936795f;
  double start = 0.0;
  for (size_t i = 0; i < cells.bed.size(); ++i) start += cells.area[i] * std::max(0.0, level - cells.bed[i]);
  const std::string hot = dir.file("Hot_Start.h5");
  const Held end = held_in(hot, cells, r.scheme[1] == 'H');
  namespace h5 = qel::test::h5;
  const auto clock = [&](const char* name) {
    return double(h5::values<float>(hot, std::string("/Restart/Clock/") + name).at(0));
  };
  const double fell = clock("wb_precip") + clock("wb_precip_rem"), rose = -(clock("wb_evap") + clock("wb_evap_rem"));
  EXPECT_NEAR(end.water - start, fell - rose, 1e-7 * (fell + rose));
  EXPECT_NEAR(end.salt, 30.0 * start, 1e-6 * 30.0 * start);
  EXPECT_EQ(read_file(dir.file("QEL_DIAG.txt")).find("below its bed"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(StormBayProgram, StormLagoon,
                         ::testing::Values(LagoonRow{false, "TWO-LEVEL", 24}, LagoonRow{false, "THREE-LEVEL", 24},
                                           LagoonRow{true, "TWO-LEVEL", 12},
                                           LagoonRow{false, "TWO-LEVEL", 24, 300, Cut::alternate, -100.0},
                                           LagoonRow{true, "TWO-LEVEL", 12, 120, Cut::sw_ne}),
                         [](const ::testing::TestParamInfo<LagoonRow>& info) { return lagoon_name(info.param); });

// The stronger gale over triangles cut alternately, at the equator, two
// levels at 600 s: a cell on the south flats beside the channel (bed +0.47
// m), kept wet by its higher neighbour's water, was emptied by the wind
// through the face down to the next cell as if it held the film its depth
// is floored at, and fell 1.5 m an hour, 5 m below its bed at 10 h; the
// water balance lent its hole to the bay, and at 11.6 h the run ended as
// divergent. To 8 h: the restart block holds no wet cell more than the
// drying depth below its bed, none was warned of, the water is kept.
TEST(StormBayProgram, NoWetCellSinksBelowItsBedUnderTheStrongerGale) {
  TempDir dir;
  write_gale(dir, common_cards("TWO-LEVEL", 600, 0, "8") + "HOT_START_TIME 8 hrs\n", Cut::alternate, 1.28);
  const auto result = run(dir);
  expect_whole_run(dir, result);
  EXPECT_EQ(read_file(dir.file("QEL_DIAG.txt")).find("below its bed"), std::string::npos);
  const std::string hot = dir.file("Hot_Start.h5");
  const auto iwet = h5::values<int>(hot, "/Restart/Flow/iwet");
  const auto p = h5::values<float>(hot, "/Restart/Flow/p");
  const auto prem = h5::values<float>(hot, "/Restart/Flow/prem");
  const Bay b = bay_mesh(Cut::alternate);
  int sunk = 0;
  for (size_t c = 0; c < b.bed.size(); ++c) {
    const double level = (double(p[c]) + prem[c]) * qel::test::level_per_pressure;
    if (iwet[c] == 1 && level < b.bed[c] - 0.05 - 1e-4) {
      ++sunk;
      ADD_FAILURE() << "cell " << c + 1 << " level " << level << " bed " << b.bed[c];
    }
  }
  EXPECT_EQ(sunk, 0);
}
