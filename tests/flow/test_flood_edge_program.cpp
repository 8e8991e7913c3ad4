// Floods over dry land run by the qel program: where the wet edge stands.
// A dry cell that a wet neighbour's water reaches wets at the drying depth
// (0.0501 m over its bed); while every dry cell waited for half a drying
// depth more (0.0751 m), each wet edge over dry land stood 25 mm deeper and
// came later: Ritter's front at 120 s stood 10 to 20 m short, a polder
// behind a dike flooded 170 to 560 m less far, a river's plain held 10 to 15 %
// fewer flooded cells as the flood spread, a tide over a flat lagged its
// static shoreline by 10 to 80 m more, a long wave ran up a cell less high
// under two levels.
//
// The cases are a dam break onto a dry flat bed (Ritter), a sea rising over
// a dike into a polder, a river flood onto its plain, a tide over a plane
// flat (a Cartesian grid and a 2dm mesh of quads) and a long wave running up
// a beach, under both schemes, at the datum and 100 m below it. Each wet
// edge must stand within a cell of the figures the wetting at the drying
// depth gave before the gap (the references below, measured so; the dike's,
// measured on this build, within ten), whatever the datum.
//
// The land starts holding a sheet of water the drying depth deep: dry (it
// does not hold more than the drying depth), and holding that water. The
// build the references come from counted the film of the drying depth as
// the water of every dry cell; this one counts what its level gives it
// (none where the level lies below the bed), which holds the fronts back
// by the water the film made (Ritter's front at 120 s 375 m against 415 at
// 1 s; see docs/numerical-behaviour.md). With the sheet both count the same water, so the
// rows measure the wetting alone. The longer rows run at the datum only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "flow/basin_program.h"
#include "support/mesh_fixtures.h"

using namespace qel::test;

namespace {

constexpr double drying_depth = 0.05;  // m, the default

// The level a cell starts from: the sea's (the datum) or, on land above
// it, a sheet of the drying depth over the bed `z` (m above the datum).
double starting_level(double z, double datum) { return datum + std::max(0.0, z + drying_depth); }

// A file of cell strings (.bid), each a list of cell ids; its cards name
// string k as "CELLSTRING <name> k".
template <class Dir>
void write_strings(const Dir& dir, const std::string& name, const std::vector<std::vector<int>>& strings) {
  std::ostringstream s;
  s << strings.size() << "\n";
  for (const auto& ids : strings) {
    s << ids.size() << "\n";
    for (const int id : ids) s << id << "\n";
  }
  dir.write(name, s.str());
}

// The cells of column i of an ni x nj grid (or of a mesh of squares
// numbered alike), south to north.
std::vector<int> column(int i, int ni, int nj) {
  std::vector<int> ids;
  for (int j = 1; j <= nj; ++j) ids.push_back(i + ni * (j - 1));
  return ids;
}

std::string scheme_card(const char* scheme) { return std::string("TEMPORAL_SCHEME ") + scheme + "\n"; }

// The step, the run's hours, the forcing's ramp (hours) and an output of
// the levels every `every` hours.
std::string clock(const std::string& dt, double hours, double every, double ramp = 0.0) {
  std::ostringstream s;
  s.precision(10);
  s << "HYDRO_TIMESTEP " << dt << "\nDURATION_RUN " << hours << "\nDURATION_RAMP " << ramp << " hrs\nTIME_LIST_1 1 0 "
    << hours << " " << every << "\nWSE_OUT_TIMES_LIST 1\n";
  return s.str();
}

std::string number(double x) {
  std::ostringstream s;
  s.precision(10);
  s << x;
  return s.str();
}

// One row: the step, the scheme, and the reference figure.
struct Row {
  const char* dt;
  const char* scheme;
  double reference;
};

// The datums each row runs at.
constexpr double datums[] = {0.0, -100.0};

std::string trace(const Row& r, double datum) {
  return std::string(r.dt) + " s, " + r.scheme + ", datum " + number(datum);
}

const std::string frictionless = "BOTTOM_FRICTION_COEF_CONSTANT 0\nUSE_WALL_FRICTION OFF\n";

}  // namespace

