// Salt under rain, evaporation and a wetting shore, through the qel program,
// counted from the restart block: a wet cell's salt is its depth (level with
// remainder over the bed) times its salinity, a dry cell's the salt its held
// water keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "boundary/mesh_kinds_fixture.h"
#include "flow/basin_program.h"
#include "sediment/inlet_case.h"

using namespace qel::test;

namespace {

struct SaltRun {
  std::vector<std::vector<float>> salinity, level;  // written, per output
  double water = 0.0, salt = 0.0;            // held at the end
  double share = 0.0;                        // of the salt, carried by the three-level time term
  std::vector<double> held_salinity;         // salt over water of each dry cell at the end
  std::vector<std::vector<float>> restart;   // the salinity restart fields and the levels
  bool team_reported = false;                // the diagnostic file names the team setting
};

// The salinity starts at 20 ppt, or at salinity(i, j) when given.
SaltRun run_salt(const Basin& b, const std::string& cards, double hours,
                 const std::function<float(int, int)>& salinity = nullptr) {
  TempDir dir;
  const std::string h = std::to_string(hours);
  std::string start = "SALINITY_IC 20\n";
  if (salinity) {
    std::vector<float> field;
    for (int j = 1; j <= b.nj; ++j)
      for (int i = 1; i <= b.ni; ++i) field.push_back(salinity(i, j));
    auto dataset = scalar_dataset("Grid/Datasets/Salinity", {0.0}, {field});
    dataset.units = "ppt";
    write_dataset(dir.file("sal.h5"), dataset);
    start = "SALINITY_IC_DATASET sal.h5 Grid/Datasets/Salinity\n";
  }
  const auto result = run_basin(dir, b,
                                cards + "CALC_SALINITY ON\n" + start + "DURATION_RUN " + h + "\nTIME_LIST_1 1 0 " +
                                    h + " " + std::to_string(hours / 4) +
                                    "\nWSE_OUT_TIMES_LIST 1\nSALT_OUT_TIMES_LIST 1\nHOT_START_TIME " + h + "\n");
  EXPECT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
  SaltRun run;
  if (result.exit_status != 0) return run;
  run.salinity = dataset_steps(dir, "Salinity");
  run.level = levels(dir);
  const std::string hot = dir.file("Hot_Start.h5");
  run.water = held_water(b, hot);
  for (const char* name : {"/Restart/Salinity/sal", "/Restart/Salinity/sal_rem", "/Restart/Salinity/sal_old",
                           "/Restart/Salinity/sal_held", "/Restart/Flow/p", "/Restart/Flow/hdry"})
    run.restart.push_back(h5::values<float>(hot, name));
  run.team_reported = read_file(dir.file("QEL_DIAG.txt")).find("QEL_TEAM_MIN_CELLS") != std::string::npos;
  run.salt = held_salt(b, hot, false);
  // Under three levels a wet cell also carries the share of its salt the
  // time term conserves (none after a step taken on two levels).
  if (cards.find("THREE-LEVEL") != std::string::npos) run.share = held_salt(b, hot, true) - run.salt;
  const HeldState s = held_state(b, hot);
  const auto held = h5::values<float>(hot, "/Restart/Salinity/sal_held");
  for (size_t c = 0; c < s.depth.size(); ++c)
    if (s.wet[c] != 1 && s.depth[c] > 0.0) run.held_salinity.push_back(held[c] / s.depth[c]);
  return run;
}

// The least and largest salinity written in the cells written wet (a
// level above the no-data value), over every output; `start` when none.
std::pair<float, float> wet_salinity_range(const std::vector<std::vector<float>>& salinity,
                                           const std::vector<std::vector<float>>& level, float start) {
  float lowest = start, highest = start;
  for (size_t t = 0; t < salinity.size(); ++t)
    for (size_t c = 0; c < salinity[t].size(); ++c)
      if (written_wet(level[t][c])) {
        lowest = std::min(lowest, salinity[t][c]);
        highest = std::max(highest, salinity[t][c]);
      }
  return {lowest, highest};
}

}  // namespace

// Rain is fresh and evaporation leaves the salt behind. A closed basin 5 m
// deep at 20 ppt under 0.01 m/h of rain for 12 h ends at 20 x 5 / 5.12 =
// 19.53125 ppt, under as much evaporation at 20 x 5 / 4.88 = 20.4918 ppt;
// both kept 20 ppt and made or lost 2.4 % of the salt, and the three-level
// scheme also stored the rain 1.5 times.
TEST(SalRainProgram, RainFreshensAndEvaporationConcentratesKeepingTheSalt) {
  const Basin b{10, 4, 500.0f, 500.0f, [](int, int) { return 5.0f; }, [](int, int) { return 0.0; }};
  struct Case {
    const char* card;
    double expected;
  };
  const Case cases[] = {{"RAIN_VALUE 0.01 m/hr\n", 20.0 * 5.0 / 5.12}, {"EVAPORATION_VALUE 0.01 m/hr\n", 20.0 * 5.0 / 4.88}};
  for (const char* scheme : {"TWO-LEVEL", "THREE-LEVEL"})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.card) + scheme);
      const SaltRun run = run_salt(b, std::string(c.card) + "HYDRO_TIMESTEP 60\nDURATION_RAMP 0\nTEMPORAL_SCHEME " +
                                          scheme + "\nMANNINGS_N_CONSTANT 0.025\n",
                                   12.0);
      ASSERT_FALSE(run.salinity.empty());
      // The nearest float, and the salt to round-off: the sweeps stopped at
      // an absolute residual left 6e-5 of each step's change of salinity,
      // of one sign here, 720 times (19.53128 and 20.49176 ppt, 2e-6 of
      // the salt).
      for (const float s : run.salinity.back()) ASSERT_NEAR(s, c.expected, 1e-6) << run.level.back()[0];
      const double start_salt = 20.0 * b.area() * b.cells() * 5.0;
      EXPECT_NEAR(run.salt, start_salt, 1e-8 * start_salt);
    }
}

