// A straight channel through the qel program: a discharge enters at the
// west end through a cellstring group that also carries a sediment series,
// and a constant water level holds the east end. Single size, WU capacity.
// Every step reports the specified and the calculated inflow rate, which
// agree on the wet inflow string; the bed changes; runs on one and four
// threads write the same results. Without the series, on a bed sloping as
// the friction slope, the flow is uniform and the sand moves at capacity;
// in the program's own loop, what the boundary faces let in and out is what
// the bed and the water gain.
#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BND_DATA.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "SED_DATA.h"
#include "io/xmdf.h"
#include "run/flow_init.h"
#include "numerics/conv_schemes.h"
#include "output/h5_read.h"
#include "sediment/sediment.h"
#include "sediment/sediment_iteration.h"
#include "support/flow_run_helpers.h"
#include "support/run_helpers.h"
#include "support/run_program.h"
#include "sediment_balance_text.h"
#include "support/xmdf_fixture.h"

using qel::test::read_file;
using qel::test::last_sediment_balance;
using qel::test::last_line_values;

namespace {

constexpr int ni = 12, nj = 3;  // the channel of most tests

// The channel's shape: its columns of 50 m and the fall of its bed per
// metre eastwards.
struct Shape {
  int columns = ni;
  float slope = 0.0f;
};

// Input-grid cells of column i (i fastest) of a channel of `columns`.
std::vector<int> column(int i, int columns = ni) {
  std::vector<int> cells;
  for (int j = 1; j <= nj; ++j) cells.push_back(i + columns * (j - 1));
  return cells;
}

// The channel: columns of 50 m, three rows, 20 m^3/s entering each west
// cell (60 m^3/s in all) and the level held at 0 in the ghost cells east of
// the last column. The bed lies 1 m below that level in those ghost cells
// and rises westwards by the slope. channel_bnd.h5 holds the two boundary
// strings, the inflow group with a sediment series of 2 kg/s.
template <class Dir>
std::string write_channel(const Dir& dir, const std::string& cards, const Shape& shape = {}) {
  const int n = shape.columns;
  qel::test::GridFixture grid;
  grid.coords_i.clear();
  for (int i = 1; i <= n; ++i) grid.coords_i.push_back(50.0f * i);
  grid.coords_j = {50.0f, 100.0f, 150.0f};
  grid.cell_types = std::vector<int>(n * nj, 1);
  grid.depth.clear();
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= n; ++i) grid.depth.push_back(1.0f - shape.slope * 50.0f * static_cast<float>(n + 1 - i));
  qel::test::write_grid_file(dir.file("channel_grid.h5"), grid);

  hid_t fid = -1, gid = -1;
  EXPECT_EQ(xmdf::create_file(dir.file("channel_bnd.h5"), true, fid), 0);
  const std::vector<float> times = {0.0f, 100.0f}, rate = {2.0f, 2.0f};
  for (const auto& [group, cells] : {std::pair{"Inflow", column(1, n)}, std::pair{"Outflow", column(n, n)}}) {
    EXPECT_EQ(xmdf::create_group(fid, group, gid), 0);
    xmdf::write_property_int(gid, "Cells", nj, cells.data());
    if (std::string(group) == "Inflow") {
      xmdf::write_property_float(gid, "Sed_Times", 2, times.data());
      xmdf::write_property_float(gid, "Sediment", 2, rate.data());
    }
    xmdf::close_group(gid);
  }
  xmdf::close_file(fid);

  dir.write("channel.qelcards",
            "QEL_VERSION 1.0\nHYDRO_TIMESTEP 120 sec\nDURATION_RUN 2 hrs\nDURATION_RAMP 0.25 hrs\n"
            "BATHYMETRY_DATASET channel_grid.h5 MyGrid/Datasets/Depth\nGRID_CELL_TYPES MyGrid/PROPERTIES/CellTypes\n"
            "MANNINGS_N_CONSTANT 0.025\n"
            "CALC_SEDIMENT_TRANSPORT ON\nSEDIMENT_GRAIN_SIZE 0.2\n"
            "GLOBAL_SEDIMENT_BALANCE ON\n"
            "TIME_LIST_1 1 0 2 1\nSED_OUT_TIMES_LIST 1\nMORPH_OUT_TIMES_LIST 1\n"
            "BOUNDARY_BEGIN\n  CELLSTRING channel_bnd.h5 Inflow\n  FLUX_BEGIN\n    FLUX_VALUE 20\n  FLUX_END\n"
            "BOUNDARY_END\n"
            "BOUNDARY_BEGIN\n  CELLSTRING channel_bnd.h5 Outflow\n  WSE_BEGIN\n    WSE_CONSTANT 0\n  WSE_END\n"
            "BOUNDARY_END\n" +
                cards + "END_PARAMETERS\n");
  return dir.file("channel.qelcards");
}

// The inflow group without its sediment series: the boundary lets in the
// capacity of its cells.
template <class Dir>
void drop_series(const Dir& dir) {
  hid_t fid = -1, gid = -1;
  ASSERT_EQ(xmdf::open_file(dir.file("channel_bnd.h5"), false, fid), 0);
  ASSERT_EQ(xmdf::open_group(fid, "Inflow", gid), 0);
  H5Ldelete(gid, "Sed_Times", H5P_DEFAULT);
  xmdf::close_file(fid);
}