// Ritter's dam break: 1 m of water on a flat bed let go onto the dry bed
// beyond the dam, frictionless, in a channel of 3 rows of cells of 5 m; the
// wet tip at 120 s, m from the dam (Ritter puts the front at 752 m, his
// depth of 0.05 m at 500 m). The channel reaches 400 m upstream of the dam,
// as far as the depression travels in 120 s (sqrt(g x 1 m) x 120 s = 376 m),
// and 500 m downstream: every row's tip stands where it stands in a channel
// of 600 cells with the dam in its middle, at a third of the cells.
TEST(FloodEdgeProgram, RitterFrontOverADryBed) {
  const Row rows[] = {{"0.5", "TWO-LEVEL", 400.0}, {"1", "TWO-LEVEL", 415.0},
                      {"0.5", "THREE-LEVEL", 370.0}, {"1", "THREE-LEVEL", 390.0}};
  const int upstream = 80, downstream = 100;
  for (const Row& r : rows)
    for (const double datum : datums) {
      SCOPED_TRACE(trace(r, datum));
      const Basin b{upstream + downstream, 3, 5.0f, 5.0f, [=](int, int) { return static_cast<float>(-datum); },
                    [=](int i, int) { return i <= upstream ? datum + 1.0 : starting_level(0.0, datum); }};
      TempDir dir;
      const auto result = run_basin(dir, b, frictionless + scheme_card(r.scheme) + clock(r.dt, 120.0 / 3600.0, 120.0 / 3600.0));
      ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
      const auto out = levels(dir);
      ASSERT_EQ(out.size(), 2u);
      int tip = 0;
      for (int i = 1; i <= b.ni; ++i)
        if (written_wet(out.back()[b.at(i, 2)])) tip = i;
      const double front = 5.0 * (tip - upstream);
      EXPECT_NEAR(front, r.reference, 5.0);
    }
}

namespace {

// The dike: 320 x 3 cells of 10 m; the sea 4 m deep to x = 900 m, rising to
// 1 m deep at 1 km, a face of 1:20 to a crest 1 m above the datum (1,040 to
// 1,060 m), a face of 1:25 down to a polder 0.2 m above it; bed m above the
// datum at x.
double dike_bed(double x) {
  if (x < 1000.0) return -4.0 + 3.0 * std::max(0.0, x - 900.0) / 100.0;
  if (x < 1040.0) return -1.0 + 2.0 * (x - 1000.0) / 40.0;
  if (x < 1060.0) return 1.0;
  if (x < 1080.0) return 1.0 - 0.8 * (x - 1060.0) / 20.0;
  return 0.2;
}

}  // namespace

// The sea rises over a dike into a dry polder: the sea starts at rest at the
// crest's level, 1 m above the datum, and the west column rises from it
// 0.5 m an hour, no ramp; Manning's n 0.02. How far the polder is flooded at
// 0.75 h, m beyond the dike's landward toe (x = 1,080 m), within ten cells of
// the reference: the flood crosses 1,100 to 1,600 m of polder in some
// 40 minutes, its front cells filling from the water behind them, and a cell
// kept moving while it fills (end_of_step.cpp) carries it on; two levels at
// 20 s halve their step 9 times (7 at 100 m below the datum). With the gap it
// fell 520 to 560 m short at 5 s and 120 to 190 m at 20 s. At 5 s the rows
// run at the datum only (540 steps).
TEST(FloodEdgeProgram, SeaOverADikeFloodsThePolder) {
  const Row rows[] = {{"5", "TWO-LEVEL", 1630.0}, {"5", "THREE-LEVEL", 1570.0},
                      {"20", "TWO-LEVEL", 1230.0}, {"20", "THREE-LEVEL", 1140.0}};
  const double crest = 1.0, hours = 0.75;
  for (const Row& r : rows)
    for (const double datum : datums) {
      if (std::string(r.dt) == "5" && datum != 0.0) continue;
      SCOPED_TRACE(trace(r, datum));
      const auto centre = [](int i) { return 10.0 * (i - 0.5); };
      // The sea's cells, to the crest's middle, hold it at the crest's level.
      const Basin b{320, 3, 10.0f, 10.0f, [=](int i, int) { return static_cast<float>(-dike_bed(centre(i)) - datum); },
                    [=](int i, int) {
                      const double z = dike_bed(centre(i));
                      return centre(i) < 1050.0 ? datum + std::max(crest, z + drying_depth) : starting_level(z, datum);
                    }};
      TempDir dir;
      write_strings(dir, "west.bid", {column(1, b.ni, b.nj)});
      dir.write("sea.xys", "XYS 1 3\n0 " + number(datum + crest) + "\n1 " + number(datum + crest + 0.5) + "\n100 " +
                               number(datum + crest + 0.5) + "\n");
      const auto result =
          run_basin(dir, b,
                    "MANNINGS_N_CONSTANT 0.02\n" + scheme_card(r.scheme) + clock(r.dt, hours, hours) +
                        "BOUNDARY_BEGIN\n  CELLSTRING west.bid 1\n  WSE_BEGIN\n    WSE_CURVE sea.xys\n  WSE_END\n"
                        "BOUNDARY_END\n");
      ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
      const auto out = levels(dir);
      ASSERT_EQ(out.size(), 2u);
      double flooded = 0.0;
      for (int i = 1; i <= b.ni; ++i)
        if (centre(i) > 1080.0 && written_wet(out.back()[b.at(i, 2)])) flooded = centre(i) + 5.0 - 1080.0;
      EXPECT_NEAR(flooded, r.reference, 100.0);
    }
}