// Under three levels a cell that dries holds its share of the water the time
// term conserves, h + tcoef3 (h - h_old); its salt was the plain old depth's,
// so a uniform 20 ppt on a wetting shore turned saltier in the cells that
// dried (20.75 to 21.30 ppt held on a tidal flat) and the basin made salt.
// Under both schemes the closed beach keeps 20 ppt, written and held, and
// its salt is 20 times its water. So does the storm basin, whose shore
// cells drain below their beds and dry holding that deficit: the salt they
// held was clipped at nothing, and as such a cell wetted its old water
// took salt from its neighbours without holding any, 32.80 ppt written at
// 1.5 h and 1.75e-3 of the salt made in 4 h under three levels. (Since a
// fall's face passes its depth in proportion between the two cells' water
// and draws water over the edge only from what the cell below holds, those
// cells no longer drain below their beds: no dry cell holds a deficit at
// 4 h; the lagoon of SalBoundProgram keeps the deficit's case.)
TEST(SalRainProgram, UniformSalinityStaysUniformOnAWettingShore) {
  const Basin b = beach();
  for (const char* scheme : {"TWO-LEVEL", "THREE-LEVEL"}) {
    SCOPED_TRACE(scheme);
    const SaltRun run = run_salt(
        b, std::string("HYDRO_TIMESTEP 30\nMANNINGS_N_CONSTANT 0.02\nTEMPORAL_SCHEME ") + scheme + "\n", 4.0);
    ASSERT_FALSE(run.salinity.empty());
    for (size_t t = 0; t < run.salinity.size(); ++t)
      for (size_t c = 0; c < run.salinity[t].size(); ++c)
        if (written_wet(run.level[t][c])) {
          ASSERT_NEAR(run.salinity[t][c], 20.0, 2e-6) << "output " << t;
        }
    ASSERT_FALSE(run.held_salinity.empty());
    // A held salt over a held depth, both stored in single precision: their
    // quotient is 20 ppt to a few units of its last place (1.9e-6 ppt); the
    // fault gave 20.75 to 21.30.
    for (const double s : run.held_salinity) EXPECT_NEAR(s, 20.0, 4e-6);
    EXPECT_NEAR(run.salt, 20.0 * run.water, 1e-6 * 20.0 * run.water);
  }
  struct Storm {
    const char* scheme;
    StormBasin basin;
    const char* dt;
    bool deficits;  // dry cells hold deficits at 4 h
  };
  for (const Storm& row : {Storm{"THREE-LEVEL", {}, "200", false}, Storm{"TWO-LEVEL", {-100.0, false}, "60", false},
                           Storm{"THREE-LEVEL", {-100.0, true}, "60", false}}) {
    const std::string scheme = row.scheme;
    SCOPED_TRACE("storm, " + scheme + ", " + row.basin.name() + ", dt " + row.dt);
    TempDir dir;
    const auto result = run_storm(dir, row.basin,
                                  "HYDRO_TIMESTEP " + std::string(row.dt) + "\nTEMPORAL_SCHEME " + scheme +
                                      "\nDURATION_RUN 4\nCALC_SALINITY ON\nSALINITY_IC 20\nTIME_LIST_1 1 0 4 0.5\n"
                                      "WSE_OUT_TIMES_LIST 1\nSALT_OUT_TIMES_LIST 1\nHOT_START_TIME 4\n");
    ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
    const auto salinity = dataset_steps(dir, "Salinity");
    const auto level = levels(dir);
    ASSERT_EQ(salinity.size(), 9u);
    const auto [lowest, highest] = wet_salinity_range(salinity, level, 20.0f);
    EXPECT_NEAR(lowest, 20.0, 2e-6);
    EXPECT_NEAR(highest, 20.0, 2e-6);
    // Each dry cell holds its water at 20 ppt, a deficit too (to the 1e-7 m
    // the held depth keeps of its three-level share in single precision);
    // the salt is 20 times the water, each with its three-level share.
    const Basin b = row.basin.basin();
    const std::string hot = dir.file("Hot_Start.h5");
    const HeldState s = held_state(b, hot);
    const auto held = h5::values<float>(hot, "/Restart/Salinity/sal_held");
    int deficits = 0;
    for (size_t c = 0; c < s.depth.size(); ++c) {
      if (s.wet[c] == 1) continue;
      EXPECT_NEAR(held[c], 20.0 * s.depth[c], 20.0 * 1e-7) << "cell " << c + 1 << " holding " << s.depth[c] << " m";
      if (s.depth[c] < 0.0) ++deficits;
    }
    if (row.deficits) {
      EXPECT_GT(deficits, 0) << "dry cells holding a deficit at 4 h";
    }
    const bool three_level = scheme == "THREE-LEVEL";
    const double water = held_water(b, hot) + (three_level ? three_level_share(b, hot) : 0.0);
    EXPECT_NEAR(held_salt(b, hot, three_level), 20.0 * water, 1e-6 * 20.0 * water);
  }
}

// A dry cell whose held water evaporates to nothing keeps its held salt, and
// when it wets that salt (not a salinity over no water) joins its water: the
// salt held over an empty cell was taken as a salinity of 0 and lost. A
// sloshing channel, 2 m deep, its six east columns 0.1 m deep and dry at the
// start under a level tilted from +0.3 to -0.3 m, holding the film at 20 ppt,
// which 0.5 m/h of evaporation takes (in 6 min) before the slosh wets them
// again. It lost 7e-4 of its salt under either scheme; with the held salt
// joining, 3e-6 under two levels (wet cells at their bed that evaporation
// drains lost theirs), now 8e-9. Under three levels 8e-5: the wetting front
// makes the step fall once to 5 s, and each two-level step at a change of
// step conserved the content of the water column, not the three-level
// content, so the share the time term carried (-331 and -217 ppt m^3 of
// salt, -12 and -8 m^3 of water, before the two such steps) was dropped by
// water and salt alike; such a step now starts from that content, and the
// salt is kept as under two levels.
TEST(SalRainProgram, SaltHeldOverAnEvaporatedCellJoinsItsWaterWhenItWets) {
  const Basin b{40, 2, 50.0f, 50.0f, [](int i, int) { return i <= 34 ? 2.0f : 0.1f; },
                [](int i, int) { return 0.3 * std::cos(pi * (i - 0.5) / 40.0); }};
  for (const char* scheme : {"TWO-LEVEL", "THREE-LEVEL"}) {
    SCOPED_TRACE(scheme);
    const SaltRun run = run_salt(b, std::string("HYDRO_TIMESTEP 10\nDURATION_RAMP 0\nMANNINGS_N_CONSTANT 0.025\n"
                                                "EVAPORATION_VALUE 0.5 m/hr\nTEMPORAL_SCHEME ") +
                                        scheme + "\n",
                                 0.25);
    ASSERT_FALSE(run.salinity.empty());
    const double start_salt = 20.0 * starting_water(b);
    EXPECT_NEAR(run.salt + run.share, start_salt, 2e-8 * start_salt) << "three-level share " << run.share;
  }
}