// The card file with its run length and listed output times changed.
template <class Dir>
void run_for_hours(const Dir& dir, int hours) {
  std::string cards = read_file(dir.file("channel.qelcards"));
  const std::string h = std::to_string(hours);
  cards.replace(cards.find("DURATION_RUN 2 hrs"), 18, "DURATION_RUN " + h + " hrs");
  cards.replace(cards.find("TIME_LIST_1 1 0 2 1"), 19, "TIME_LIST_1 1 0 " + h + " 1");
  dir.write("channel.qelcards", cards);
}

// The numbers of the report lines that start with `label`, in order.
std::vector<double> rates(const std::string& text, const std::string& label) {
  std::vector<double> values;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const size_t at = line.find(label);
    if (at == std::string::npos) continue;
    values.push_back(std::stod(line.substr(at + label.size())));
  }
  return values;
}

// The numbers after `label` on every line that holds it.
std::vector<double> numbers_after(const std::string& text, const std::string& label) { return rates(text, label); }

// Every step of a scalar dataset of the solution file.
std::vector<std::vector<float>> dataset_steps(const std::string& file, const std::string& path) {
  std::vector<std::vector<float>> steps;
  hid_t fid = -1, did = -1;
  if (xmdf::open_file(file, true, fid) < 0) return steps;
  if (xmdf::open_group(fid, path, did) >= 0) {
    int nt = 0, n = 0;
    xmdf::num_timesteps(did, nt);
    xmdf::num_values(did, n);
    for (int k = 1; k <= nt; ++k) {
      std::vector<float> v(static_cast<size_t>(n));
      xmdf::read_scalar_timestep(did, k, n, v.data());
      steps.push_back(v);
    }
  }
  xmdf::close_file(fid);
  return steps;
}

}  // namespace

TEST(SedimentChannel, InflowSeriesReportsAndMovesTheBedAlikeOnOneAndFourThreads) {
  const qel::test::TeamOnEveryGrid team;  // the loops of a small grid on the threads too
  const std::string specified = "Specified Total Inflow Sediment Transport Rate: ";
  const std::string calculated = "Calculated Total Inflow Sediment Transport Rate: ";
  std::string diag[2];
  std::vector<std::vector<float>> morph[2], conc[2];
  int run = 0;
  for (const char* threads : {"1", "4"}) {
    SCOPED_TRACE(threads);
    qel::test::TempDir dir;
    const auto result = qel::test::run_program(
        qel::test::qel_program(), {write_channel(dir, std::string("NUM_THREADS ") + threads + "\nTRANSPORT_FORMULA WU\n")});
    ASSERT_EQ(result.exit_status, 0) << result.output;
    diag[run] = read_file(dir.file("QEL_DIAG.txt"));
    EXPECT_EQ(diag[run].find("ERROR"), std::string::npos) << diag[run];

    // One pair of lines per step (60 steps of 2 minutes): the specified rate
    // on the console only, the calculated one on both.
    const std::vector<double> given = rates(result.output, specified), calc = rates(result.output, calculated);
    ASSERT_EQ(given.size(), 60u) << result.output;
    ASSERT_EQ(calc.size(), 60u);
    EXPECT_EQ(rates(diag[run], specified).size(), 0u);
    EXPECT_EQ(rates(diag[run], calculated), calc);
    // The ramp of 15 minutes scales the series; after it the full 2 kg/s
    // enters, all of it through the wet inflow faces.
    for (size_t n = 0; n < given.size(); ++n) {
      const double t = (n + 1) * 120.0 / 3600.0;
      if (t >= 0.25) {
        EXPECT_NEAR(given[n], 2.0, 1e-5) << n;
        EXPECT_NEAR(calc[n], given[n], 1e-5 * given[n]) << n;
      } else {
        EXPECT_LT(given[n], 2.0) << n;
      }
    }
    // What the equations let in through the inflow faces, in the diagnostic
    // file: each face's share of the series, carried by the face's flow
    // alone, every step, ramp included (the cell's h U, which the spread
    // divided by, was below the face's flow, and the face's coefficient added
    // a diffusive exchange: 7 % more).
    const std::vector<double> let_in = rates(diag[run], "Total Inflow Sediment Transport Rate Through The Boundary Faces: ");
    ASSERT_EQ(let_in.size(), 60u) << diag[run];
    for (size_t n = 0; n < let_in.size(); ++n) EXPECT_NEAR(let_in[n], given[n], 1e-5 * given[n]) << n;
    const std::string sol = dir.file("channel_sol.h5");
    morph[run] = dataset_steps(sol, "Simulation/Morphology_Change");
    conc[run] = dataset_steps(sol, "Simulation/Concentration");
    ++run;
  }
  // Listed times 0, 1 and 2 h; the bed has moved by the end.
  ASSERT_EQ(morph[0].size(), 3u);
  ASSERT_EQ(conc[0].size(), 3u);
  float largest = 0.0f;
  for (float dz : morph[0][2]) largest = std::max(largest, std::fabs(dz));
  EXPECT_GT(largest, 0.0f);
  float inflow_conc = 0.0f;
  for (int c : column(1)) inflow_conc = std::max(inflow_conc, conc[0][2][static_cast<size_t>(c - 1)]);
  EXPECT_GT(inflow_conc, 0.0f);
  EXPECT_EQ(morph[0], morph[1]);
  EXPECT_EQ(conc[0], conc[1]);
  EXPECT_EQ(qel::test::without_clock_lines(diag[0]), qel::test::without_clock_lines(diag[1]));
}