namespace {

// The river: 60 x 21 cells of 50 m, a channel of the middle three rows 0.9
// m below the datum at the east end, between plains 0.1 m above it, all
// rising 1/5,000 upstream (west) and the plains 1/2,000 away from the
// channel; bed m above the datum of cell (i, j).
double river_bed(int i, int j) {
  const double up = (60 - (i - 0.5)) * 50.0 / 5000.0;
  const int off = std::abs(j - 11);
  return off <= 1 ? -0.9 + up : 0.1 + up + (off - 1) * 50.0 / 2000.0;
}

}  // namespace

// A river flood onto its plain: 20 m^3/s into the channel's west end to
// 2 h, rising to 300 m^3/s at 5 h; the east column held at the datum;
// Manning's n 0.03. How many plain cells are flooded at 2.75 h, as the
// flood spreads over the plain (the run stops there; the flood's peak
// comes at 5 h), within four cells of the reference.
TEST(FloodEdgeProgram, RiverFloodSpreadsOverItsPlain) {
  const Row rows[] = {{"60", "TWO-LEVEL", 468.0}, {"60", "THREE-LEVEL", 454.0},
                      {"300", "TWO-LEVEL", 350.0}, {"300", "THREE-LEVEL", 326.0}};
  for (const Row& r : rows)
    for (const double datum : datums) {
      SCOPED_TRACE(trace(r, datum));
      const Basin b{60, 21, 50.0f, 50.0f, [=](int i, int j) { return static_cast<float>(-river_bed(i, j) - datum); },
                    [=](int i, int j) { return starting_level(river_bed(i, j), datum); }};
      TempDir dir;
      write_strings(dir, "river.bid", {{1 + 60 * 9, 1 + 60 * 10, 1 + 60 * 11}, column(60, b.ni, b.nj)});
      dir.write("flow.xys", "XYS 1 4\n0 20\n2 20\n5 300\n10 20\n");
      dir.write("sea.xys", "XYS 2 2\n0 " + number(datum) + "\n100 " + number(datum) + "\n");
      const auto result =
          run_basin(dir, b,
                    "MANNINGS_N_CONSTANT 0.03\n" + scheme_card(r.scheme) + clock(r.dt, 2.75, 2.75) +
                        "BOUNDARY_BEGIN\n  CELLSTRING river.bid 1\n  FLUX_BEGIN\n    FLUX_CURVE flow.xys\n  FLUX_END\n"
                        "BOUNDARY_END\nBOUNDARY_BEGIN\n  CELLSTRING river.bid 2\n  WSE_BEGIN\n    WSE_CURVE sea.xys\n"
                        "  WSE_END\nBOUNDARY_END\n");
      ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
      const auto out = levels(dir);
      ASSERT_EQ(out.size(), 2u);
      int flooded = 0;
      for (int j = 1; j <= b.nj; ++j)
        for (int i = 1; i <= b.ni; ++i)
          if (river_bed(i, j) > 0.0 && written_wet(out.back()[b.at(i, j)])) ++flooded;
      EXPECT_NEAR(flooded, r.reference, 4.0);
    }
}

