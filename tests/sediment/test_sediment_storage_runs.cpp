// Sediment carried in the water continuity stores, and the balance that
// books it, on small cases written by the tests:
// - a closed beach whose shore wets and dries, run in process so that the
//   count can take the load held by the water of dry cells: the sediment
//   (bed, water columns, held water) does not change when cells wet or dry,
//   every step's balance closes and the run's error stays at round-off, at
//   datum 0 and 102 m lower; a continued run ends as the whole run;
// - a sloshing basin at both datums and both time schemes, counted from the
//   written fields;
// - the balance of a closed basin at a morphologic factor of 10 and of a
//   channel that erodes under clear water;
// - a given inflow rate: what enters is the rate, the report line of what
//   the faces let in adds up to what is found, and a weak flow lets in no
//   more than the rate;
// - one and four threads on the team alike, with salt, sediment and a
//   shore that wets.
#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "SED_DATA.h"
#include "io/xmdf.h"
#include "output/h5_read.h"
#include "run/flow_init.h"
#include "run/flow_run.h"
#include "flow/flow.h"
#include "sediment/sediment.h"
#include "support/flow_run_helpers.h"
#include "support/run_helpers.h"
#include "support/run_program.h"
#include "sediment_balance_text.h"
#include "support/xmdf_fixture.h"

namespace h5 = qel::test::h5;
using qel::test::TempDir;
using qel::test::labelled_lines;
using qel::test::last_sediment_balance;