TEST(SedimentChannel, BadSedimentStringsEndTheRun) {
  struct Case {
    std::string cards;
    std::string lines;  // {dir} stands for the run's directory
  };
  const std::vector<Case> cases = {
      {"SEDIMENT_FLUX_CELLSTRING none.h5 Strings/A\n",
       "\nERROR: Could not find sediment boundary flux file: {dir}none.h5\n"},
      // The outflow group carries no series: a class series without the
      // total names its missing class.
      {"SEDIMENT_FLUX_CELLSTRING channel_bnd.h5 Outflow\nSEDIMENT_SOURCE_CELLSTRING channel_bnd.h5 Bad\n",
       "\nERROR: Invalid input format for sediment source\n  File: {dir}channel_bnd.h5\n  Group: Bad\n"
       "  Property Sediment_1 is missing\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cards);
    qel::test::TempDir dir;
    const std::string card_file = write_channel(dir, c.cards);
    hid_t fid = -1, gid = -1;
    ASSERT_EQ(xmdf::open_file(dir.file("channel_bnd.h5"), false, fid), 0);
    const std::vector<float> times = {0.0f};
    const std::vector<int> cells = {18};
    xmdf::create_group(fid, "Bad", gid);
    xmdf::write_property_float(gid, "Sed_Times", 1, times.data());
    xmdf::write_property_int(gid, "Cells", 1, cells.data());
    xmdf::close_file(fid);
    std::string lines = c.lines;
    lines.replace(lines.find("{dir}"), 5, dir.dir());
    const auto result = qel::test::run_program(qel::test::qel_program(), {card_file});
    EXPECT_EQ(result.exit_status, 1) << result.output;
    EXPECT_NE(result.output.find(lines), std::string::npos) << result.output;
    EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find(lines), std::string::npos);
  }
}

TEST(SedimentChannel, EachCapacityFormulaTransportsAndBalances) {
  // The channel without a sediment series (the inflow at capacity), flow
  // only, for the four formulas of the wave-current family: capacity in the
  // moving water, the step line every step, and a sediment balance whose
  // step error stays small.
  for (const char* formula : {"LUND-VRAX", "VAN_RIJN", "WATANABE", "SOULSBY"}) {
    SCOPED_TRACE(formula);
    qel::test::TempDir dir;
    const std::string card_file =
        write_channel(dir, std::string("TRANSPORT_FORMULA ") + formula + "\nCAPAC_OUTPUT ON\n");
    drop_series(dir);
    const auto result = qel::test::run_program(qel::test::qel_program(), {card_file});
    ASSERT_EQ(result.exit_status, 0) << result.output;
    const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
    EXPECT_EQ(result.output.find("Inflow Sediment Transport Rate"), std::string::npos);
    size_t step_lines = 0;
    for (size_t at = diag.find("\n   Ct("); at != std::string::npos; at = diag.find("\n   Ct(", at + 1)) ++step_lines;
    EXPECT_EQ(step_lines, 60u) << diag;
    const std::vector<double> errors = numbers_after(diag, " Current Sediment Percent Mass Error:  ");
    ASSERT_EQ(errors.size(), 60u);
    // After the ramp the step error stays within a few percent: below 1 %
    // with VAN_RIJN and SOULSBY, up to about 4 % with LUND-VRAX and 7.5 %
    // with WATANABE, whose loads change most along the inflow cells. The
    // balance takes the boundary efflux from the boundary cell's velocity and
    // depth, the equations from the face flux (with the face flux the error
    // stays below 0.5 % for all four).
    for (size_t n = 10; n < errors.size(); ++n) EXPECT_LT(std::fabs(errors[n]), 10.0) << "step " << n + 1;
    const auto capacity = dataset_steps(dir.file("channel_sol.h5"), "Simulation/Capacity");
    ASSERT_EQ(capacity.size(), 3u);
    float largest = 0.0f;
    for (int j = 1; j <= nj; ++j) largest = std::max(largest, capacity[2][static_cast<size_t>(ni / 2 + ni * (j - 1) - 1)]);
    EXPECT_GT(largest, 0.0f);
  }
}