namespace {

// The tidal flat: 100 x 3 cells of 100 m, the bed from 5 m deep at the west
// side to 2 m above the datum at 10 km (a 2dm mesh of quads: its nodes at
// those depths); an M2 tide of 1 m on the west column after a ramp of 1 h,
// Manning's n 0.025, 25 h. The mean distance by which the wet edge of the
// middle row (on the mesh, the farthest wet node of the second row of
// nodes) trails the static shoreline of the level at the west end, over
// the outputs (every 0.05 h) of the second flood.
double flat_bed(double x) { return -5.0 + 7.0 * x / 10000.0; }

double flood_lag(bool mesh, const std::string& dt, const char* scheme, double datum) {
  TempDir dir(mesh ? "mesh" : "grid");
  const int ni = 100, nj = 3;
  write_strings(dir, "west.bid", {column(1, ni, nj)});
  const std::string cards = "MANNINGS_N_CONSTANT 0.025\n" + scheme_card(scheme) + clock(dt, 25.0, 0.05, 1.0) +
                            "BOUNDARY_BEGIN\n  CELLSTRING west.bid 1\n  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL\n"
                            "    WSE_OFFSET " + number(datum) +
                            "\n  WSE_END\n  TIDAL_CONSTITUENTS_BEGIN\n    CONSTITUENT M2 1.0 0\n"
                            "  TIDAL_CONSTITUENTS_END\nBOUNDARY_END\n";
  // The cells (or nodes) of the row whose edge is read: x of each, and the
  // value index of each in the level dataset.
  std::vector<double> x;
  std::vector<size_t> index;
  ProgramResult result;
  if (!mesh) {
    const Basin b{ni, nj, 100.0f, 100.0f, [=](int i, int) { return static_cast<float>(-flat_bed(100.0 * (i - 0.5)) - datum); },
                  [=](int i, int) { return starting_level(flat_bed(100.0 * (i - 0.5)), datum); }};
    result = run_basin(dir, b, cards);
    for (int i = 1; i <= ni; ++i) {
      x.push_back(100.0 * i);  // the cell's east side
      index.push_back(b.at(i, 2));
    }
  } else {
    dir.write("mesh.2dm", mesh_quad_text(ni, nj, 100.0, [=](double xn) { return -flat_bed(xn) - datum; }));
    const Basin nodes{ni + 1, nj + 1, 100.0f, 100.0f, [](int, int) { return 0.0f; },
                      [=](int i, int) { return starting_level(flat_bed(100.0 * (i - 1)), datum); }};
    dir.write("ic.dat", ascii_level(nodes));
    dir.write("run.qelcards", "GRID_FILE mesh.2dm\nSTARTING_DATE_TIME 2011-07-21 00:00:00\nINITIAL_CONDITION_FILE ic.dat\n" +
                                  cards + "END_PARAMETERS\n");
    result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
    for (int i = 1; i <= ni + 1; ++i) {
      x.push_back(100.0 * (i - 1));
      index.push_back(nodes.at(i, 2));
    }
  }
  EXPECT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
  if (result.exit_status != 0) return NAN;
  const auto out = levels(dir);
  const auto hours = output_hours(dir);
  if (out.size() < 3 || out.size() != hours.size()) return NAN;
  // The level at the west end, its rate of rise (centred, one-sided at the
  // ends), and the edge, at each output.
  const size_t n = out.size();
  std::vector<double> west(n), edge(n, 0.0);
  for (size_t k = 0; k < n; ++k) {
    west[k] = out[k][index[0]] - datum;
    for (size_t c = 0; c < x.size(); ++c)
      if (written_wet(out[k][index[c]])) edge[k] = x[c];
  }
  double sum = 0.0;
  int count = 0;
  for (size_t k = 0; k < n; ++k) {
    const size_t a = k == 0 ? 0 : k - 1, z = k + 1 == n ? k : k + 1;
    const double rise = (west[z] - west[a]) / (hours[z] - hours[a]);
    if (hours[k] < 12.42 || rise <= 0.0) continue;
    sum += (5.0 + west[k]) * 10000.0 / 7.0 - edge[k];
    ++count;
  }
  return count > 0 ? sum / count : NAN;
}

}  // namespace

// A tide over a plane flat: the flooding edge's lag behind the static
// shoreline, within 10 m of the reference (a tenth of a cell: the mean over
// some 120 outputs). At 60 s the references are taken at the datum only (a
// run of 1,500 steps).
TEST(FloodEdgeProgram, TideFloodsAFlat) {
  struct FlatRow {
    bool mesh;
    Row row;
  };
  const FlatRow rows[] = {{false, {"60", "TWO-LEVEL", 156.92}},  {false, {"60", "THREE-LEVEL", 166.24}},
                          {false, {"300", "TWO-LEVEL", 186.62}}, {false, {"300", "THREE-LEVEL", 208.99}},
                          {false, {"600", "TWO-LEVEL", 261.78}}, {false, {"600", "THREE-LEVEL", 330.21}},
                          {true, {"60", "TWO-LEVEL", 157.70}},   {true, {"60", "THREE-LEVEL", 167.03}},
                          {true, {"300", "TWO-LEVEL", 189.25}},  {true, {"300", "THREE-LEVEL", 216.88}},
                          {true, {"600", "TWO-LEVEL", 261.78}},  {true, {"600", "THREE-LEVEL", 330.21}}};
  for (const FlatRow& f : rows)
    for (const double datum : datums) {
      if (std::string(f.row.dt) == "60" && datum != 0.0) continue;
      SCOPED_TRACE(std::string(f.mesh ? "mesh, " : "grid, ") + trace(f.row, datum));
      EXPECT_NEAR(flood_lag(f.mesh, f.row.dt, f.row.scheme, datum), f.row.reference, 10.0);
    }
}