namespace {

constexpr double rho_s = 2650.0, solid = 0.6;  // the defaults

// A closed basin of ni x nj square cells of `size` m: its bed and its level
// (held at the bed where dry) by x, the distance of a cell's centre from the
// west side; the level, and a concentration when given, in ic.h5.
struct Basin {
  int ni, nj;
  float size;
  std::function<float(float)> bed, level;
  float concentration = -1.0f;  // kg/m^3 everywhere at the start; < 0: none given
  std::function<float(float)> salinity = {};  // ppt at the start by x; none given when empty
};

template <class Dir>
void write_case(const Dir& dir, const Basin& b, const std::string& cards, bool sediment = true) {
  const auto centre = [&](int i) { return b.size * (static_cast<float>(i) - 0.5f); };
  const auto grid = qel::test::uniform_grid(b.ni, b.nj, b.size, b.size, [&](int i, int) { return -b.bed(centre(i)); });
  std::vector<float> level;
  for (int j = 1; j <= b.nj; ++j)
    for (int i = 1; i <= b.ni; ++i) level.push_back(std::max(b.level(centre(i)), b.bed(centre(i))));
  qel::test::write_grid_file(dir.file("run_grid.h5"), grid);
  qel::test::write_dataset(dir.file("ic.h5"), qel::test::scalar_dataset("Datasets/Water_Elevation", {0.0}, {level}));
  if (b.salinity) {
    std::vector<float> salinity;
    for (int j = 1; j <= b.nj; ++j)
      for (int i = 1; i <= b.ni; ++i) salinity.push_back(b.salinity(b.size * (static_cast<float>(i) - 0.5f)));
    auto sal_ic = qel::test::scalar_dataset("Datasets/Salinity", {0.0}, {salinity});
    sal_ic.units = "ppt";
    qel::test::write_dataset(dir.file("ic.h5"), sal_ic);
  }
  if (b.concentration >= 0.0f)
    qel::test::write_dataset(dir.file("ic.h5"),
                             qel::test::scalar_dataset("Datasets/Concentration", {0.0},
                                                       {std::vector<float>(level.size(), b.concentration)}));
  dir.write("run.qelcards", std::string("QEL_VERSION 1.0\nBATHYMETRY_DATASET run_grid.h5 MyGrid/Datasets/Depth\n"
                                        "GRID_CELL_TYPES MyGrid/PROPERTIES/CellTypes\nMANNINGS_N_CONSTANT 0.025\n"
                                        "DURATION_RAMP 0\n") +
                                (sediment ? "CALC_SEDIMENT_TRANSPORT ON\n" : "") + cards + "END_PARAMETERS\n");
}

// Runs the case of `dir` through the program; the diagnostic file.
template <class Dir>
std::string run(const Dir& dir) {
  const auto result = qel::test::run_program(qel::test::qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
  const size_t tail = result.output.size() > 2000 ? result.output.size() - 2000 : 0;
  EXPECT_EQ(result.exit_status, 0) << result.output.substr(tail);
  return qel::test::read_file(dir.file("QEL_DIAG.txt"));
}

// Every step of a scalar dataset of the solution file, the cells of a step
// adjacent.
std::vector<std::vector<float>> steps_of(const std::string& file, const std::string& name) {
  const std::string path = "/Simulation/" + name;
  const auto times = h5::values<double>(file, path + "/Times");
  const auto values = h5::values<float>(file, path + "/Values");
  std::vector<std::vector<float>> steps;
  const size_t n = times.empty() ? 0 : values.size() / times.size();
  for (size_t t = 0; t < times.size(); ++t)
    steps.emplace_back(values.begin() + static_cast<long>(t * n), values.begin() + static_cast<long>((t + 1) * n));
  return steps;
}

// The last cumulative percent error of the balance.
double last_cumulative_error(const std::string& diag) {
  const auto rows = labelled_lines(diag, " Cumulative Sediment Percent Mass Error:");
  EXPECT_FALSE(rows.empty());
  return rows.empty() || rows.back().empty() ? 1e30 : rows.back()[0];
}

// The sediment of a case from its written fields at output t, m^3 of
// grains: the bed change since the start and (level - bed) x C over the
// water cells (a total-load factor of 1).
double sediment_written(const std::string& sol, const Basin& b, size_t t) {
  const auto morph = steps_of(sol, "Morphology_Change"), conc = steps_of(sol, "Concentration"),
             level = steps_of(sol, "Water_Elevation");
  double v = 0.0;
  const double area = double(b.size) * b.size;
  for (int j = 1; j <= b.nj; ++j)
    for (int i = 1; i <= b.ni; ++i) {
      const size_t c = static_cast<size_t>(i - 1 + b.ni * (j - 1));
      const double bed = double(b.bed(b.size * (static_cast<float>(i) - 0.5f))) + morph[t][c];
      v += area * morph[t][c] * solid;
      if (level[t][c] != -999.0f) v += area * (level[t][c] - bed) * conc[t][c] / rho_s;
    }
  return v;
}

// The beach: 16 x 6 cells of 40 m, the bed rising from 2 m below the datum
// in the west to 0.5 m above it in the east, the level falling from 0.3 m
// above it to 0.3 m below and held at the bed where dry: 24 cells dry at
// the start, the shore wets and dries as the water sloshes. Van Rijn's load
// of 0.15 mm sand, 0.2 kg/m^3 in suspension at the start (in the film of the
// dry cells too).
Basin beach(float datum) {
  return {16, 6, 40.0f, [datum](float x) { return datum - 2.0f + 2.5f * x / 640.0f; },
          [datum](float x) { return datum + 0.3f - 0.6f * x / 640.0f; }, 0.2f};
}

// The beach with salt falling from 30 ppt at its west side to 10 ppt at its
// east side.
Basin salted_beach(float datum) {
  Basin b = beach(datum);
  b.salinity = [](float x) { return 30.0f - 20.0f * x / 640.0f; };
  return b;
}

const std::string beach_cards =
    "HYDRO_TIMESTEP 10 sec\nDURATION_RUN 0.5 hrs\nTRANSPORT_FORMULA VAN_RIJN\nSEDIMENT_GRAIN_SIZE 0.15 mm\n"
    "GLOBAL_SEDIMENT_BALANCE ON\nINITIAL_CONDITION_FILE ic.h5\n";

// The sediment of the beach as the model holds it, m^3 of grains: the bed
// change since the start, the load of the water columns (the level with its
// remainder above the bed) and of the water held by dry cells; the load of
// the water columns alone.
struct Count {
  double all = 0.0, columns = 0.0;
};

Count count_held() {
  using namespace SED_DATA;
  Count c;
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    const double area = GRID_DATA::areap(i);
    c.all += BED_CHANGE_SINCE_START(i) * solid_frac * area;
    if (FLOW_DATA::iwet(i) == 1) {
      const double depth = (double(FLOW_DATA::p(i)) + FLOW_DATA::prem(i)) * FLOW_DATA::gravinv - GRID_DATA::zb(i);
      for (int k = 1; k <= nsed; ++k) c.columns += area * depth * Ctk(i, k) / btk(i, k) / rhosed;
    } else {
      for (int k = 1; k <= nsed; ++k) c.all += area * ctk_held(i, k) / rhosed;
    }
  }
  c.all += c.columns;
  return c;
}

class SedimentStorage : public qel::test::ThreadedRunTest {};

}  // namespace