TEST(SedimentChannel, HotStartedHalfwayEndsAsTheWholeRun) {
  const qel::test::TeamOnEveryGrid team;  // the loops of a small grid on the threads too
  // The whole run writes a hot-start file at 1 h; a run started from it in
  // a fresh directory ends with the same bed, concentrations, balance and
  // inflow report, on one thread and on four.
  for (const char* threads : {"1", "4"}) {
    SCOPED_TRACE(threads);
    const std::string common = std::string("NUM_THREADS ") + threads + "\nTRANSPORT_FORMULA WU\nCAPAC_OUTPUT ON\n";
    qel::test::TempDir root;
    const qel::test::RunDir whole(root, "whole"), second(root, "second");
    const auto first =
        qel::test::run_program(qel::test::qel_program(), {write_channel(whole, common + "HOT_START_TIME 1\n")});
    ASSERT_EQ(first.exit_status, 0) << first.output;
    std::filesystem::copy_file(whole.file("Hot_Start.h5"), second.file("restart.h5"));
    const auto continued = qel::test::run_program(
        qel::test::qel_program(), {write_channel(second, common + "INITIAL_CONDITION_FILE restart.h5\n")});
    ASSERT_EQ(continued.exit_status, 0) << continued.output;
    const std::string calculated = "Calculated Total Inflow Sediment Transport Rate: ";
    EXPECT_EQ(rates(continued.output, calculated).size(), 30u);
    EXPECT_EQ(rates(continued.output, calculated).back(), rates(first.output, calculated).back());
    for (const char* name : {"Morphology_Change", "Concentration", "Capacity"}) {
      const auto a = dataset_steps(whole.file("channel_sol.h5"), std::string("Simulation/") + name);
      const auto b = dataset_steps(second.file("channel_sol.h5"), std::string("Simulation/") + name);
      ASSERT_FALSE(a.empty()) << name;
      ASSERT_FALSE(b.empty()) << name;
      EXPECT_EQ(a.back(), b.back()) << name;
    }
    const std::string balance = last_sediment_balance(read_file(whole.file("QEL_DIAG.txt")));
    EXPECT_FALSE(balance.empty());
    EXPECT_EQ(last_sediment_balance(read_file(second.file("QEL_DIAG.txt"))), balance);
  }
}

namespace {

// Every dataset the whole run's solution file holds is in the continued run's
// file, and at every time both list it holds the same values, bit for bit.
// `compared` counts the times compared.
void expect_same_at_common_times(const std::string& whole, const std::string& continued, size_t& compared) {
  namespace h5 = qel::test::h5;
  const auto names = h5::children(whole, "/Simulation");
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string path = "/Simulation/" + name;
    if (!h5::exists(continued, path + "/Times")) {
      ADD_FAILURE() << "the continued run does not write " << name;
      continue;
    }
    const auto times_a = h5::values<double>(whole, path + "/Times");
    const auto times_b = h5::values<double>(continued, path + "/Times");
    const auto values_a = h5::values<float>(whole, path + "/Values");
    const auto values_b = h5::values<float>(continued, path + "/Values");
    const size_t n = values_a.size() / times_a.size();
    ASSERT_EQ(values_b.size(), n * times_b.size());
    for (size_t kb = 0; kb < times_b.size(); ++kb) {
      const auto at = std::find(times_a.begin(), times_a.end(), times_b[kb]);
      if (at == times_a.end()) continue;
      const size_t ka = static_cast<size_t>(at - times_a.begin());
      EXPECT_EQ(std::vector<float>(values_b.begin() + kb * n, values_b.begin() + (kb + 1) * n),
                std::vector<float>(values_a.begin() + ka * n, values_a.begin() + (ka + 1) * n))
          << "at " << times_b[kb] << " h";
      ++compared;
    }
  }
}

}  // namespace

TEST(SedimentChannel, ContinuedRunsEqualTheWholeRunAtEveryOutput) {
  const qel::test::TeamOnEveryGrid team;  // the loops of a small grid on the threads too
  // The channel with a single size stirred by constant waves, and with
  // three classes in five layers (hiding, avalanching, accelerated
  // morphology), runs 2 h whole, writing a hot start at 0.9 h, between two
  // outputs. The run continued from that file in a fresh directory writes,
  // at every output time the two share, the same flow, bed, fractions,
  // concentrations and transport as the whole run, and the same rows of the
  // observation cells' series, on one thread and on four.
  struct Case { const char* what; std::string cards; };
  const Case cases[] = {
      {"single size", "TRANSPORT_FORMULA VAN_RIJN\nCONSTANT_WAVE_HEIGHT 0.5\nCONSTANT_WAVE_PERIOD 6\n"},
      {"three classes in five layers",
       "TRANSPORT_FORMULA WU\nMULTIPLE_GRAIN_SIZES 3 0.1 0.2 0.4\nBED_LAYERS_MAX_NUMBER 5\n"
       "BED_LAYERS_THICKNESS_CONSTANT 0.1\nSEDIMENT_SIZE_CLASS_FRACTIONS 3 1 1 1\nHIDING_EXPOSURE_FORMULA WU\n"
       "USE_AVALANCHING ON\nMORPH_ACCEL_FACTOR 20\n"},
  };
  const std::string output =
      "CAPAC_OUTPUT ON\nTIME_LIST_2 1 0 2 0.25\nWSE_OUT_TIMES_LIST 2\nVEL_OUT_TIMES_LIST 2\nSED_OUT_TIMES_LIST 2\n"
      "MORPH_OUT_TIMES_LIST 2\nBED_OUT_TIMES_LIST 2\nSEDMIX_OUT_TIMES_LIST 2\nTRANS_OUT_TIMES_LIST 2\n"
      "STRESS_OUT_TIMES_LIST 2\nEDDY_OUT_TIMES_LIST 2\n"
      "Q_TRANS_OBS_CELLS_BEGIN\n14\n20\nQ_TRANS_OBS_CELLS_END\nBED_OBS_CELLS_BEGIN\n14\nBED_OBS_CELLS_END\n";
  for (const Case& c : cases) {
    for (const char* threads : {"1", "4"}) {
      SCOPED_TRACE(std::string(c.what) + ", threads " + threads);
      const std::string common = std::string("NUM_THREADS ") + threads + "\n" + output + c.cards;
      qel::test::TempDir root;
      const qel::test::RunDir whole(root, "whole"), second(root, "second");
      const auto first =
          qel::test::run_program(qel::test::qel_program(), {write_channel(whole, common + "HOT_START_TIME 0.9\n")});
      ASSERT_EQ(first.exit_status, 0) << first.output;
      std::filesystem::copy_file(whole.file("Hot_Start.h5"), second.file("restart.h5"));
      const auto continued = qel::test::run_program(
          qel::test::qel_program(), {write_channel(second, common + "INITIAL_CONDITION_FILE restart.h5\n")});
      ASSERT_EQ(continued.exit_status, 0) << continued.output;
      // The five outputs from 1 h to 2 h in every dataset.
      size_t compared = 0;
      expect_same_at_common_times(whole.file("channel_sol.h5"), second.file("channel_sol.h5"), compared);
      EXPECT_EQ(compared, 5 * qel::test::h5::children(whole.file("channel_sol.h5"), "/Simulation").size());
      // The bed moved after the restart.
      const auto bed = dataset_steps(second.file("channel_sol.h5"), "Simulation/Morphology_Change");
      ASSERT_EQ(bed.size(), 5u);
      EXPECT_NE(bed.front(), bed.back());
      // Every row of the continued series, from its start time on, is a row
      // of the whole run's.
      for (const char* series : {"channel_Csus.txt", "channel_qtx.txt", "channel_bed.txt"}) {
        SCOPED_TRACE(series);
        const std::string rows = read_file(second.file(series)), all = read_file(whole.file(series));
        std::istringstream in(rows);
        std::string row;
        size_t n = 0;
        while (std::getline(in, row)) {
          if (row.empty() || row[0] == '%') continue;
          EXPECT_NE(all.find("\n" + row + "\n"), std::string::npos) << row;
          ++n;
        }
        EXPECT_GE(n, 33u);
      }
    }
  }
}