// A long wave runs up a plane beach: 232 x 3 cells of 25 m, the bed from
// 10 m deep at the west side rising 1/500 (1.6 m above the datum at the
// east), frictionless; the west column held at 0.5 m cos(2 pi t / 4,229 s)
// after a ramp of two periods, six periods at 30 s. The highest bed a wet
// cell of the middle row stands on after the ramp (the run-up R of the
// standing wave is 0.977 m; a cell's bed rises 0.05 m): the reference cell.
TEST(FloodEdgeProgram, LongWaveRunsUpABeach) {
  const Row rows[] = {{"30", "TWO-LEVEL", 0.975}, {"30", "THREE-LEVEL", 0.975}};
  const double period = 4229.0;
  for (const Row& r : rows)
    for (const double datum : datums) {
      SCOPED_TRACE(trace(r, datum));
      const auto bed = [](int i) { return -10.0 + 25.0 * (i - 0.5) / 500.0; };
      const Basin b{232, 3, 25.0f, 25.0f, [=](int i, int) { return static_cast<float>(-bed(i) - datum); },
                    [=](int i, int) { return starting_level(bed(i), datum); }};
      TempDir dir;
      write_strings(dir, "west.bid", {column(1, b.ni, b.nj)});
      const auto result = run_basin(dir, b,
                                    frictionless + scheme_card(r.scheme) +
                                        clock(r.dt, 6.0 * period / 3600.0, 60.0 / 3600.0, 2.0 * period / 3600.0) +
                                        "BOUNDARY_BEGIN\n  CELLSTRING west.bid 1\n  WSE_BEGIN\n"
                                        "    WSE_CONSTITUENTS HARMONIC\n    WSE_OFFSET " + number(datum) +
                                        "\n  WSE_END\n  HARMONIC_BEGIN\n    HARMONIC " + number(360.0 / (period / 3600.0)) +
                                        " 0.5 0.0\n  HARMONIC_END\nBOUNDARY_END\n");
      ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
      const auto out = levels(dir);
      const auto hours = output_hours(dir);
      ASSERT_EQ(out.size(), hours.size());
      double highest = -1e30;
      for (size_t k = 0; k < out.size(); ++k) {
        if (hours[k] * 3600.0 <= 2.0 * period) continue;
        for (int i = 1; i <= b.ni; ++i)
          if (written_wet(out[k][b.at(i, 2)])) highest = std::max(highest, bed(i));
      }
      EXPECT_NEAR(highest, r.reference, 0.01);
    }
}