TEST_F(SedimentStorage, BeachKeepsItsSedimentAsTheShoreWetsAndDries) {
  // Before the water's own depths were read (a wetting cell started from
  // the depth carried, not the held film, and the film's load was counted
  // nowhere) the balance line of the first wetting step showed -6.5e-4 m^3
  // (2.5e-5 of the water columns' load; the other steps a few 1e-6 m^3)
  // and the run ended at +0.087 %, at either datum.
  for (const float datum : {0.0f, -102.0f}) {
    SCOPED_TRACE(datum);
    TempDir dir(datum == 0.0f ? "datum0" : "datum102");
    write_case(dir, beach(datum), beach_cards + "NUM_THREADS 1\n");
    qel::test::set_flow_run_files(dir.dir(), "run");
    FLOW_INIT();
    Count before = count_held();
    int dry_before = 0;
    for (int i = 1; i <= GRID_DATA::ncells; ++i) dry_before += FLOW_DATA::iwet(i) == 0;
    ASSERT_EQ(dry_before, 24);
    int wetting = 0, drying = 0, steps = 0;
    std::vector<double> columns;
    while (FLOW_DATA::tstop > FLOW_DATA::timesec) {
      ADVANCE_TIME_STEP();
      FLOW_IMP();
      ASSERT_NE(FLOW_DATA::flow_status, 0);
      SED_IMP();
      const Count now = count_held();
      int dry = 0;
      for (int i = 1; i <= GRID_DATA::ncells; ++i) dry += FLOW_DATA::iwet(i) == 0;
      wetting += dry < dry_before;
      drying += dry > dry_before;
      ++steps;
      EXPECT_LT(std::fabs(now.all - before.all), 1e-6 * now.columns)
          << "step " << steps << " at " << FLOW_DATA::timehrs << " h, dry cells " << dry_before << " -> " << dry;
      columns.push_back(now.columns);
      before = now;
      dry_before = dry;
      FLOW_UPDATE();
    }
    RUN_DATA::diag_unit.close();
    EXPECT_GE(wetting, 2) << "steps in which cells wet";
    EXPECT_GE(drying, 1) << "steps in which cells dry";
    // Every step's balance line closes as the count does.
    const std::string diag = qel::test::read_file(dir.file("QEL_DIAG.txt"));
    const auto current = labelled_lines(diag, " Current   ");
    ASSERT_EQ(current.size(), columns.size());
    for (size_t n = 0; n < current.size(); ++n)
      EXPECT_LT(std::fabs(current[n].at(4)), 1e-6 * columns[n]) << "step " << n + 1;
    // The cumulative line sums the steps' round-off: the concentrations are
    // single, and the rounding of a row's load lands alike in cells of like
    // values, some 1.6e-7 m^3 a step of one sign here (1.1e-4 % of the
    // 12.9 m^3 deposited in the run, against +0.087 % before the film was read).
    EXPECT_LT(std::fabs(last_cumulative_error(diag)), 2e-4) << "percent";
  }
}