namespace {

// A closed basin whose salt the restart block is counted against: its levels
// are float-exact (the level the model reads), its salinity salinity(i, j).
struct ContentCase {
  std::string name;
  Basin basin;
  std::string cards;
  double hours;
  std::function<float(int, int)> salinity;
  double tolerance;  // of the salt
};

double start_salt(const ContentCase& c) {
  const Basin& b = c.basin;
  double salt = 0.0;
  for (int j = 1; j <= b.nj; ++j)
    for (int i = 1; i <= b.ni; ++i) {
      // A cell starting dry holds the water its level gives it, none where
      // the level lies below its bed, as starting_water counts.
      const float p = 9.81f * static_cast<float>(b.level(i, j));
      const double depth = static_cast<double>(p) * level_per_pressure + b.depth(i, j);
      salt += b.area() * std::max(depth, 0.0) * c.salinity(i, j);
    }
  return salt;
}

// The level datum + tilt(i, j), rounded as the model reads it.
std::function<double(int, int)> level_at(double datum, const std::function<double(int, int)>& tilt) {
  return [=](int i, int j) { return double(static_cast<float>(datum + tilt(i, j))); };
}

// The closed basins of the content tables, at datum 0 and 100 m down.
std::vector<ContentCase> content_cases() {
  std::vector<ContentCase> cases;
  for (const double datum : {0.0, -100.0}) {
    const std::string at = datum == 0.0 ? " at datum 0" : " 100 m down";
    const auto slope = [=](int i, int) { return static_cast<float>(1.0 + 0.1 * i - datum); };
    const auto slosh = [](int i, int) { return 0.5 * std::cos(pi * (i - 0.5) / 40.0); };
    cases.push_back({"sloshing gradient" + at, Basin{40, 2, 50.0f, 50.0f, slope, level_at(datum, slosh)},
                     "HYDRO_TIMESTEP 10\nDURATION_RAMP 0\nMANNINGS_N_CONSTANT 0.025\n", 0.5,
                     [](int i, int) { return 10.0f + 0.5f * static_cast<float>(i); }, 2e-8});
    cases.push_back({"sloshing gradient under rain" + at, cases.back().basin, cases.back().cards + "RAIN_VALUE 0.036 m/hr\n",
                     0.5, cases.back().salinity, 2e-8});
    // Its step halved and doubled back a dozen times (a residual target the
    // iterations reach only now and then).
    cases.push_back({"sloshing gradient, its step changing" + at, cases.front().basin,
                     cases.front().cards + "HYDRO_MAX_ITERATIONS 6\nPRESSURE_TARGET_RESIDUAL 0.0000005\n", 0.5,
                     cases.front().salinity, 2e-8});
    cases.push_back({"channel wetting a shore" + at,
                     Basin{40, 2, 50.0f, 50.0f, [=](int i, int) { return static_cast<float>((i <= 34 ? 2.0 : 0.1) - datum); },
                           level_at(datum, [](int i, int) { return 0.3 * std::cos(pi * (i - 0.5) / 40.0); })},
                     "HYDRO_TIMESTEP 10\nDURATION_RAMP 0\nMANNINGS_N_CONSTANT 0.025\n", 0.25, [](int, int) { return 20.0f; },
                     2e-8});
    const auto shallow = [=](int i, int j) { return static_cast<float>(0.15 + 0.1 * (i - 1) + 0.02 * j - datum); };
    for (const char* dt : {"60", "300"})
      cases.push_back({std::string("basin drained by evaporation, dt ") + dt + at,
                       Basin{12, 3, 100.0f, 100.0f, shallow, level_at(datum, [](int, int) { return 0.0; })},
                       std::string("HYDRO_TIMESTEP ") + dt +
                           "\nDURATION_RAMP 0\nMANNINGS_N_CONSTANT 0.025\nEVAPORATION_VALUE 0.5 m/hr\n",
                       1.5, [](int, int) { return 20.0f; }, 1e-6});
  }
  return cases;
}

}  // namespace

namespace {

// Salt let in at 20 ppt into water of 30 ppt: 10 x 3 cells of 100 m, 2 m
// deep, closed but for the west side, whose XMDF cell string (in
// strings.h5) takes 20 m^3/s for 1 h with a salinity series of 20 ppt; dt
// 300 s, the flux ramped in over 0.25 h. On a Cartesian grid and on the quad,
// triangle and mixed meshes of the boundary-kind tables. Each step's level
// and salinity of the west cells go to run_eta.txt and run_sal.txt.
struct InflowLayout {
  std::string name;
  std::vector<int> west;      // the cells or elements of the string
  std::vector<double> area;   // of every cell, in the order of the restart block
  double face_weight;         // length over the normal distance to the ghost centre, of the inflow faces
  std::function<void(const TempDir&, const std::string&)> write;
};

std::vector<InflowLayout> inflow_layouts() {
  std::vector<InflowLayout> all;
  all.push_back({"Cartesian grid", {1, 11, 21}, std::vector<double>(30, 1.0e4), 1.0,
                 [](const TempDir& dir, const std::string& cards) {
                   write_grid_file(dir.file("run_grid.h5"),
                                   uniform_grid(10, 3, 100.0f, 100.0f, [](int, int) { return 2.0f; }));
                   dir.write("run.qelcards",
                             "QEL_VERSION 1.0\nBATHYMETRY_DATASET run_grid.h5 MyGrid/Datasets/Depth\n"
                             "GRID_CELL_TYPES MyGrid/PROPERTIES/CellTypes\nHYDRO_TIMESTEP 300 sec\n"
                             "DURATION_RAMP 0.25 hrs\nMANNINGS_N_CONSTANT 0.025\n" + cards + "END_PARAMETERS\n");
                 }});
  for (const MeshShape shape : {MeshShape::quad, MeshShape::tri, MeshShape::mixed}) {
    const KindsMesh m = kinds_mesh(shape);
    // The west triangle's centre lies a third of the side from the face.
    all.push_back({m.name, m.west, m.area, shape == MeshShape::tri ? 1.5 : 1.0,
                   [m](const TempDir& dir, const std::string& cards) { write_kinds_case(dir, m, cards); }});
  }
  return all;
}

// The cards of the inflow: the string, the salinity and the observed cells.
std::string inflow_cards(const InflowLayout& l) {
  std::string cells;
  for (const int c : l.west) cells += std::to_string(c) + "\n";
  return "BOUNDARY_BEGIN\n  CELLSTRING strings.h5 Inflow\n  FLUX_BEGIN\n    FLUX_VALUE 20 m^3/s\n  FLUX_END\n"
         "BOUNDARY_END\nCALC_SALINITY ON\nSALINITY_IC_CONSTANT 30\nDURATION_RUN 1 hrs\nHOT_START_TIME 1\n"
         "TIME_SERIES_INCREMENT 300\nTIME_SERIES_OBS_CELLS_BEGIN\n" + cells + "ELEV_OBS_CELLS_END\n"
         "Q_TRANS_RATE_INCREMENT 300\nQ_TRANS_OBS_CELLS_BEGIN\n" + cells + "Q_TRANS_OBS_CELLS_END\n";
}

// The records of an observation file: time, then a value per observed cell.
std::vector<std::vector<double>> observed(const std::string& file) {
  std::vector<std::vector<double>> rows;
  for (const std::string& line : lines_of(read_file(file))) {
    std::istringstream in(line);
    std::vector<double> row;
    for (double x; in >> x;) row.push_back(x);
    if (!row.empty() && line.find_first_of("%#") == std::string::npos) rows.push_back(row);
  }
  return rows;
}

// The salt the restart block holds, ppt m^3: every cell wet, 2 m deep
// below the datum, with the share of the content the three-level time term
// carries (none after a step taken on two levels).
double inflow_salt(const InflowLayout& l, const std::string& hot, bool three_level) {
  const auto p = h5::values<float>(hot, "/Restart/Flow/p"), prem = h5::values<float>(hot, "/Restart/Flow/prem");
  const auto p1 = h5::values<float>(hot, "/Restart/Flow/p1"), prem1 = h5::values<float>(hot, "/Restart/Flow/prem1");
  const auto sal = h5::values<float>(hot, "/Restart/Salinity/sal");
  const auto rem = h5::values<float>(hot, "/Restart/Salinity/sal_rem");
  const auto sal1 = h5::values<float>(hot, "/Restart/Salinity/sal_old");
  const auto rem1 = h5::values<float>(hot, "/Restart/Salinity/sal_old_rem");
  const double tcoef3 = h5::values<float>(hot, "/Restart/Clock/tcoef3").at(0);
  const bool share = three_level && h5::values<int>(hot, "/Restart/Clock/ndtsteps").at(0) != 1;
  double salt = 0.0;
  for (size_t c = 0; c < l.area.size(); ++c) {
    const double now = ((double(p[c]) + prem[c]) * level_per_pressure + 2.0) * (double(sal[c]) + rem[c]);
    const double before = ((double(p1[c]) + prem1[c]) * level_per_pressure + 2.0) * (double(sal1[c]) + rem1[c]);
    salt += l.area[c] * (now + (share ? tcoef3 * (now - before) : 0.0));
  }
  return salt;
}

}  // namespace