namespace {

// Wave datasets on the channel's grid file (run mode 4): two steps 2 h apart
// of constant height `hs` (m), period 6 s, direction 0 (along the channel),
// no dissipation and no forcing, so the flow is the same for every height.
template <class Dir>
std::string wave_dataset_cards(const Dir& dir, float hs) {
  const std::string file = dir.file("channel_grid.h5");
  const std::vector<double> times = {0.0, 7200.0};
  const size_t n = static_cast<size_t>(ni * nj);
  auto constant = [&](float v) { return std::vector<std::vector<float>>(2, std::vector<float>(n, v)); };
  qel::test::write_dataset(file, qel::test::in_seconds(qel::test::scalar_dataset("MyGrid/Datasets/Wave_Height", times, constant(hs))));
  qel::test::write_dataset(file, qel::test::in_seconds(qel::test::scalar_dataset("MyGrid/Datasets/Wave_Period", times, constant(6.0f))));
  qel::test::write_dataset(file, qel::test::in_seconds(qel::test::scalar_dataset("MyGrid/Datasets/Wave_Direction", times, constant(0.0f))));
  qel::test::write_dataset(file, qel::test::in_seconds(qel::test::scalar_dataset("MyGrid/Datasets/Wave_Dissipation", times, constant(0.0f))));
  qel::test::write_dataset(file, qel::test::in_seconds(qel::test::vector_dataset("MyGrid/Datasets/Wave_Forcing", times,
                                                           std::vector<std::vector<float>>(2, std::vector<float>(2 * n, 0.0f)))));
  return "WAVE_HEIGHT_DATASET channel_grid.h5 MyGrid/Datasets/Wave_Height\n"
         "WAVE_PERIOD_DATASET channel_grid.h5 MyGrid/Datasets/Wave_Period\n"
         "WAVE_DIRECTION_DATASET channel_grid.h5 MyGrid/Datasets/Wave_Direction\n"
         "WAVE_DISS_DATASET channel_grid.h5 MyGrid/Datasets/Wave_Dissipation\n"
         "WAVE_RSTRESS_DATASET channel_grid.h5 MyGrid/Datasets/Wave_Forcing\n";
}

}  // namespace