TEST(SedimentStorageProgram, BeachContinuedFromItsHotStartEndsBitForBit) {
  // The hot start at 0.03 h lies between two steps in which cells wet: the
  // cells that wet after it start from the load and the salt their film
  // held, which the restart state carries (the salt with what lies below
  // its last digit); the balance counts the held loads. The salt falls
  // from west to east, so that the film of a dry cell holds other salt than
  // its wet neighbours give its written value.
  TempDir root;
  const qel::test::RunDir whole(root, "whole"), second(root, "second");
  const std::string outputs = "CALC_SALINITY ON\nTIME_LIST_1 1 0 0.5 0.5\nWSE_OUT_TIMES_LIST 1\nSED_OUT_TIMES_LIST 1\n"
                              "MORPH_OUT_TIMES_LIST 1\nSALT_OUT_TIMES_LIST 1\n";
  write_case(whole, salted_beach(0.0f), beach_cards + outputs + "HOT_START_TIME 0.03\n");
  const std::string whole_diag = run(whole);
  std::filesystem::copy_file(whole.file("Hot_Start.h5"), second.file("restart.h5"));
  std::string cards = beach_cards + outputs;
  cards.replace(cards.find("INITIAL_CONDITION_FILE ic.h5"), 28, "INITIAL_CONDITION_FILE restart.h5");
  write_case(second, beach(0.0f), cards);
  const std::string second_diag = run(second);
  for (const char* name : {"Concentration", "Morphology_Change", "Water_Elevation", "Salinity"}) {
    const auto a = steps_of(whole.file("run_sol.h5"), name), b = steps_of(second.file("run_sol.h5"), name);
    ASSERT_FALSE(a.empty()) << name;
    ASSERT_FALSE(b.empty()) << name;
    EXPECT_EQ(a.back(), b.back()) << name;
  }
  const std::string balance = last_sediment_balance(whole_diag);
  EXPECT_FALSE(balance.empty());
  EXPECT_EQ(last_sediment_balance(second_diag), balance);
}

TEST(SedimentStorageProgram, TransportLeavesTheLevelsOfTheFlowAlone) {
  // The beach 102 m down, its shore wetting and drying, with salt falling
  // from 30 ppt in the west to 10 ppt in the east and sand whose bed is held
  // (a morphologic factor of 0): the held salt and load of dry cells, the
  // stored depths the time terms read and the rows solved for the change
  // belong to the transport; the flow's levels are those of the flow alone,
  // to the last bit, at every output.
  const std::string outputs = "TIME_LIST_1 1 0 0.5 0.01\nWSE_OUT_TIMES_LIST 1\n";
  TempDir with("with"), without("without");
  write_case(with, salted_beach(-102.0f),
             beach_cards + outputs + "MORPH_ACCEL_FACTOR 0\nCALC_SALINITY ON\nSED_OUT_TIMES_LIST 1\nSALT_OUT_TIMES_LIST 1\n");
  run(with);
  write_case(without, beach(-102.0f), "HYDRO_TIMESTEP 10 sec\nDURATION_RUN 0.5 hrs\nINITIAL_CONDITION_FILE ic.h5\n" + outputs,
             false);
  run(without);
  const auto levels = steps_of(with.file("run_sol.h5"), "Water_Elevation");
  ASSERT_EQ(levels.size(), 51u);
  EXPECT_EQ(levels, steps_of(without.file("run_sol.h5"), "Water_Elevation"));
  // The salt and the sand moved with the water.
  const auto salt = steps_of(with.file("run_sol.h5"), "Salinity");
  ASSERT_EQ(salt.size(), 51u);
  EXPECT_NE(salt.back(), salt.front());
}