// What a closed basin ends holding (under three levels with the share its
// time term carries) is the salt it started with, to round-off:
// - a channel sloshing a salt gradient, every cell wet: the transport
//   sweeps stopped at an absolute residual after six, each leaving a fifth of
//   the last (the rows are under-relaxed): 1.5e-6 of the salt made in
//   30 min under two levels, 2e-6 under three;
// - the same channel with its step halved and doubled back a dozen times:
//   each step taken on two levels at a change of step started from the
//   plain old content and dropped the share of the salt the three-level
//   time term carried, 4.2e-4 of the salt under three levels;
// - the channel of the test above without evaporation, wetting and drying
//   its shore: 1e-5 under three levels was the count's (the share of a cell
//   that has just wetted, over the depth it held dry, left out);
// - a shallow basin of varied depths under 0.5 m/h of evaporation, which
//   drains its shallow cells to their beds: at dt 300 s a wet cell whose
//   water evaporation took in one step kept no salt (9 % of the salt lost),
//   though evaporation takes water alone. Its salt is now kept to a few
//   1e-7 (float rounding in cells whose salinity rises sevenfold).
TEST(SalRainProgram, SaltContentKeptToRoundOff) {
  for (const ContentCase& c : content_cases())
    for (const char* scheme : {"TWO-LEVEL", "THREE-LEVEL"}) {
      SCOPED_TRACE(c.name + " " + scheme);
      const SaltRun run = run_salt(c.basin, c.cards + "TEMPORAL_SCHEME " + scheme + "\n", c.hours, c.salinity);
      ASSERT_FALSE(run.salinity.empty());
      const double start = start_salt(c);
      EXPECT_NEAR(run.salt + run.share, start, c.tolerance * start) << "three-level share " << run.share;
    }
  // Salt let in at 20 ppt into 30 ppt water: the basin holds its 30 ppt x
  // 600,000 m^3 and 20 ppt x the 66,000 m^3 the string brought (20 m^3/s
  // under the ramp), and exchanges salt by diffusion across the inflow
  // faces: each face keeps its diffusion conductance D = nu / Schmidt x
  // depth x length / distance, whose share in the exponential scheme's
  // coefficient, D / (e - 1) where the flux outweighs it, takes (20 - S) of
  // the cell's salinity S. At a Schmidt number of 1e6 none; at the default
  // (a constant eddy viscosity of 0.2 m^2/s) 9e-4 of the salt on triangles,
  // 8.5e-4 on the others, which the budget books from each step's level and
  // salinity of the inflow cells (it then closes to 2e-8).
  for (const InflowLayout& l : inflow_layouts())
    for (const bool diffusion : {false, true})
      for (const char* scheme : {"TWO-LEVEL", "THREE-LEVEL"}) {
        SCOPED_TRACE(l.name + (diffusion ? ", diffusion" : ", no diffusion") + ", " + scheme);
        TempDir dir;
        write_xmdf_groups(dir.file("strings.h5"),
                          {{"Inflow", l.west, {}, {{"Sal_Times", {0.0f, 10.0f}}, {"Salinity", {20.0f, 20.0f}}}}});
        const std::string mixing = diffusion ? "TURBULENCE_MODEL CONSTANT\nEDDY_VISCOSITY_CONSTANT 0.2\n"
                                             : "SALINITY_SCHMIDT_NUMBER 1000000\n";
        l.write(dir, inflow_cards(l) + mixing + "TEMPORAL_SCHEME " + scheme + "\n");
        const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
        ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
        const auto levels = observed(dir.file("run_eta.txt")), salinities = observed(dir.file("run_sal.txt"));
        ASSERT_EQ(levels.size(), 13u);
        ASSERT_EQ(salinities.size(), 13u);
        double exchanged = 0.0;
        for (size_t n = 1; n < levels.size(); ++n)
          for (size_t k = 0; k < l.west.size(); ++k) {
            ASSERT_EQ(levels[n].size(), 1 + l.west.size());
            const double conductance = 0.2 * (levels[n][k + 1] + 2.0) * l.face_weight;
            exchanged += conductance / (std::exp(1.0) - 1.0) * (20.0 - salinities[n][k + 1]) * 300.0;
          }
        const double budget = 30.0 * 600000.0 + 20.0 * 66000.0 + (diffusion ? exchanged : 0.0);
        EXPECT_NEAR(inflow_salt(l, dir.file("Hot_Start.h5"), std::string(scheme) == "THREE-LEVEL"), budget,
                    1e-6 * budget)
            << "diffusion booked " << exchanged;
      }
}

// One thread and four on the team give the same salinity, written and in
// the restart state, with the salt held where evaporation took the water.
TEST(SalRainProgram, SaltContentIsTheSameOnOneAndFourThreads) {
  TeamOnEveryGrid team;
  for (const ContentCase& c : content_cases()) {
    if (c.name.find("dt 300 at") == std::string::npos && c.name.find("gradient under rain at") == std::string::npos)
      continue;
    for (const char* scheme : {"TWO-LEVEL", "THREE-LEVEL"}) {
      SCOPED_TRACE(c.name + " " + scheme);
      SaltRun runs[2];
      for (const int threads : {1, 4}) {
        // The slosh for its first 30 steps.
        const double hours = c.name.find("sloshing") == 0 ? 1.0 / 12.0 : c.hours;
        runs[threads == 1 ? 0 : 1] =
            run_salt(c.basin, c.cards + "TEMPORAL_SCHEME " + scheme + "\nNUM_THREADS " + std::to_string(threads) + "\n",
                     hours, c.salinity);
        EXPECT_TRUE(runs[threads == 1 ? 0 : 1].team_reported);
      }
      ASSERT_FALSE(runs[0].restart.empty());
      EXPECT_EQ(runs[0].salinity, runs[1].salinity);
      EXPECT_EQ(runs[0].restart, runs[1].restart);
    }
  }
}