TEST(SedimentChannel, WaveDatasetsStirTheSandAlikeOnOneAndFourThreads) {
  const qel::test::TeamOnEveryGrid team;  // the loops of a small grid on the threads too
  // The channel at capacity (no series) with LUND-VRAX and wave-induced
  // transport, its waves read from datasets. Waves of 0.4 m add orbital
  // stress to the current's: more capacity and more bed change than the
  // same run under waves of zero height.
  struct Run {
    const char* threads;
    float hs;
    std::string diag;
    std::vector<std::vector<float>> capacity, morph, conc;
  };
  std::vector<Run> runs = {{"1", 0.4f, {}, {}, {}, {}}, {"4", 0.4f, {}, {}, {}, {}}, {"1", 0.0f, {}, {}, {}, {}}};
  for (Run& run : runs) {
    SCOPED_TRACE(std::string(run.threads) + " threads, height " + std::to_string(run.hs));
    qel::test::TempDir dir;
    const std::string card_file =
        write_channel(dir, std::string("NUM_THREADS ") + run.threads +
                               "\nTRANSPORT_FORMULA LUND-VRAX\nWAVE_INDUCED_SED_TRANS ON\nCAPAC_OUTPUT ON\n");
    drop_series(dir);
    const std::string waves = wave_dataset_cards(dir, run.hs);
    std::string cards = read_file(card_file);
    cards.insert(cards.find("END_PARAMETERS"), waves);
    dir.write("channel.qelcards", cards);

    const auto result = qel::test::run_program(qel::test::qel_program(), {card_file});
    ASSERT_EQ(result.exit_status, 0) << result.output;
    run.diag = read_file(dir.file("QEL_DIAG.txt"));
    EXPECT_EQ(run.diag.find("ERROR"), std::string::npos) << run.diag;
    EXPECT_NE(run.diag.find("Wave Height Dataset:            MyGrid/Datasets/Wave_Height\n"), std::string::npos);
    size_t step_lines = 0;
    for (size_t at = run.diag.find("\n   Ct("); at != std::string::npos; at = run.diag.find("\n   Ct(", at + 1))
      ++step_lines;
    EXPECT_EQ(step_lines, 60u);
    EXPECT_EQ(numbers_after(run.diag, " Current Sediment Percent Mass Error:  ").size(), 60u);
    const std::string sol = dir.file("channel_sol.h5");
    run.capacity = dataset_steps(sol, "Simulation/Capacity");
    run.morph = dataset_steps(sol, "Simulation/Morphology_Change");
    run.conc = dataset_steps(sol, "Simulation/Concentration");
    ASSERT_EQ(run.capacity.size(), 3u);
    ASSERT_EQ(run.morph.size(), 3u);
  }
  const Run &waves = runs[0], &calm = runs[2];
  // Cell by cell along the middle of the channel (clear of both ends) the
  // waves raise the capacity; in all the bed moves more.
  for (int i = 3; i <= ni - 2; ++i) {
    const size_t c = static_cast<size_t>(i + ni - 1);
    EXPECT_GT(waves.capacity[2][c], calm.capacity[2][c]) << "column " << i;
  }
  double moved_waves = 0.0, moved_calm = 0.0;
  for (size_t c = 0; c < waves.morph[2].size(); ++c) {
    moved_waves += std::fabs(waves.morph[2][c]);
    moved_calm += std::fabs(calm.morph[2][c]);
  }
  EXPECT_GT(moved_waves, moved_calm);
  EXPECT_EQ(runs[0].capacity, runs[1].capacity);
  EXPECT_EQ(runs[0].morph, runs[1].morph);
  EXPECT_EQ(runs[0].conc, runs[1].conc);
  EXPECT_EQ(qel::test::without_clock_lines(runs[0].diag), qel::test::without_clock_lines(runs[1].diag));
}

TEST(SedimentChannel, SteadyUniformFlowCarriesItsCapacity) {
  // 24 columns on a bed falling 1e-4 per metre: with Manning's n of 0.025,
  // 0.4 m^2/s runs uniformly 1 m deep (normal depth (n q / sqrt(S))^0.6).
  // The boundary lets in the capacity of its cells. Once the flow is steady
  // the sand moves at capacity along the channel and the bed stays.
  const Shape shape{24, 1.0e-4f};
  qel::test::TempDir dir;
  const std::string card_file = write_channel(dir, "TRANSPORT_FORMULA WU\nCAPAC_OUTPUT ON\n", shape);
  drop_series(dir);
  run_for_hours(dir, 6);
  const auto result = qel::test::run_program(qel::test::qel_program(), {card_file});
  ASSERT_EQ(result.exit_status, 0) << result.output;
  const std::string sol = dir.file("channel_sol.h5");
  const auto capacity = dataset_steps(sol, "Simulation/Capacity");
  const auto conc = dataset_steps(sol, "Simulation/Concentration");
  const auto morph = dataset_steps(sol, "Simulation/Morphology_Change");
  ASSERT_EQ(capacity.size(), 7u);
  ASSERT_EQ(conc.size(), 7u);
  ASSERT_EQ(morph.size(), 7u);
  // Clear of the ends: the inflow cells run slower than the rest (the level
  // of a flux boundary's ghost is its cell's), so the first columns take in
  // less than the channel carries and pick up the rest from their bed; the
  // last column feels the held level.
  for (int i = 8; i <= shape.columns - 2; ++i)
    for (int c : column(i, shape.columns)) {
      const size_t at = static_cast<size_t>(c - 1);
      SCOPED_TRACE("cell " + std::to_string(c));
      ASSERT_GT(capacity[6][at], 0.01f);
      EXPECT_NEAR(conc[6][at] / capacity[6][at], 1.0, 1.0e-4);
      // Steady: the last hour changed the load by no more than the outer
      // iteration's tolerance and the bed by less than a micrometre (the
      // bed keeps even the steps smaller than a float's spacing at it); the
      // bed moved while the flow was still growing.
      EXPECT_NEAR(conc[5][at], conc[6][at], 1.0e-5 * conc[6][at]);
      EXPECT_NE(morph[1][at], 0.0f);
      EXPECT_NEAR(morph[5][at], morph[6][at], 1.0e-6);
    }
}