namespace {

// A short dike: 100 x 3 cells of 10 m (or a 2dm mesh of those squares,
// each node at the bed of its x): the sea 4 m deep to x = 200 m, rising to
// 1 m deep at 300 m, a face of 1:20 to a crest 1 m above the datum (340 to
// 360 m), a face of 1:25 down to a polder 0.2 m above it, the level at the
// datum everywhere at the start; the west column held at 0.5 m to 0.1 h,
// then rising to 1.5 m at 0.5 h; Manning's n 0.02. The sea comes over the
// crest at 0.3 h, and the polder floods from 0.4 h on.
double short_dike_bed(double x) {
  if (x < 200.0) return -4.0;
  if (x < 300.0) return -4.0 + 3.0 * (x - 200.0) / 100.0;
  if (x < 340.0) return -1.0 + 2.0 * (x - 300.0) / 40.0;
  if (x < 360.0) return 1.0;
  if (x < 380.0) return 1.0 - 0.8 * (x - 360.0) / 20.0;
  return 0.2;
}
constexpr int dike_ni = 100, dike_nj = 3;
double dike_centre(int i) { return 10.0 * (i - 0.5); }

// Writes the dike's grid (or mesh), the sea's curve and the card file of a
// run with `cards` into `dir`: from the datum's level, or from the file
// "restart.h5" when `continued`.
template <class Dir>
void write_dike(const Dir& dir, bool mesh, double datum, const std::string& cards, bool continued) {
  write_strings(dir, "west.bid", {column(1, dike_ni, dike_nj)});
  dir.write("sea.xys", "XYS 1 4\n0 " + number(datum + 0.5) + "\n0.1 " + number(datum + 0.5) + "\n0.5 " +
                           number(datum + 1.5) + "\n100 " + number(datum + 1.5) + "\n");
  std::string all = "MANNINGS_N_CONSTANT 0.02\nDURATION_RAMP 0 hrs\nWATER_BALANCE ON\n"
                    "BOUNDARY_BEGIN\n  CELLSTRING west.bid 1\n  WSE_BEGIN\n    WSE_CURVE sea.xys\n  WSE_END\n"
                    "BOUNDARY_END\nSTARTING_DATE_TIME 2011-07-21 00:00:00\n" + cards;
  // The level at the datum, at the cells of the grid or the nodes of the mesh.
  const Basin level{mesh ? dike_ni + 1 : dike_ni, mesh ? dike_nj + 1 : dike_nj, 10.0f, 10.0f,
                    [](int, int) { return 0.0f; }, [=](int, int) { return datum; }};
  if (!continued) dir.write("ic.dat", ascii_level(level));
  all += continued ? "INITIAL_CONDITION_FILE restart.h5\n" : "INITIAL_CONDITION_FILE ic.dat\n";
  if (mesh) {
    dir.write("mesh.2dm", mesh_quad_text(dike_ni, dike_nj, 10.0, [=](double x) { return -short_dike_bed(x) - datum; }));
    all = "GRID_FILE mesh.2dm\n" + all;
  } else {
    write_grid_file(dir.file("run_grid.h5"),
                    uniform_grid(dike_ni, dike_nj, 10.0f, 10.0f, [=](int i, int) {
                      return static_cast<float>(-short_dike_bed(dike_centre(i)) - datum);
                    }));
    all = "BATHYMETRY_DATASET run_grid.h5 MyGrid/Datasets/Depth\nGRID_CELL_TYPES MyGrid/PROPERTIES/CellTypes\n" + all;
  }
  dir.write("run.qelcards", all + "END_PARAMETERS\n");
}

// The bed of the dike's cell (i, j) as the model holds it: a cell's bed on
// the grid, the mean of its nodes' beds on the mesh.
double dike_cell_bed(bool mesh, int i, double datum) {
  if (!mesh) return static_cast<double>(static_cast<float>(short_dike_bed(dike_centre(i)) + datum));
  return 0.5 * (short_dike_bed(10.0 * (i - 1)) + short_dike_bed(10.0 * i)) + datum;
}

// What the restart block of a hot start says the dike's cells hold, m each:
// a wet cell its level (p with its remainder) over its bed, a dry one its
// held depth, or nothing where `dry_holds_none`.
std::vector<double> dike_held(const std::string& hot, bool mesh, double datum, bool dry_holds_none) {
  const auto iwet = h5::values<int>(hot, "/Restart/Flow/iwet");
  const auto p = h5::values<float>(hot, "/Restart/Flow/p");
  const auto prem = h5::values<float>(hot, "/Restart/Flow/prem");
  const auto hdry = h5::values<float>(hot, "/Restart/Flow/hdry");
  std::vector<double> held;
  for (int j = 1; j <= dike_nj; ++j)
    for (int i = 1; i <= dike_ni; ++i) {
      const size_t c = static_cast<size_t>(i - 1 + dike_ni * (j - 1));
      held.push_back(iwet[c] == 1 ? (double(p[c]) + prem[c]) * level_per_pressure - dike_cell_bed(mesh, i, datum)
                                  : dry_holds_none ? 0.0 : double(hdry[c]));
    }
  return held;
}
double total(const std::vector<double>& held) {
  double v = 0.0;
  for (double d : held) v += 100.0 * d;
  return v;
}
// The polder's water per metre of dike, m^2 (its cells beyond x = 380 m).
double polder_water(const std::vector<double>& held) {
  double v = 0.0;
  for (int j = 1; j <= dike_nj; ++j)
    for (int i = 1; i <= dike_ni; ++i)
      if (dike_centre(i) > 380.0) v += 100.0 * held[static_cast<size_t>(i - 1 + dike_ni * (j - 1))];
  return v / (10.0 * dike_nj);
}
// The balance's running storage and boundary outflow a hot start keeps, m^3.
double kept(const std::string& hot, const std::string& name) {
  return double(h5::values<float>(hot, "/Restart/Clock/" + name).at(0)) +
         h5::values<float>(hot, "/Restart/Clock/" + name + "_rem").at(0);
}

// A hot start edited into what an older build wrote: no mark of held water
// in its flow block (nor the mark's name in the block's list of fields),
// and either no held depths at all or the film of the drying depth (0.05 m)
// held in every dry cell.
void as_an_older_build_wrote(const std::string& file, bool film) {
  h5::Handle f(H5Fopen(file.c_str(), H5F_ACC_RDWR, H5P_DEFAULT), H5Fclose);
  std::vector<std::string> gone = {"held_water"};
  if (film) {
    const auto iwet = h5::values<int>(file, "/Restart/Flow/iwet");
    h5::Handle d(H5Dopen2(f.get(), "/Restart/Flow/hdry", H5P_DEFAULT), H5Dclose);
    std::vector<float> hdry(iwet.size());
    ASSERT_GE(H5Dread(d.get(), H5T_NATIVE_FLOAT, H5S_ALL, H5S_ALL, H5P_DEFAULT, hdry.data()), 0);
    for (size_t c = 0; c < hdry.size(); ++c)
      if (iwet[c] == 0) hdry[c] = 0.05f;
    ASSERT_GE(H5Dwrite(d.get(), H5T_NATIVE_FLOAT, H5S_ALL, H5S_ALL, H5P_DEFAULT, hdry.data()), 0);
  } else {
    gone.push_back("hdry");
  }
  // The block's list of fields without the names gone.
  std::string list;
  {
    h5::Handle d(H5Dopen2(f.get(), "/Restart/Flow/field_list", H5P_DEFAULT), H5Dclose);
    h5::Handle t(H5Dget_type(d.get()), H5Tclose);
    list.assign(H5Tget_size(t.get()), '\0');
    ASSERT_GE(H5Dread(d.get(), t.get(), H5S_ALL, H5S_ALL, H5P_DEFAULT, list.data()), 0);
    list.resize(list.find('\0') == std::string::npos ? list.size() : list.find('\0'));
  }
  std::istringstream words(list);
  std::string kept_names;
  for (std::string w; words >> w;)
    if (std::find(gone.begin(), gone.end(), w) == gone.end()) kept_names += (kept_names.empty() ? "" : " ") + w;
  for (const std::string& name : gone)
    if (H5Lexists(f.get(), ("/Restart/Flow/" + name).c_str(), H5P_DEFAULT) > 0)
      ASSERT_GE(H5Ldelete(f.get(), ("/Restart/Flow/" + name).c_str(), H5P_DEFAULT), 0);
  ASSERT_GE(H5Ldelete(f.get(), "/Restart/Flow/field_list", H5P_DEFAULT), 0);
  h5::Handle type(H5Tcopy(H5T_C_S1), H5Tclose);
  H5Tset_size(type.get(), kept_names.size() + 1);
  const hsize_t one[1] = {1};
  h5::Handle space(H5Screate_simple(1, one, nullptr), H5Sclose);
  h5::Handle d(H5Dcreate2(f.get(), "/Restart/Flow/field_list", type.get(), space.get(), H5P_DEFAULT, H5P_DEFAULT,
                          H5P_DEFAULT),
               H5Dclose);
  ASSERT_GE(H5Dwrite(d.get(), type.get(), H5S_ALL, H5S_ALL, H5P_DEFAULT, kept_names.c_str()), 0);
}

}  // namespace