// On a mesh of squares and triangles, 2 m deep at 20 ppt, closed: 12 mm of
// rain an hour for 4 h freshens it to 20 x 2 / 2.048 ppt, and evaporation
// of 0.6 m/h takes all its water in some 3.6 h (dt 300 s), the salt staying
// held in every cell. Under both schemes the salt is kept.
TEST(SalRainProgram, MeshBasinKeepsItsSaltUnderRainAndWhenEvaporationTakesItsWater) {
  const KindsMesh m = kinds_mesh(MeshShape::mixed);
  double area = 0.0;
  for (const double a : m.area) area += a;
  struct Case {
    const char* card;
    double salinity;  // at the end, of the water of every cell (0: every cell dry)
  };
  const Case cases[] = {{"RAIN_VALUE 0.012 m/hr\n", 20.0 * 2.0 / 2.048}, {"EVAPORATION_VALUE 0.6 m/hr\n", 0.0}};
  for (const Case& c : cases)
    for (const char* scheme : {"TWO-LEVEL", "THREE-LEVEL"}) {
      SCOPED_TRACE(std::string(c.card) + scheme);
      TempDir dir;
      write_kinds_case(dir, m,
                       std::string(c.card) + "DURATION_RAMP 0\nTEMPORAL_SCHEME " + scheme +
                           "\nCALC_SALINITY ON\nSALINITY_IC 20\nDURATION_RUN 4\nHOT_START_TIME 4\n");
      const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
      ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
      const std::string hot = dir.file("Hot_Start.h5");
      const auto iwet = h5::values<int>(hot, "/Restart/Flow/iwet");
      const auto p = h5::values<float>(hot, "/Restart/Flow/p");
      const auto prem = h5::values<float>(hot, "/Restart/Flow/prem");
      const auto sal = h5::values<float>(hot, "/Restart/Salinity/sal");
      const auto rem = h5::values<float>(hot, "/Restart/Salinity/sal_rem");
      const auto held = h5::values<float>(hot, "/Restart/Salinity/sal_held");
      double salt = 0.0;
      for (int e = 1; e <= m.elements(); ++e) {
        const size_t k = static_cast<size_t>(e - 1);
        const double depth = (double(p[k]) + prem[k]) * level_per_pressure + 2.0;
        EXPECT_EQ(iwet[k], c.salinity > 0.0 ? 1 : 0) << "element " << e;
        if (iwet[k] == 1) {
          EXPECT_NEAR(sal[k], c.salinity, 2e-6) << "element " << e;
        }
        salt += m.area[k] * ((iwet[k] == 1 ? depth * (double(sal[k]) + rem[k]) : 0.0) + held[k]);
      }
      EXPECT_NEAR(salt, 40.0 * area, 1e-6 * 40.0 * area);
    }
}