TEST(SedimentStorageProgram, SloshingBasinKeepsItsSedimentAtEitherDatumAndScheme) {
  // 20 x 4 cells of 500 m over a flat bed 2 m below the level 0.3 cos(pi x
  // / 10 km) at rest; 0.2 mm sand with a total-load factor of 1; 3 h at dt
  // 60 s. Counted from the written fields at 0 and 3 h against the sand the
  // bed moved (some 40 m^3). Before, the depths re-based on the level
  // without its remainder made 2.2e-6 of it; under three levels the clip of
  // the time term's undershoot below zero made 1.4e-3. Under three levels
  // the count moves by up to 1.1e-6 of it, all in the first half hour as the
  // load spins up, and with the slosh's phase: 2.5e-7 and 7.4e-7 (datum 0
  // and -100 m) while the second step read the start as its older level,
  // 1.1e-6 and 9.0e-7 since it reads the first step's level; 4.7e-7 and
  // 8.6e-7 at a Manning's n of 0.021 and 0.019.
  struct Case {
    const char* name;
    float datum;
    std::string cards;
  };
  const Case cases[] = {{"two-level, datum 0", 0.0f, ""},
                        {"two-level, datum -100 m", -100.0f, ""},
                        {"three-level, datum 0", 0.0f, "TEMPORAL_SCHEME THREE-LEVEL\n"},
                        {"three-level, datum -100 m", -100.0f, "TEMPORAL_SCHEME THREE-LEVEL\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float datum = c.datum;
    const Basin slosh{20, 4, 500.0f, [datum](float) { return datum; },
                      [datum](float x) { return datum + 2.0f + 0.3f * std::cos(3.14159265f * x / 10000.0f); }};
    TempDir dir(std::to_string(static_cast<int>(&c - cases)));
    write_case(dir, slosh,
               c.cards + "HYDRO_TIMESTEP 60 sec\nDURATION_RUN 3.001 hrs\nSEDIMENT_GRAIN_SIZE 0.2 mm\n"
                         "TOTAL_LOAD_CORR_FACTOR_CONSTANT 1.0\nINITIAL_CONDITION_FILE ic.h5\n"
                         "TIME_LIST_1 1 0 3 3\nWSE_OUT_TIMES_LIST 1\nSED_OUT_TIMES_LIST 1\nMORPH_OUT_TIMES_LIST 1\n");
    run(dir);
    const std::string sol = dir.file("run_sol.h5");
    const auto morph = steps_of(sol, "Morphology_Change");
    ASSERT_EQ(morph.size(), 2u);
    double moved = 0.0;
    for (float dz : morph[1]) moved += std::fabs(dz) * 500.0 * 500.0 * solid;
    ASSERT_GT(moved, 10.0) << "m^3 of sand";
    const double error = sediment_written(sol, slosh, 1) - sediment_written(sol, slosh, 0);
    const double bar = c.cards.empty() ? 1e-6 : 1.5e-6;
    EXPECT_LT(std::fabs(error), bar * moved) << error << " m^3 of " << moved;
  }
}

TEST(SedimentStorageProgram, ClosedBasinBalancesAtAMorphologicFactorOfTen) {
  // 16 x 6 cells of 40 m, the bed falling from 1 m above the datum to 0.5 m
  // below it, under a level tilted from 2.375 m to 1.625 m; Van Rijn's load
  // of 0.15 mm sand, the bed ten times as fast as the exchange with the
  // water. The balance books the exchange the water column saw; it set the
  // accelerated bed against the water. Where the bed erodes about as much
  // as it takes (the water starting at the load of the flow) that left
  // -0.016 %; where the water starts with 0.3 kg/m^3, more than it carries,
  // and settles it onto the bed, ten times the sand settled: +81.8 %.
  for (const float start : {-1.0f, 0.3f}) {
    SCOPED_TRACE(start);
    Basin basin{16, 6, 40.0f, [](float x) { return 1.0f - 1.5f * (x - 20.0f) / 600.0f; },
                [](float x) { return 2.375f - 0.75f * (x - 20.0f) / 600.0f; }, start};
    TempDir dir(start < 0.0f ? "flow_load" : "settling");
    write_case(dir, basin,
               "HYDRO_TIMESTEP 10 sec\nDURATION_RUN 0.5 hrs\nTRANSPORT_FORMULA VAN_RIJN\nSEDIMENT_GRAIN_SIZE 0.15 mm\n"
               "TOTAL_LOAD_CORR_FACTOR_CONSTANT 1\nGLOBAL_SEDIMENT_BALANCE ON\nMORPH_ACCEL_FACTOR 10\n"
               "INITIAL_CONDITION_FILE ic.h5\n");
    const std::string diag = run(dir);
    const auto cumulative = labelled_lines(diag, " Cumulative ");
    ASSERT_GE(cumulative.size(), 2u);
    const auto& bed = cumulative[cumulative.size() - 2];
    EXPECT_GT(std::fabs(bed.at(2)) + std::fabs(bed.at(3)), 0.1) << "m^3 exchanged with the bed";
    EXPECT_LT(std::fabs(last_cumulative_error(diag)), 0.01) << "percent";
  }
}

namespace {

// A channel of `columns` x 3 cells of `size` m over a flat bed `depth` m
// below the datum, closed but for a flux boundary of `flux` m^3/s on its
// west column and, with `level_out`, a water level held at 0 beyond its
// east column; with `level_in` instead of the flux, a water level held at
// that value beyond its west column. The boundaries' cell strings are in
// bnd.h5.
struct Channel {
  int columns;
  float size, depth, flux;
  bool level_out;
  float level_in = 0.0f;
};

template <class Dir>
void write_channel(const Dir& dir, const Channel& ch, const std::string& cards) {
  qel::test::GridFixture grid;
  grid.coords_i.clear();
  for (int i = 1; i <= ch.columns; ++i) grid.coords_i.push_back(ch.size * static_cast<float>(i));
  grid.coords_j = {ch.size, 2.0f * ch.size, 3.0f * ch.size};
  grid.cell_types = std::vector<int>(static_cast<size_t>(ch.columns * 3), 1);
  grid.depth = std::vector<float>(static_cast<size_t>(ch.columns * 3), ch.depth);
  qel::test::write_grid_file(dir.file("run_grid.h5"), grid);
  auto column = [&](int i) { return std::vector<int>{i, i + ch.columns, i + 2 * ch.columns}; };
  hid_t fid = -1, gid = -1;
  xmdf::create_file(dir.file("bnd.h5"), true, fid);
  for (const auto& [group, cells] : {std::pair{"West", column(1)}, std::pair{"East", column(ch.columns)}}) {
    xmdf::create_group(fid, group, gid);
    xmdf::write_property_int(gid, "Cells", 3, cells.data());
    xmdf::close_group(gid);
  }
  xmdf::close_file(fid);
  std::string boundaries = ch.level_in != 0.0f
                               ? "BOUNDARY_BEGIN\n  CELLSTRING bnd.h5 West\n  WSE_BEGIN\n    WSE_CONSTANT " +
                                     std::to_string(ch.level_in) + "\n  WSE_END\nBOUNDARY_END\n"
                               : "BOUNDARY_BEGIN\n  CELLSTRING bnd.h5 West\n  FLUX_BEGIN\n    FLUX_VALUE " +
                                     std::to_string(ch.flux) + "\n  FLUX_END\nBOUNDARY_END\n";
  if (ch.level_out)
    boundaries += "BOUNDARY_BEGIN\n  CELLSTRING bnd.h5 East\n  WSE_BEGIN\n    WSE_CONSTANT 0\n  WSE_END\nBOUNDARY_END\n";
  dir.write("run.qelcards", "QEL_VERSION 1.0\nBATHYMETRY_DATASET run_grid.h5 MyGrid/Datasets/Depth\n"
                            "GRID_CELL_TYPES MyGrid/PROPERTIES/CellTypes\nMANNINGS_N_CONSTANT 0.025\n"
                            "CALC_SEDIMENT_TRANSPORT ON\nSEDIMENT_GRAIN_SIZE 0.2\nTRANSPORT_FORMULA WU\n"
                            "TOTAL_LOAD_CORR_FACTOR_CONSTANT 1\nGLOBAL_SEDIMENT_BALANCE ON\n"
                            "WSE_OUT_TIMES_LIST 1\nSED_OUT_TIMES_LIST 1\nMORPH_OUT_TIMES_LIST 1\n" +
                                cards + boundaries + "END_PARAMETERS\n");
}

// The sediment in the channel at output t, kg: the bed change and
// (level - bed) x C over its cells.
double channel_sediment(const std::string& sol, const Channel& ch, size_t t) {
  const auto morph = steps_of(sol, "Morphology_Change"), conc = steps_of(sol, "Concentration"),
             level = steps_of(sol, "Water_Elevation");
  double kg = 0.0;
  const double area = double(ch.size) * ch.size;
  for (size_t c = 0; c < morph[t].size(); ++c)
    kg += area * (morph[t][c] * solid * rho_s + (double(level[t][c]) + ch.depth - morph[t][c]) * conc[t][c]);
  return kg;
}

}  // namespace

TEST(SedimentInflowProgram, AGivenRateIsWhatEntersAndWhatTheBalanceBooks) {
  // SEDIMENT_INFLOW_TRANSPORT_RATE 0.01 kg/m/s over the 60 m of a channel's
  // west side for 0.5 h: 1080 kg. 30 x 3 cells of 20 m, 2 m deep, closed
  // but for that side; a flow too weak to erode. Before, the face let in
  // the concentration rate / (h U) of its cell with its coefficient, which
  // added the diffusive exchange and its cell's h U (not the face's flow):
  // 1157 kg entered (1280 kg with a ramp of 0.25 h), and the balance took
  // the cell's velocity for the face's and printed 3.4 % (8.5 %). A level
  // boundary 2 mm above the still channel lets in a weak flow: the ghost
  // held the cap of 200 kg/m^3 whenever the cell's h U was below rate / 200.
  struct Case {
    const char* name;
    Channel channel;
    std::string cards;
    bool rate_met;  // the flow can carry the whole rate
  };
  const Case cases[] = {
      {"flux, no ramp", {30, 20.0f, 2.0f, 1.0f, false}, "", true},
      {"flux, ramp 0.25 h", {30, 20.0f, 2.0f, 1.0f, false}, "DURATION_RAMP 0.25 hrs\n", true},
      {"level 2 mm above", {30, 20.0f, 2.0f, 0.0f, false, 0.002f}, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir(std::to_string(static_cast<int>(&c - cases)));
    write_channel(dir, c.channel,
                  "HYDRO_TIMESTEP 30 sec\nDURATION_RUN 0.5 hrs\nSEDIMENT_INFLOW_BC INFLOW_RATE\n"
                  "SEDIMENT_INFLOW_TRANSPORT_RATE 0.01\nTIME_LIST_1 1 0 0.5 0.5\n" +
                      (c.cards.empty() ? std::string("DURATION_RAMP 0\n") : c.cards));
    const std::string diag = run(dir);
    EXPECT_NE(diag.find("  Inflow Condition:             INFLOW_RATE, 0.01 kg/m/s\n"), std::string::npos);
    const double given = 0.01 * 60.0 * 1800.0;
    const double found = channel_sediment(dir.file("run_sol.h5"), c.channel, 1) -
                         channel_sediment(dir.file("run_sol.h5"), c.channel, 0);
    // What the balance booked as coming in through the open faces.
    const auto cumulative = labelled_lines(diag, " Cumulative ");
    ASSERT_GE(cumulative.size(), 2u);
    EXPECT_NEAR(-cumulative[cumulative.size() - 2].at(1) * rho_s, found, 1e-3 * found) << "kg, four digits printed";
    // What the report line says the faces let in, step by step.
    double through = 0.0;
    for (const auto& row : labelled_lines(diag, " Total Inflow Sediment Transport Rate Through The Boundary Faces: "))
      through += row.at(0) * 30.0;
    if (c.rate_met) {
      EXPECT_NEAR(through, found, 1e-4 * found) << "kg";
      EXPECT_NEAR(found, given, 0.01 * given) << "kg";
      EXPECT_LT(std::fabs(last_cumulative_error(diag)), 0.01) << "percent";
    } else {
      // Water goes in and out of the level boundary: what the faces let in
      // is at least what is found, and never more than the rate.
      EXPECT_GT(found, 0.0);
      EXPECT_GE(through, found);
      EXPECT_LE(through, given * (1.0 + 1e-4)) << "kg";
    }
  }
}

TEST(SedimentChannelProgram, ThroughFlowChannelBalancesUnderClearWater) {
  // 20 x 3 cells of 50 m, 1 m deep: 20 m^3/s of clear water into each west
  // cell, the level held at 0 beyond the east side; the current erodes the
  // 0.2 mm sand for an hour and carries it out. What the equations carried
  // out through the east faces is what the balance books (the cell's
  // velocity times the ghost's concentration was booked before).
  const Channel ch{20, 50.0f, 1.0f, 20.0f, true};
  TempDir dir;
  write_channel(dir, ch,
                "HYDRO_TIMESTEP 30 sec\nDURATION_RUN 1 hrs\nDURATION_RAMP 0.1 hrs\nSEDIMENT_INFLOW_BC CLEAR_WATER\n"
                "TIME_LIST_1 1 0 1 1\n");
  const std::string diag = run(dir);
  const auto cumulative = labelled_lines(diag, " Cumulative ");
  ASSERT_GE(cumulative.size(), 2u);
  EXPECT_GT(cumulative[cumulative.size() - 2].at(1), 0.0) << "m^3 carried out";
  EXPECT_LT(std::fabs(last_cumulative_error(diag)), 0.01) << "percent";
}

TEST(SedimentStorageProgram, OneAndFourThreadsWriteTheSameOnTheTeam) {
  // A basin of 24 x 6 cells of 100 m: 2 m deep for 18 columns, then a beach
  // rising to 0.6 m above the datum, under a level 0.3 cos(pi x / L) at
  // rest; salt 30 ppt west of the middle and 10 east; Van Rijn's load of
  // 0.15 mm sand. The shore wets and dries, the bed moves. The loops run on
  // the team at this size (QEL_TEAM_MIN_CELLS 0).
  const Basin basin{24, 6, 100.0f, [](float x) { return x < 1800.0f ? -2.0f : -2.0f + 2.6f * (x - 1800.0f) / 600.0f; },
                    [](float x) { return 0.3f * std::cos(3.14159265f * x / 2400.0f); }, -1.0f,
                    [](float x) { return x < 1200.0f ? 30.0f : 10.0f; }};
  const qel::test::TeamOnEveryGrid team;
  std::map<std::string, std::vector<std::vector<float>>> results[2];
  std::string diags[2];
  for (int run_no = 0; run_no < 2; ++run_no) {
    SCOPED_TRACE(run_no == 0 ? "1 thread" : "4 threads");
    TempDir dir(run_no == 0 ? "one" : "four");
    write_case(dir, basin,
               std::string("NUM_THREADS ") + (run_no == 0 ? "1" : "4") +
                   "\nHYDRO_TIMESTEP 10 sec\nDURATION_RUN 0.15 hrs\nTRANSPORT_FORMULA VAN_RIJN\n"
                   "SEDIMENT_GRAIN_SIZE 0.15 mm\nGLOBAL_SEDIMENT_BALANCE ON\nCALC_SALINITY ON\n"
                   "INITIAL_CONDITION_FILE ic.h5\nTIME_LIST_1 1 0 0.15 0.05\nWSE_OUT_TIMES_LIST 1\n"
                   "SED_OUT_TIMES_LIST 1\nMORPH_OUT_TIMES_LIST 1\nSALT_OUT_TIMES_LIST 1\n");
    diags[run_no] = run(dir);
    for (const char* name : {"Water_Elevation", "Concentration", "Morphology_Change", "Salinity"})
      results[run_no][name] = steps_of(dir.file("run_sol.h5"), name);
  }
  EXPECT_NE(diags[1].find("    Team Threshold (QEL_TEAM_MIN_CELLS):  0 cells\n"), std::string::npos);
  EXPECT_EQ(diags[1].find("Cell Loops"), std::string::npos);
  for (const auto& [name, steps] : results[0]) {
    ASSERT_EQ(steps.size(), 4u) << name;
    EXPECT_EQ(results[1][name], steps) << name;
  }
  // The steps' lines alike (the set-up's name the run's directory).
  const auto steps_lines = [](const std::string& diag) {
    return qel::test::without_clock_lines(diag.substr(std::min(diag.find("START OF SIMULATION"), diag.size())));
  };
  EXPECT_EQ(steps_lines(diags[0]), steps_lines(diags[1]));
  // The shore wet and dried: some cell of the beach is dry at one output
  // and wet at another.
  const auto& level = results[0]["Water_Elevation"];
  bool changed = false;
  for (size_t c = 0; c < level[0].size(); ++c)
    for (size_t t = 1; t < level.size(); ++t) changed = changed || ((level[t][c] == -999.0f) != (level[0][c] == -999.0f));
  EXPECT_TRUE(changed);
}