namespace {

// The sediment carried through the open-boundary faces in the step just
// solved, kg, from the face flows and the concentrations either side: an
// inflow face lets in |q| Cg and the exchange (a - |q|) (Cg - C) of its
// coefficient a in the step's equation (recorded for the face; a face whose
// load is given carries it with its flow alone, a = |q|); an outflow face,
// closed to exchange, takes q C. The bed update has since rescaled each
// concentration by the ratio of the column's depth before and after the
// bed moved; the faces saw the solved value.
void boundary_transport(double& in, double& out) {
  using namespace BND_DATA;
  using SED_DATA::Ctk;
  const double dt = FLOW_DATA::dt;
  for (int k = 1; k <= SED_DATA::nsed; ++k) {
    for (int s = 1; s <= n_open_bnd; ++s)
      for (int m = 1; m <= open_bnd(s).nbcells; ++m) {
        const int i = open_bnd(s).cells(m), j = open_bnd(s).faces(m);
        const int g = GRID_DATA::cell2cell(j, i);
        const double after = (double(FLOW_DATA::p(i)) + FLOW_DATA::prem(i)) * FLOW_DATA::gravinv - GRID_DATA::zb(i);
        const double moved = double(GRID_DATA::zb(i)) - SED_DATA::zb1(i);
        const double c = Ctk(i, k) * after / (after + moved), cg = Ctk(g, k);
        const double q = FLOW_DATA::flux(j, i);
        const double leaving = q < 0.0 ? (q * cg - (SED_DATA::sed_inflow_coef(g, k) + q) * (cg - c)) * dt : q * c * dt;
        if (leaving < 0.0)
          in -= leaving;
        else
          out += leaving;
      }
  }
}

// The suspended mass of the channel, kg: A h Ct / bt over the wet cells, h
// the depth of the level with its remainder.
double suspended_mass() {
  using namespace SED_DATA;
  double m = 0.0;
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    if (FLOW_DATA::iwet(i) == 0) continue;
    const double h = (double(FLOW_DATA::p(i)) + FLOW_DATA::prem(i)) * FLOW_DATA::gravinv - GRID_DATA::zb(i);
    for (int k = 1; k <= nsed; ++k) m += double(GRID_DATA::areap(i)) * h * Ctk(i, k) / btk(i, k);
  }
  return m;
}

class SedimentChannelLoop : public qel::test::ThreadedRunTest {};

}  // namespace

TEST_F(SedimentChannelLoop, WhatTheBoundariesPassIsWhatBedAndWaterGain) {
  // The program's own loop on the channel, taking the model's bed change
  // since the start at the end and summing the loads through the boundary
  // faces: the bed's gain plus the water's equals what came in less what
  // went out.
  struct Case {
    const char* name;
    Shape shape;
    bool series;
  };
  for (const Case& c : {Case{"a series of 2 kg/s on a level bed", {}, true},
                        Case{"capacity inflow on a sloping bed", {ni, 1.0e-4f}, false}}) {
    SCOPED_TRACE(c.name);
    qel::test::TempDir dir;
    write_channel(dir, "TRANSPORT_FORMULA WU\n", c.shape);
    if (!c.series) drop_series(dir);
    qel::test::set_flow_run_files(dir.dir(), "channel");
    FLOW_INIT();
    omp_set_num_threads(1);
    using namespace SED_DATA;
    const double bed_density = (1.0 - porosity) * rhosed;
    const double stored0 = suspended_mass();
    double bed = 0.0, in = 0.0, out = 0.0;
    int steps = 0;
    while (FLOW_DATA::tstop > FLOW_DATA::timesec) {
      ADVANCE_TIME_STEP();
      FLOW_IMP();
      ASSERT_NE(FLOW_DATA::flow_status, 0);
      SED_IMP();
      boundary_transport(in, out);
      FLOW_UPDATE();
      ++steps;
    }
    const double stored = suspended_mass();
    for (int i = 1; i <= GRID_DATA::ncells; ++i) bed += BED_CHANGE_SINCE_START(i) * GRID_DATA::areap(i) * bed_density;
    RUN_DATA::diag_unit.close();
    ASSERT_EQ(steps, 60);
    EXPECT_GT(in, 0.0);
    EXPECT_GT(out, 0.0);
    EXPECT_GT(std::fabs(bed), 0.01 * in) << "the bed takes part";
    EXPECT_NEAR(bed + stored - stored0, in - out, 1.0e-6 * (in + out))
        << "bed " << bed << " kg, suspended " << stored0 << " -> " << stored << " kg, in " << in << " kg, out " << out
        << " kg";
  }
}