// sal_held is the salt a cell holds outside its water; a wet cell's is read
// only when evaporation took its water at the step before. A hot-start file
// whose wet cells carry other values there (left over a wetted cell's water
// by an earlier run's bookkeeping) continues as the file without them.
TEST(SalRainProgram, HeldSaltOfWetCellsInAHotStartFileIsNotSalt) {
  TempDir root;
  const RunDir whole(root, "whole"), clean(root, "clean"), stale(root, "stale");
  const std::string cards = "HYDRO_TIMESTEP 30\nMANNINGS_N_CONSTANT 0.02\nRAIN_VALUE 0.001 m/hr\nCALC_SALINITY ON\n"
                            "SALINITY_IC 20\nWSE_OUT_TIMES_LIST 1\nSALT_OUT_TIMES_LIST 1\n";
  const auto first = run_basin(whole, beach(), cards + "DURATION_RUN 1\nTIME_LIST_1 1 0 1 0.5\nHOT_START_TIME 1\n");
  ASSERT_EQ(first.exit_status, 0) << first.output.substr(first.output.size() > 2000 ? first.output.size() - 2000 : 0);
  std::filesystem::copy_file(whole.file("Hot_Start.h5"), clean.file("restart.h5"));
  std::filesystem::copy_file(whole.file("Hot_Start.h5"), stale.file("restart.h5"));
  {
    const auto iwet = h5::values<int>(stale.file("restart.h5"), "/Restart/Flow/iwet");
    auto held = h5::values<float>(stale.file("restart.h5"), "/Restart/Salinity/sal_held");
    for (size_t c = 0; c < held.size() && c < iwet.size(); ++c)
      if (iwet[c] == 1) held[c] = 5.0f;
    const hid_t id = H5Fopen(stale.file("restart.h5").c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
    ASSERT_GE(id, 0);
    const hid_t dset = H5Dopen2(id, "/Restart/Salinity/sal_held", H5P_DEFAULT);
    ASSERT_GE(dset, 0);
    EXPECT_GE(H5Dwrite(dset, H5T_NATIVE_FLOAT, H5S_ALL, H5S_ALL, H5P_DEFAULT, held.data()), 0);
    H5Dclose(dset);
    H5Fclose(id);
  }
  Basin from_file = beach();
  from_file.level = nullptr;
  std::vector<std::vector<float>> salinity[2];
  for (const RunDir* dir : {&clean, &stale}) {
    const auto next = run_basin(*dir, from_file,
                                cards + "DURATION_RUN 1.5\nTIME_LIST_1 1 1 1.5 0.5\nINITIAL_CONDITION_FILE restart.h5\n");
    ASSERT_EQ(next.exit_status, 0) << next.output.substr(next.output.size() > 2000 ? next.output.size() - 2000 : 0);
    salinity[dir == &clean ? 0 : 1] = dataset_steps(*dir, "Salinity");
  }
  ASSERT_FALSE(salinity[0].empty());
  EXPECT_EQ(salinity[0], salinity[1]);
}

namespace {

// The salt the restart block of a storm basin with a moving bed says it
// holds, ppt m^3: restart_salt over the present beds the block holds (the
// old level too read over them).
double storm_salt_over_its_bed(const std::string& hot_file, double* held_outside = nullptr, bool three_level = false) {
  const auto zb = h5::values<float>(hot_file, "/Restart/Sediment/zb");
  return restart_salt(hot_file, std::vector<double>(zb.begin(), zb.end()), 1.0e4, three_level, held_outside);
}

}  // namespace

// The storm shore on the mesh under rain, salt from the points and van
// Rijn's sand, dt 20 s: cells drained below their beds hold the salt their
// faces carried beyond their water while the sand moves their beds, and
// refill in the next step, which keeps that salt to its round-off. (The
// salinity step follows the step's bed change: the next step read such a
// cell's old level over the moved bed as water, not a deficit, and dropped
// the salt as it refilled, -6,795 ppt m^3 in the step from 4,320 to 4,340 s
// when cells of column 23 still drained 1e-5 m below beds the sand lowered
// by 4e-5 m a step. Since a dry cell wets again only half a drying depth
// above where it dries, this shore's cells no longer refill from so small a
// deficit; SalStep.DeficitRefilledAfterItsBedMovedJoinsItsHeldSalt holds
// that case. Since a cell that its neighbours' water reaches wets at the
// drying depth, the wet cells of this shore hold a deficit of salt outside
// their water from 2,960 s, some -690 ppt m^3 at 3,280 s, and none from the
// step after; before, at 3,240 s, they held more than +1e3 and none the
// step after.)
TEST(SalRainProgram, DeficitRefilledAfterItsBedMovedKeepsTheSaltItHeld) {
  const std::string cards = "HYDRO_TIMESTEP 20\nTEMPORAL_SCHEME TWO-LEVEL\nRAIN_VALUE 0.036\nCALC_SALINITY ON\n"
                            "SALINITY_IC_ASCII points.txt\nCALC_SEDIMENT_TRANSPORT ON\nTRANSPORT_FORMULA VAN_RIJN\n"
                            "SEDIMENT_GRAIN_SIZE 0.15 mm\n";
  double salt[2] = {0.0, 0.0}, held[2] = {0.0, 0.0};
  int n = 0;
  for (const char* hours : {"0.9111111111111111", "0.9166666666666666"}) {
    TempDir dir(std::to_string(n));
    const auto result = run_storm(dir, StormBasin{0.0, true},
                                  cards + "DURATION_RUN " + hours + "\nHOT_START_TIME " + hours + "\n");
    ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
    salt[n] = storm_salt_over_its_bed(dir.file("Hot_Start.h5"), &held[n]);
    ++n;
  }
  EXPECT_GT(std::fabs(held[0]), 500.0) << "wet cells holding salt outside their water at 3,280 s";
  EXPECT_EQ(held[1], 0.0);
  EXPECT_NEAR(salt[1], salt[0], 1e-7 * salt[0]);
}

// The storm shore under rain with salt from the points and van Rijn's sand,
// on the grid and the mesh, at the datum and 100 m below it. The sediment
// step moves the bed under the level the flow step left, and the salinity
// step read the water of that level over the moved bed: the salt of the
// water the bed displaced went with it (the salt drifted by up to 1.4e-5
// within a step around 0.6 h, by 2e-6 to 5e-6 at 0.75 h), as did that of
// a cell wetting in the step, whose new water continuity gave over the bed
// before the move (4e-8 to 4e-7 more by 1 h), under either scheme; a fixed
// bed keeps the salt to 1e-8. Counted from the restart block after the
// first step, at 0.75 h and at 1 h (the run continued from each), the
// salt, held salt and the three-level share included, now stays within
// 1e-7 of what the first step left (1e-8 reached), and the sediment books
// still close (below 1e-3 %).
//
// A uniform salinity: the bed holds no salt, and a column keeps its salt as
// its bed moves, so the salinity changes by about S dz_b / h where the sand
// moves, more with the morphological factor and in shallow water, which
// docs/numerical-behaviour.md gives. The storm shore at 20 ppt, no rain, van Rijn's load of
// 0.15 mm sand, 4 h: the salinity written at the wet cells stays within the
// figures of docs/numerical-behaviour.md at factors 1, 10 and 50 (within 0.01, 0.08 and 0.5 ppt
// of 20), on the grid and the mesh of squares, under either scheme, at
// steps of 20 and 200 s, and the salt held at 4 h is what the first step
// left, to 1e-7. On the inlet of triangles (NET load, avalanching, the sea
// bringing 30 ppt over water of 25, dt 600 s, factor 10) two levels write
// within 0..30 ppt and the moving bed's allowance above the sea's (30.0025
// ppt).
TEST(SalRainProgram, StormShoreKeepsItsSaltWhileItsBedMoves) {
  struct Row {
    const char* scheme;
    StormBasin basin;
    const char* dt;
    const char* first;  // hours, the end of the first step
  };
  const Row rows[] = {{"TWO-LEVEL", {0.0, true}, "20", "0.005555555555555556"},
                      {"THREE-LEVEL", {-100.0, true}, "200", "0.05555555555555555"},
                      {"THREE-LEVEL", {0.0, false}, "40", "0.011111111111111112"},
                      {"TWO-LEVEL", {-100.0, false}, "40", "0.011111111111111112"}};
  for (const Row& row : rows) {
    const std::string scheme = row.scheme;
    SCOPED_TRACE(scheme + ", " + row.basin.name() + ", dt " + row.dt);
    const std::string cards = "HYDRO_TIMESTEP " + std::string(row.dt) + "\nTEMPORAL_SCHEME " + scheme +
                              "\nRAIN_VALUE 0.036\nCALC_SALINITY ON\nSALINITY_IC_ASCII points.txt\n"
                              "CALC_SEDIMENT_TRANSPORT ON\nTRANSPORT_FORMULA VAN_RIJN\nSEDIMENT_GRAIN_SIZE 0.15 mm\n"
                              "GLOBAL_SEDIMENT_BALANCE ON\n";
    std::unique_ptr<TempDir> before;
    double first = 0.0;
    int n = 0;
    for (const char* hours : {row.first, "0.75", "1"}) {
      auto dir = std::make_unique<TempDir>(std::to_string(n++));
      const auto result = run_storm(*dir, row.basin, cards + "DURATION_RUN " + hours + "\nHOT_START_TIME " + hours + "\n",
                                    before ? before->file("Hot_Start.h5") : "");
      ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
      const double salt = storm_salt_over_its_bed(dir->file("Hot_Start.h5"), nullptr, scheme == "THREE-LEVEL");
      if (first == 0.0) first = salt;
      EXPECT_NEAR(salt, first, 1e-7 * first) << hours << " h";
      const std::string diag = read_file(dir->file("QEL_DIAG.txt"));
      const std::string label = "Cumulative Sediment Percent Mass Error:";
      const auto percent = numbers_on(diag, diag.rfind("\n " + label), label);
      ASSERT_EQ(percent.size(), 1u) << hours << " h";
      EXPECT_LT(std::fabs(percent[0]), 1e-3) << hours << " h";
      before = std::move(dir);
    }
  }
  struct Uniform {
    int factor;
    const char* scheme;
    StormBasin basin;
    const char* dt;
    const char* first;  // hours, the end of the first step
    float within;       // ppt of 20
  };
  const Uniform uniform[] = {{1, "TWO-LEVEL", {0.0, false}, "20", "0.005555555555555556", 0.01f},
                             {10, "TWO-LEVEL", {0.0, false}, "20", "0.005555555555555556", 0.08f},
                             {50, "TWO-LEVEL", {0.0, false}, "20", "0.005555555555555556", 0.5f},
                             {1, "THREE-LEVEL", {0.0, true}, "200", "0.05555555555555555", 0.01f},
                             {10, "THREE-LEVEL", {0.0, false}, "200", "0.05555555555555555", 0.08f},
                             {10, "TWO-LEVEL", {-100.0, true}, "200", "0.05555555555555555", 0.08f},
                             {10, "THREE-LEVEL", {0.0, true}, "20", "0.005555555555555556", 0.08f},
                             {50, "THREE-LEVEL", {-100.0, true}, "200", "0.05555555555555555", 0.5f}};
  for (const Uniform& row : uniform) {
    const std::string scheme = row.scheme;
    SCOPED_TRACE("factor " + std::to_string(row.factor) + ", " + scheme + ", " + row.basin.name() + ", dt " + row.dt);
    const std::string cards = "HYDRO_TIMESTEP " + std::string(row.dt) + "\nTEMPORAL_SCHEME " + scheme +
                              "\nCALC_SALINITY ON\nSALINITY_IC 20\nCALC_SEDIMENT_TRANSPORT ON\n"
                              "TRANSPORT_FORMULA VAN_RIJN\nSEDIMENT_GRAIN_SIZE 0.15 mm\nMORPH_ACCEL_FACTOR " +
                              std::to_string(row.factor) + "\n";
    double first = 0.0;
    int n = 0;
    for (const char* hours : {row.first, "4"}) {
      TempDir dir(std::to_string(n++));
      const auto result = run_storm(dir, row.basin,
                                    cards + "DURATION_RUN " + hours + "\nHOT_START_TIME " + hours +
                                        "\nTIME_LIST_1 1 0 4 0.25\nWSE_OUT_TIMES_LIST 1\nSALT_OUT_TIMES_LIST 1\n");
      ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
      const double salt = storm_salt_over_its_bed(dir.file("Hot_Start.h5"), nullptr, scheme == "THREE-LEVEL");
      if (first == 0.0) first = salt;
      EXPECT_NEAR(salt, first, 1e-7 * first) << hours << " h";
      if (n == 1) continue;
      const auto salinity = dataset_steps(dir, "Salinity");
      const auto level = levels(dir);
      ASSERT_EQ(salinity.size(), 17u);
      const auto [lowest, highest] = wet_salinity_range(salinity, level, 20.0f);
      EXPECT_GE(lowest, 20.0f - row.within);
      EXPECT_LE(highest, 20.0f + row.within);
    }
  }
  {
    SCOPED_TRACE("inlet of triangles, factor 10");
    TempDir dir;
    write_inlet(dir, InletCells::triangles,
                "HYDRO_TIMESTEP 600\nDURATION_RUN 12.5\nSED_TRAN_FORMULATION NET\nUSE_AVALANCHING ON\n"
                "MORPH_ACCEL_FACTOR 10\nCALC_SALINITY ON\nSALINITY_IC 25\nSALT_OUT_TIMES_LIST 1\n"
                "WSE_OUT_TIMES_LIST 1\n",
                true);
    const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
    ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
    const auto [lowest, highest] = written_wet_range(dataset_steps(dir, "Salinity"));
    EXPECT_GT(highest, 29.0f) << "the sea came in";
    EXPECT_GE(lowest, 0.0f);
    EXPECT_LE(highest, 30.003f);
  }
}

// The storm shore under three levels with salt from the points (30, 25 and
// 20 ppt): a cell whose depth fell to its film in the step stays wet until
// the next wetting pass, its level written as dry, and its salinity, the
// ratio of two three-level contents of almost no water, was written up to
// 36.14 ppt at 1.5 h (two levels wrote 17.5 to 23.9 there). Such a cell is
// now written dry in the salinity too, as in every dataset of the wet cells
// (LagoonWritesItsDryCellsDryInEveryDataset): every cell written as dry
// writes -999, on the grid and the mesh, at either datum.
TEST(SalRainProgram, ThreeLevelShoreWritesItsDryCellsWithinTheInputs) {
  for (const StormBasin& basin : {StormBasin{0.0, false}, StormBasin{-100.0, false}, StormBasin{0.0, true}}) {
    SCOPED_TRACE(basin.name());
    TempDir dir;
    const auto result = run_storm(dir, basin,
                                  "HYDRO_TIMESTEP 200\nTEMPORAL_SCHEME THREE-LEVEL\nDURATION_RUN 1.5\nCALC_SALINITY ON\n"
                                  "SALINITY_IC_ASCII points.txt\nTIME_LIST_1 1 0 1.5 0.25\nWSE_OUT_TIMES_LIST 1\n"
                                  "SALT_OUT_TIMES_LIST 1\n");
    ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
    const auto salinity = dataset_steps(dir, "Salinity");
    const auto level = levels(dir);
    ASSERT_EQ(salinity.size(), 7u);
    ASSERT_EQ(level.size(), 7u);
    int dry = 0;
    for (size_t t = 0; t < salinity.size(); ++t)
      for (size_t c = 0; c < salinity[t].size(); ++c) {
        if (written_wet(level[t][c])) continue;
        ++dry;
        EXPECT_EQ(salinity[t][c], dry_level) << "output " << t << " cell " << c + 1;
      }
    EXPECT_GT(dry, 0) << "cells written as dry";
  }
}

namespace {

enum class LagoonGrid { telescoping, cartesian, mesh };

// A closed lagoon 3 km long and 600 m wide of 30 x 6 cells of 100 m, its bed
// 1.2 sin(pi x / 3 km) - 0.3 m deep (its shores 0.3 m above the datum), all
// `datum` lower, the level at the datum from a file; a telescoping grid, a
// Cartesian grid, or a mesh of bands of five columns alternately squares
// and squares cut in two (its nodes at the bed's depths). Salinity from six
// points along the middle, 35 - 10 x / 3 km ppt; rain 10 mm/h and
// evaporation 4 mm/h; latitude 28; a field of wind and pressure (9 x 5
// nodes, hourly): a wind from the west veering 30 degrees an hour, rising
// to `wind` m/s by 1.6 h, and a low 15 hPa deep passing from west to east.
// Every output a quarter of an hour; `cards` after these.
template <class Dir>
ProgramResult run_lagoon(const Dir& dir, LagoonGrid grid, double datum, double wind, const std::string& cards) {
  const auto depth = [=](double x) { return 1.2 * std::sin(pi * x / 3000.0) - 0.3 - datum; };
  std::ostringstream field;
  field.precision(9);
  for (int h = 0; h <= 13; ++h) {
    const double from = (270.0 + 30.0 * h) * pi / 180.0, speed = std::min(wind, wind * h / 1.6);
    const double centre = -4000.0 + 1000.0 * h;
    for (int row = 1; row <= 5; ++row)
      for (int col = 1; col <= 9; ++col) {
        const double x = -300.0 + 425.0 * (col - 1) - centre, y = 700.0 - 200.0 * (row - 1) - 300.0;
        field << -speed * std::sin(from) << ' ' << -speed * std::cos(from) << ' '
              << 101325.0 - 1500.0 * std::exp(-(x * x + y * y) / (2000.0 * 2000.0)) << "\n";
      }
  }
  dir.write("weather.txt", field.str());
  std::ostringstream points;
  points << "x y salinity\n";
  for (int k = 0; k < 6; ++k) points << 250 + 500 * k << " 300 " << 35.0 - 10.0 * (250 + 500 * k) / 3000.0 << "\n";
  dir.write("points.txt", points.str());
  const std::string all = "STARTING_DATE_TIME 2011-07-21 00:00:00\nMANNINGS_N_CONSTANT 0.025\nAVERAGE_LATITUDE 28\n"
                          "WIND_PRESSURE_SINGLE_FILE weather.txt\nWIND_PRESSURE_GRID_PARAM 5 9 700 -300 200 425\n"
                          "WIND_PRESSURE_TIME_INCREMENT 1 hrs\nRAIN_VALUE 0.01 m/hr\nEVAPORATION_VALUE 0.004 m/hr\n"
                          "CALC_SALINITY ON\nSALINITY_IC_ASCII points.txt\nTIME_LIST_1 1 0 100 0.25\n"
                          "WSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\nSALT_OUT_TIMES_LIST 1\n"
                          "INITIAL_CONDITION_FILE ic.dat\n" + cards;
  if (grid == LagoonGrid::cartesian) {
    const Basin b{30, 6, 100.0f, 100.0f, [=](int i, int) { return static_cast<float>(depth(100.0 * i - 50.0)); },
                  [=](int, int) { return datum; }};
    return run_basin(dir, b, all);
  }
  const int points_written = grid == LagoonGrid::mesh ? 31 * 7 : 180;
  std::ostringstream level;
  level << "DATASET\nOBJTYPE \"grid2d\"\nBEGSCL\nND " << points_written << "\nNC " << points_written
        << "\nNAME \"Water_Elevation\"\nTS 0 0.0\n";
  for (int c = 1; c <= points_written; ++c) level << datum << "\n";
  dir.write("ic.dat", level.str() + "ENDDS\n");
  if (grid == LagoonGrid::telescoping) {
    dir.write("run.tel", tel_grid_text(30, 6, [=](int i) { return depth(100.0 * i - 50.0); }));
    dir.write("run.qelcards", "GRID_FILE run.tel\n" + all + "END_PARAMETERS\n");
  } else {
    const auto node = [](int i, int j) { return 1 + i + j * 31; };
    std::ostringstream mesh;
    mesh << "MESH2D\n";
    int e = 0;
    for (int j = 0; j < 6; ++j)
      for (int i = 0; i < 30; ++i)
        if ((i / 5) % 2 == 0) {
          mesh << "E4Q " << ++e << ' ' << node(i, j) << ' ' << node(i + 1, j) << ' ' << node(i + 1, j + 1) << ' '
               << node(i, j + 1) << " 1\n";
        } else {
          mesh << "E3T " << ++e << ' ' << node(i, j) << ' ' << node(i + 1, j) << ' ' << node(i + 1, j + 1) << " 1\n";
          mesh << "E3T " << ++e << ' ' << node(i, j) << ' ' << node(i + 1, j + 1) << ' ' << node(i, j + 1) << " 1\n";
        }
    mesh.precision(12);
    for (int j = 0; j <= 6; ++j)
      for (int i = 0; i <= 30; ++i)
        mesh << "ND " << node(i, j) << ' ' << 100 * i << ' ' << 100 * j << ' ' << depth(100.0 * i) << "\n";
    dir.write("mesh.2dm", mesh.str());
    dir.write("run.qelcards", "GRID_FILE mesh.2dm\n" + all + "END_PARAMETERS\n");
  }
  return run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
}

}  // namespace

// A cell whose water fell to its film in a step keeps its wet flag until
// the next wetting pass, and its level is written dry (-999); the datasets
// written over the wet cells wrote it by its flag: a shore cell of the
// lagoon under rain, evaporation and the storm wrote a salinity of 110 ppt
// and a current of 0 where its level was written dry (49 times in 12 h),
// and on the mesh such cells entered the node means (54 and 56 ppt at
// nodes with a written level, whose level mixed in the cell's -999). A cell
// written dry is now written dry in every dataset of the wet cells, the
// state keeping its salt and load: at every output no cell or node written
// at -999 in the level holds anything else in the salinity, the current,
// the concentration or the transport, and none holds -999 where the level
// is written. On the telescoping grid (two levels, dt 300 s), the Cartesian
// grid 100 m down with sand (dt 300 s), and the mesh (three levels, dt 120
// s, sand at a morphological factor of 10, a wind of 25 m/s).
TEST(SalRainProgram, LagoonWritesItsDryCellsDryInEveryDataset) {
  struct Row {
    const char* name;
    LagoonGrid grid;
    double datum, wind;
    const char* cards;
  };
  const std::string sand = "CALC_SEDIMENT_TRANSPORT ON\nTRANSPORT_FORMULA VAN_RIJN\nSEDIMENT_GRAIN_SIZE 0.15 mm\n"
                           "SED_OUT_TIMES_LIST 1\n";
  const Row rows[] = {{"telescoping grid", LagoonGrid::telescoping, 0.0, 20.0, "HYDRO_TIMESTEP 300\n"},
                      {"Cartesian grid, 100 m down, sand", LagoonGrid::cartesian, -100.0, 20.0, "HYDRO_TIMESTEP 300\n"},
                      {"mesh, three levels, sand", LagoonGrid::mesh, 0.0, 25.0,
                       "HYDRO_TIMESTEP 120\nTEMPORAL_SCHEME THREE-LEVEL\nMORPH_ACCEL_FACTOR 10\n"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    const bool with_sand = row.grid != LagoonGrid::telescoping;
    const auto result =
        run_lagoon(dir, row.grid, row.datum, row.wind, "DURATION_RUN 12\n" + std::string(row.cards) + (with_sand ? sand : ""));
    ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
    const auto level = levels(dir);
    ASSERT_EQ(level.size(), 49u);
    struct Written {
      const char* name;
      size_t components;
    };
    std::vector<Written> datasets = {{"Salinity", 1}, {"Current_Velocity", 2}};
    if (with_sand) datasets.insert(datasets.end(), {{"Concentration", 1}, {"Total_Sediment_Transport", 2}});
    int dry = 0;
    for (const Written& d : datasets) {
      SCOPED_TRACE(d.name);
      const auto values = dataset_steps(dir, d.name);
      ASSERT_EQ(values.size(), level.size());
      int unlike = 0;
      for (size_t t = 0; t < level.size(); ++t) {
        ASSERT_EQ(values[t].size(), d.components * level[t].size());
        for (size_t c = 0; c < level[t].size(); ++c) {
          if (!written_wet(level[t][c])) ++dry;
          for (size_t k = 0; k < d.components; ++k)
            if (written_wet(level[t][c]) != written_wet(values[t][d.components * c + k])) {
              if (++unlike <= 3)
                ADD_FAILURE() << "output " << t << " point " << c + 1 << ": level " << level[t][c] << ", "
                              << values[t][d.components * c + k];
            }
        }
      }
      EXPECT_EQ(unlike, 0);
    }
    EXPECT_GT(dry, 0) << "shore points written dry";
  }
}