// A hot start written by an older build continued: its dry cells held the
// level the file carries over dry land, or the film of the drying depth, as
// water, which the balance did not show: the dike's polder, written at
// 0.45 h as it begins to flood and continued to 0.6 h (10 s), held 6.6 %
// more water than from this build's own file when the file had no held
// depths and 7.3 % more with the film, 714 and 795 m^3 that the balance's
// storage did not book. Now such a file's dry cells hold the water
// of their written level, none where it writes them dry, and the water
// starts from what the cells hold, wet ones their depth: its continuation
// (under two levels, whose time term holds no share beyond the levels)
// stores what its balance books, to 1e-6, and its polder holds the water of
// this build's continuation within 1 %, its balance error no larger. This
// build's file continues bit for bit, and one thread gives what four give
// on the team.
TEST(FloodEdgeProgram, HotStartOfAnOlderBuildHoldsNoWaterOnDryLand) {
  struct DikeRow {
    bool mesh;
    Row row;
    double datum;
  };
  const DikeRow rows[] = {{false, {"5", "TWO-LEVEL", 0.0}, 0.0},    {false, {"10", "TWO-LEVEL", 0.0}, 0.0},
                          {false, {"20", "TWO-LEVEL", 0.0}, 0.0},   {false, {"20", "TWO-LEVEL", 0.0}, -100.0},
                          {false, {"10", "THREE-LEVEL", 0.0}, 0.0}, {true, {"10", "TWO-LEVEL", 0.0}, 0.0}};
  for (const DikeRow& d : rows) {
    SCOPED_TRACE(std::string(d.mesh ? "mesh, " : "grid, ") + trace(d.row, d.datum));
    const bool first_row = &d == &rows[1];
    const std::string scheme = scheme_card(d.row.scheme) + "HYDRO_TIMESTEP " + d.row.dt + "\n";
    TempDir root;
    const RunDir writer(root, "writer");
    write_dike(writer, d.mesh, d.datum, scheme + "DURATION_RUN 0.45\nHOT_START_TIME 0.45\n", false);
    const auto written = run_program(qel_program(), {writer.file("run.qelcards")}, "", writer.dir());
    ASSERT_EQ(written.exit_status, 0) << written.output.substr(written.output.size() > 2000 ? written.output.size() - 2000 : 0);
    const std::string start = writer.file("Hot_Start.h5");
    EXPECT_TRUE(h5::exists(start, "/Restart/Flow/held_water"));  // this build's mark
    struct Continued {
      const char* name;
      int older;  // 0 this build's file, 1 without held depths, 2 with the film
      double polder = 0.0, percent = 0.0;
    };
    Continued runs[] = {{"this build's file", 0}, {"without held depths", 1}, {"with the film", 2}};
    for (Continued& c : runs) {
      SCOPED_TRACE(c.name);
      const RunDir dir(root, std::to_string(c.older));
      std::filesystem::copy_file(start, dir.file("restart.h5"));
      if (c.older > 0) as_an_older_build_wrote(dir.file("restart.h5"), c.older == 2);
      write_dike(dir, d.mesh, d.datum, scheme + "DURATION_RUN 0.6\nHOT_START_TIME 0.6\n", true);
      const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
      ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
      const std::string end = dir.file("Hot_Start.h5");
      const std::vector<double> at_end = dike_held(end, d.mesh, d.datum, false);
      const double from = total(dike_held(start, d.mesh, d.datum, c.older > 0)), to = total(at_end);
      if (std::string(d.row.scheme) == "TWO-LEVEL")
        EXPECT_NEAR(to - from, kept(end, "wb_storage") - kept(start, "wb_storage"), 1e-6 * to);
      c.polder = polder_water(at_end);
      c.percent = last_balance(read_file(dir.file("QEL_DIAG.txt"))).percent;
      if (c.older == 2 && first_row) {
        // The same continuation with its loops on four threads.
        const TeamOnEveryGrid team;
        const RunDir four(root, "four");
        std::filesystem::copy_file(dir.file("restart.h5"), four.file("restart.h5"));
        write_dike(four, d.mesh, d.datum, scheme + "DURATION_RUN 0.6\nHOT_START_TIME 0.6\nNUM_THREADS 4\n", true);
        const auto on_four = run_program(qel_program(), {four.file("run.qelcards")}, "", four.dir());
        ASSERT_EQ(on_four.exit_status, 0);
        EXPECT_EQ(h5::numeric_datasets(four.file("Hot_Start.h5")), h5::numeric_datasets(end));
      }
    }
    for (const Continued& c : runs) {
      EXPECT_NEAR(c.polder, runs[0].polder, 0.01 * runs[0].polder) << c.name;
      EXPECT_LE(std::fabs(c.percent), std::fabs(runs[0].percent) + 1e-6) << c.name;
    }
    if (first_row) {
      // This build's file continues as the whole run goes on.
      const RunDir whole(root, "whole");
      write_dike(whole, d.mesh, d.datum, scheme + "DURATION_RUN 0.6\nHOT_START_TIME 0.6\n", false);
      ASSERT_EQ(run_program(qel_program(), {whole.file("run.qelcards")}, "", whole.dir()).exit_status, 0);
      EXPECT_EQ(h5::numeric_datasets(whole.file("Hot_Start.h5")), h5::numeric_datasets(root.file("0/Hot_Start.h5")));
    }
  }
}