namespace {

// A basin of 20 x 3 cells of 20 m, 2 m deep, closed but for its west column,
// where a discharge of 1 m^3/s per cell enters: too slow to move 0.2 mm sand
// (about 0.025 m/s), so every grain in the basin at the end came in through
// the boundary. The level and the sediment fields are written at 0 and 0.5 h;
// with a total-load correction factor of 1 the written concentration times
// the depth is the sediment held in the water.
constexpr int filling_columns = 20;

template <class Dir>
std::string write_filling_basin(const Dir& dir, const std::string& cards) {
  constexpr int n = filling_columns;
  qel::test::GridFixture grid;
  grid.coords_i.clear();
  for (int i = 1; i <= n; ++i) grid.coords_i.push_back(20.0f * i);
  grid.coords_j = {20.0f, 40.0f, 60.0f};
  grid.cell_types = std::vector<int>(n * nj, 1);
  grid.depth = std::vector<float>(n * nj, 2.0f);
  qel::test::write_grid_file(dir.file("basin_grid.h5"), grid);
  hid_t fid = -1, gid = -1;
  EXPECT_EQ(xmdf::create_file(dir.file("basin_bnd.h5"), true, fid), 0);
  EXPECT_EQ(xmdf::create_group(fid, "Inflow", gid), 0);
  const std::vector<int> cells = column(1, n);
  xmdf::write_property_int(gid, "Cells", nj, cells.data());
  xmdf::close_group(gid);
  xmdf::close_file(fid);
  dir.write("basin.qelcards",
            "QEL_VERSION 1.0\nHYDRO_TIMESTEP 30 sec\nDURATION_RUN 0.5 hrs\nDURATION_RAMP 0\n"
            "BATHYMETRY_DATASET basin_grid.h5 MyGrid/Datasets/Depth\nGRID_CELL_TYPES MyGrid/PROPERTIES/CellTypes\n"
            "MANNINGS_N_CONSTANT 0.025\nCALC_SEDIMENT_TRANSPORT ON\nSEDIMENT_GRAIN_SIZE 0.2\nTRANSPORT_FORMULA WU\n"
            "TOTAL_LOAD_CORR_FACTOR_CONSTANT 1\nGLOBAL_SEDIMENT_BALANCE ON\n"
            "TIME_LIST_1 1 0 0.5 0.5\nWSE_OUT_TIMES_LIST 1\nSED_OUT_TIMES_LIST 1\nMORPH_OUT_TIMES_LIST 1\n"
            "BOUNDARY_BEGIN\n  CELLSTRING basin_bnd.h5 Inflow\n  FLUX_BEGIN\n    FLUX_VALUE 1\n  FLUX_END\n"
            "BOUNDARY_END\n" +
                cards + "END_PARAMETERS\n");
  return dir.file("basin.qelcards");
}

}  // namespace

TEST(SedimentChannel, InflowRateIsAMassRatePerUnitWidth) {
  // SEDIMENT_INFLOW_TRANSPORT_RATE r in kg/m/s over the 60 m of the west
  // side for 0.5 h: the boundary lets in r 60 m 1800 s = 216 kg.
  const double rate = 0.002, width = 60.0, seconds = 1800.0, rho_s = 2650.0, porosity = 0.4;
  const double given = rate * width * seconds;
  qel::test::TempDir dir;
  const auto result = qel::test::run_program(
      qel::test::qel_program(),
      {write_filling_basin(dir, "SEDIMENT_INFLOW_BC INFLOW_RATE\nSEDIMENT_INFLOW_TRANSPORT_RATE 0.002\n")});
  ASSERT_EQ(result.exit_status, 0) << result.output;
  const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
  // Storage, net efflux, erosion, deposition, balance (m^3 of grains).
  const std::vector<double> cum = last_line_values(diag, " Cumulative ");
  ASSERT_EQ(cum.size(), 5u) << diag;
  EXPECT_NEAR(-cum[1] * rho_s, given, 0.01 * given) << "net efflux, m^3: " << cum[1];
  // The sediment found at the end, in the bed and in the water, from the
  // solution file.
  const std::string sol = dir.file("basin_sol.h5");
  const auto morph = dataset_steps(sol, "Simulation/Morphology_Change");
  const auto conc = dataset_steps(sol, "Simulation/Concentration");
  const auto level = dataset_steps(sol, "Simulation/Water_Elevation");
  ASSERT_EQ(morph.size(), 2u);
  ASSERT_EQ(conc.size(), 2u);
  ASSERT_EQ(level.size(), 2u);
  double found = 0.0;
  for (size_t c = 0; c < static_cast<size_t>(filling_columns * nj); ++c) {
    const double bed = -2.0 + morph[1][c];
    found += 400.0 * (morph[1][c] * (1.0 - porosity) * rho_s + conc[1][c] * (level[1][c] - bed) -
                      conc[0][c] * (level[0][c] + 2.0));
  }
  // What the faces let in is the rate (it was 7 % more).
  EXPECT_NEAR(found, given, 1e-4 * given);
}

TEST(SedimentChannel, InflowRateTakesTheUnitOfItsCard) {
  // The rate of the filling basin written in kg/m/s by default, and in g/m/s
  // and kg/m/hr: the boundary lets in the same sediment (a unit word was
  // taken as kg/m/s, and 10 g/m/s let in a thousand times the load).
  std::vector<double> efflux;
  for (const char* rate : {"0.01", "10 g/m/s", "36 kg/m/hr"}) {
    SCOPED_TRACE(rate);
    qel::test::TempDir dir(std::to_string(efflux.size()));
    const auto result = qel::test::run_program(
        qel::test::qel_program(),
        {write_filling_basin(dir, std::string("SEDIMENT_INFLOW_BC INFLOW_RATE\nSEDIMENT_INFLOW_TRANSPORT_RATE ") + rate +
                                      "\nDURATION_RUN 0.1 hrs\n")});
    ASSERT_EQ(result.exit_status, 0) << result.output;
    const std::vector<double> cum = last_line_values(read_file(dir.file("QEL_DIAG.txt")), " Cumulative ");
    ASSERT_EQ(cum.size(), 5u);
    efflux.push_back(cum[1]);
  }
  EXPECT_LT(efflux[0], 0.0) << "sediment enters";
  for (double e : efflux) EXPECT_NEAR(e, efflux[0], 1e-5 * std::fabs(efflux[0]));
}
