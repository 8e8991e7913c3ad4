// Hot starts continued through qel by a run of another set-up: a run
// without sediment continues the flow of a sediment hot start (its sediment
// state not read, said once), over the grid's bed from the levels the file
// holds; a run continued under a card file of its own writes its save-point
// index as a cold start does. One and four threads agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "boundary/bnd_file_fixture.h"
#include "h5_read.h"
#include "support/grid_fixtures.h"
#include "support/mesh_fixtures.h"
#include "support/run_helpers.h"
#include "support/run_program.h"
#include "support/xmdf_fixture.h"

namespace h5 = qel::test::h5;
using qel::test::qel_program;
using qel::test::read_file;
using qel::test::RunDir;
using qel::test::run_program;
using qel::test::TempDir;

namespace {

// A channel of 10 x 3 cells of 100 m, 2 m deep at its west end and 0.25 m
// deeper every 100 m, fed with 5 m^3/s through its west side and carrying
// sand brought in at 0.002 kg/m/s, in steps of 300 s: on a telescoping grid
// or a 2dm mesh, of one size class or of three in five bed layers.
struct Channel {
  std::string name;
  bool mesh = false;
  std::string classes;       // the size-class cards
  std::string scheme;        // the time-scheme card, if any
  std::string extra;         // more cards of both runs
  double deeper = 0.0;       // m, the grid's bed below the channel's
};

const std::string one_class = "SEDIMENT_GRAIN_SIZE 0.2\n";
const std::string three_classes =
    "MULTIPLE_GRAIN_SIZES 3 0.1 0.2 0.4\nSEDIMENT_SIZE_CLASS_FRACTIONS 3 1 1 1\nBED_LAYERS_MAX_NUMBER 5\n";
const std::string three_level = "TEMPORAL_SCHEME THREE-LEVEL\n";

// The grid (and the bed file of a mesh) in `dir`; the cards that name them
// and the west string.
std::pair<std::string, std::string> write_grid(const RunDir& dir, const Channel& c) {
  if (c.mesh) {
    const auto depth = [&](double x) { return 2.0 + 0.0025 * x + c.deeper; };
    // Node string 1: the west side.
    dir.write("channel.2dm", qel::test::mesh_quad_text(10, 3, 100.0, depth) + "NS 1 12 23 -34\n");
    // The thickness of the bed layers on the 44 nodes.
    qel::test::write_dataset(dir.file("bed.h5"),
                             qel::test::scalar_dataset("Bed/Thickness", {0.0}, {std::vector<float>(44, 0.4f)}));
    return {"GRID_FILE channel.2dm\nBED_LAYER_THICKNESS_DATASET bed.h5 Bed/Thickness\n", "NODESTRING channel.2dm 1"};
  }
  dir.write("channel.tel",
            qel::test::tel_grid_text(10, 3, [&](int i) { return 2.0 + 0.25 * (i - 1) + c.deeper; }));
  dir.write("channel.bid", "1\n3\n1 11 21\n");
  return {"TELESCOPING channel.tel\n", "CELLSTRING channel.bid 1"};
}

std::string cards(const RunDir& dir, const Channel& c, const std::string& sediment) {
  const auto [grid, string] = write_grid(dir, c);
  return "WATER_BALANCE ON\n" + grid +
         "HYDRO_TIMESTEP 300 sec\nDURATION_RAMP 0.25 hrs\nMANNINGS_N_CONSTANT 0.025\nCALC_SEDIMENT_TRANSPORT " +
         sediment + "\n" + c.classes +
         "SEDIMENT_INFLOW_BC INFLOW_RATE\nSEDIMENT_INFLOW_TRANSPORT_RATE 0.002\nSEDIMENT_INFLOW_LOADING_FACTOR 1\n"
         "TIME_LIST_1 1 0 0.5 0.25\nWSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\nBOUNDARY_BEGIN\n  " +
         string + "\n  FLUX_BEGIN\n    FLUX_CONSTANT 5.0 m^3/s\n    INFLOW_DIRECTION 90\n  FLUX_END\nBOUNDARY_END\n" +
         c.scheme + c.extra;
}

// The run of `c` with sediment to its hot start at 0.25 h, the file copied
// to "restart.h5".
void write_hot_start(const RunDir& dir, Channel c, const std::string& threads = "") {
  c.deeper = 0.0;
  dir.write("run.qelcards", cards(dir, c, "ON") + "DURATION_RUN 0.25\nHOT_START_TIME 0.25\n" + threads +
                                "END_PARAMETERS\n");
  const auto result = run_program(qel_program(), {dir.file("run.qelcards")});
  ASSERT_EQ(result.exit_status, 0) << result.output;
  std::filesystem::copy_file(dir.file("Hot_Start.h5"), dir.file("restart.h5"),
                             std::filesystem::copy_options::overwrite_existing);
}

// Its continuation to 0.5 h under cont.qelcards, sediment `sediment`.
qel::test::ProgramResult continue_run(const RunDir& dir, const Channel& c, const std::string& sediment,
                                      const std::string& threads = "") {
  dir.write("cont.qelcards", cards(dir, c, sediment) + "DURATION_RUN 0.5\nINITIAL_CONDITION_FILE restart.h5\n" +
                                 threads + "END_PARAMETERS\n");
  return run_program(qel_program(), {dir.file("cont.qelcards")});
}

const std::string sediment_not_read =
    "WARNING: Sediment transport is off: the sediment state of the hot start file is not read\n";

// How often `text` holds `part`.
size_t count_of(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The values of step `step` (from 0) of a dataset of the continuation's
// solution file.
std::vector<float> step_values(const std::string& file, const std::string& dataset, size_t step) {
  const auto all = h5::values<float>(file, "/Simulation/" + dataset + "/Values");
  const size_t n = h5::dims(file, "/Simulation/" + dataset + "/Values").back();
  return std::vector<float>(all.begin() + static_cast<std::ptrdiff_t>(step * n),
                            all.begin() + static_cast<std::ptrdiff_t>((step + 1) * n));
}

}  // namespace

// A channel whose hot start holds its bed, continued with sediment off:
// the run ends at exit 0, saying once on the console and in the diagnostic
// file that the file's sediment state is not read, naming the file and the
// block; the continuation starts from the file's levels and keeps its
// water within 1e-6 %. (A run of this build before: "The restart state
// does not fit this run: / Sediment", exit 1.) One and three size classes,
// the three with bed layers and statistics; a telescoping grid and a 2dm
// mesh whose bed layers come from a file; both time schemes.
TEST(ContinuationProgram, SedimentHotStartContinuesAsFlow) {
  const std::vector<Channel> rows = {
      {"one class", false, one_class, ""},
      {"one class, three-level", false, one_class, three_level},
      {"three classes, statistics", false, three_classes, "", "GLOBAL_STATISTICS 0 0.5 0.25\n"},
      {"mesh, three classes, bed file", true, three_classes, ""},
      {"mesh, three classes, bed file, three-level", true, three_classes, three_level},
  };
  TempDir root;
  for (const Channel& c : rows) {
    SCOPED_TRACE(c.name);
    const RunDir dir(root, c.name.substr(0, c.name.find(',')) + std::to_string(&c - rows.data()));
    write_hot_start(dir, c);
    const auto result = continue_run(dir, c, "OFF");
    ASSERT_EQ(result.exit_status, 0) << result.output;
    const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
    const std::string warning = sediment_not_read + "  File: " + dir.file("restart.h5") +
                                "\n  Block: Sediment\n"
                                "  The flow goes on over the grid's bed from the levels the file holds\n";
    EXPECT_EQ(count_of(result.output, sediment_not_read), 1u) << result.output;
    EXPECT_EQ(count_of(result.output, warning), 1u) << result.output;
    EXPECT_EQ(count_of(diag, warning), 1u) << diag;
    // The first levels written, at 0.25 h, are the file's.
    const std::string solution = dir.file("cont_sol.h5");
    ASSERT_EQ(h5::values<double>(solution, "/Simulation/Water_Elevation/Times").front(), 0.25);
    EXPECT_EQ(step_values(solution, "Water_Elevation", 0),
              h5::values<float>(dir.file("restart.h5"), "/Datasets/Water_Elevation/Values"));
    const std::vector<double> water = qel::test::last_line_values(diag, " Cumulative Water Percent Mass Error: ");
    ASSERT_EQ(water.size(), 1u);
    EXPECT_LE(std::fabs(water[0]), 1e-6);
  }
}

// The flow continued without sediment goes on over the grid's bed: over a
// grid 0.5 m deeper than the one the hot start was written on (the same
// cells), its depths at the start are the file's levels over that bed, 0.5
// m more than over the grid of the file, on both time schemes. (The depths
// of the file's flow block, over its own bed, would be the same in both.)
TEST(ContinuationProgram, FlowWithoutSedimentGoesOnOverTheGridsBed) {
  TempDir root;
  for (const std::string& scheme : {std::string(), three_level}) {
    SCOPED_TRACE(scheme.empty() ? "two-level" : "three-level");
    std::vector<float> depths[2];
    for (const double deeper : {0.0, 0.5}) {
      Channel c{"", false, one_class, scheme, "WATER_DEPTH_OUTPUT ON\n", deeper};
      const RunDir dir(root, (scheme.empty() ? "two" : "three") + std::to_string(deeper > 0.0));
      write_hot_start(dir, c);
      const auto result = continue_run(dir, c, "OFF");
      ASSERT_EQ(result.exit_status, 0) << result.output;
      depths[deeper > 0.0] = step_values(dir.file("cont_sol.h5"), "Total_Water_Depth", 0);
    }
    ASSERT_EQ(depths[0].size(), 30u);
    ASSERT_EQ(depths[1].size(), 30u);
    for (size_t i = 0; i < 30; ++i) EXPECT_NEAR(depths[1][i] - depths[0][i], 0.5f, 1e-6f) << "cell " << i + 1;
  }
}

// The channel of three classes continued without sediment, written and
// continued on one thread and on a team of four: the same files.
TEST(ContinuationProgram, FlowWithoutSedimentIsAlikeOnOneAndFourThreads) {
  const qel::test::TeamOnEveryGrid team;
  const Channel c{"", false, three_classes, "", "GLOBAL_STATISTICS 0 0.5 0.25\n"};
  TempDir root;
  std::map<std::string, std::vector<double>> solution[2], statistics[2];
  for (const int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    const RunDir dir(root, "threads" + std::to_string(threads));
    const std::string card = "NUM_THREADS " + std::to_string(threads) + "\n";
    write_hot_start(dir, c, card);
    const auto result = continue_run(dir, c, "OFF", card);
    ASSERT_EQ(result.exit_status, 0) << result.output;
    solution[threads > 1] = h5::numeric_datasets(dir.file("cont_sol.h5"));
    statistics[threads > 1] = h5::numeric_datasets(dir.file("cont_stat.h5"));
  }
  EXPECT_FALSE(solution[0].empty());
  EXPECT_EQ(solution[0], solution[1]);
  EXPECT_FALSE(statistics[0].empty());
  EXPECT_EQ(statistics[0], statistics[1]);
}

namespace {

// A bay of 6 x 4 cells of 100 m open to the east under a tide, with two
// save points of the HYDRO group: bay.qelcards to its hot start at 1 h.
const std::string bay_cards =
    "QEL_VERSION 1.0\nSTARTING_DATE_TIME 2011-07-21 00:00:00\nHYDRO_TIMESTEP 600 sec\nRAMP_DURATION 0.5 hrs\n"
    "MANNINGS_N_CONSTANT 0.025\nSAVE_POINT Mouth 0 550 150 HYDRO\nSAVE_POINT Head 0 50 350 HYDRO\n"
    "BOUNDARY_BEGIN\n  CELLSTRING bay.bid 1\n  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL\n  WSE_END\n"
    "  TIDAL_CONSTITUENTS_BEGIN\n    CONSTITUENT M2 0.3 40.0\n  TIDAL_CONSTITUENTS_END\nBOUNDARY_END\n";

void write_bay(const RunDir& dir, const std::string& more) {
  dir.write("bay.tel", qel::test::tel_grid_text(6, 4));
  dir.write("bay.bid", "1\n4\n6 12 18 24\n");
  dir.write("bay.qelcards", bay_cards + more + "DURATION_RUN 1\nHOT_START_TIME 1\nEND_PARAMETERS\n");
}

// The lines of a save-point index, the directory of its files and the
// blanks that pad each name to 200 characters left out.
std::vector<std::string> index_lines(const RunDir& dir, const std::string& name) {
  std::vector<std::string> lines = qel::test::lines_of(read_file(dir.file(name)));
  for (size_t k = 0; k < lines.size(); ++k) {
    std::string& line = lines[k];
    if (k >= 2) EXPECT_EQ(line.size(), 200u) << line;
    if (const size_t at = line.find(dir.dir()); at != std::string::npos) line.erase(at, dir.dir().size());
    line.erase(line.find_last_not_of(' ') + 1);
  }
  return lines;
}

// The save-point files of a run, without the date they were made.
std::vector<std::string> series_of(const RunDir& dir, const std::string& stem) {
  std::vector<std::string> out;
  for (const char* variable : {"_eta.sp", "_uv.sp", "_flux.sp", "_totdep.sp"}) {
    std::string kept;
    for (const std::string& line : qel::test::lines_of(read_file(dir.file(stem + variable))))
      if (line.rfind("CREATION_DATE", 0) != 0) kept += line + "\n";
    out.push_back(kept);
  }
  return out;
}

}  // namespace

// The bay continued from its hot start by bay2.qelcards, as README.md
// continues the bundled bay: the continued run writes bay2.spx, listing its
// own files as the cold run's bay.spx lists its (a run of this build
// before wrote none); continued under its own name it writes bay.spx again,
// as the cold run did. Alike on one and four threads.
TEST(ContinuationProgram, ContinuedRunWritesItsSavePointIndex) {
  const qel::test::TeamOnEveryGrid team;
  TempDir root;
  std::vector<std::string> series[2];
  for (const int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    const std::string card = threads > 1 ? "NUM_THREADS 4\n" : "";
    const RunDir dir(root, "threads" + std::to_string(threads));
    write_bay(dir, card);
    const auto cold = run_program(qel_program(), {dir.file("bay.qelcards")});
    ASSERT_EQ(cold.exit_status, 0) << cold.output;
    const std::vector<std::string> cold_index = index_lines(dir, "bay.spx");
    ASSERT_EQ(cold_index.size(), 6u) << read_file(dir.file("bay.spx"));
    dir.write("bay2.qelcards", "TELESCOPING bay.tel\n" + bay_cards + card +
                                   "DURATION_RUN 2\nINITIAL_CONDITION_FILE Hot_Start.h5\nEND_PARAMETERS\n");
    const auto continued = run_program(qel_program(), {dir.file("bay2.qelcards")});
    ASSERT_EQ(continued.exit_status, 0) << continued.output;
    std::vector<std::string> expected = cold_index;
    for (std::string& line : expected)
      if (line.rfind("bay_", 0) == 0) line.replace(0, 4, "bay2_");
    EXPECT_EQ(index_lines(dir, "bay2.spx"), expected);
    series[threads > 1] = series_of(dir, "bay2");
    // Under its own name: the same index again.
    std::filesystem::remove(dir.file("bay.spx"));
    dir.write("bay.qelcards", bay_cards + card +
                                  "DURATION_RUN 2\nINITIAL_CONDITION_FILE Hot_Start.h5\nEND_PARAMETERS\n");
    const auto again = run_program(qel_program(), {dir.file("bay.qelcards")});
    ASSERT_EQ(again.exit_status, 0) << again.output;
    EXPECT_EQ(index_lines(dir, "bay.spx"), cold_index);
  }
  EXPECT_EQ(series[0], series[1]);
}

namespace {

// A window of every kind the channel carries (flow, sediment, salinity)
// from 0 to 0.5 h, a sample every 0.25 h.
const std::string every_window = "GLOBAL_STATISTICS 0 0.5 0.25\n";
const std::string salt = "CALC_SALINITY ON\nSALINITY_IC_CONSTANT 20\n";

// The cards of the channel with salt: its west string (the cells 1, 11 and
// 21 of either grid) from an XMDF file whose group brings fresh water in.
std::string salted(const RunDir& dir, const Channel& c, const std::string& sediment) {
  qel::test::write_xmdf_groups(dir.file("strings.h5"),
                               {{"West", {1, 11, 21}, {}, {{"Sal_Times", {0.0f, 10.0f}}, {"Salinity", {0.0f, 0.0f}}}}});
  std::string text = cards(dir, c, sediment);
  const std::string string = c.mesh ? "NODESTRING channel.2dm 1" : "CELLSTRING channel.bid 1";
  text.replace(text.find(string), string.size(), "CELLSTRING strings.h5 West");
  return text;
}

}  // namespace

// The channel of three classes and salt with its windows open over its hot
// start at 0.25 h (one sample taken of each, at 0 h). Continued with the
// window's card again, the continuation writes every statistic of the whole
// window, the same as the run without the break, bit for bit, and says
// nothing of the windows; continued without it, it writes no statistics
// file and says once, naming the file, which windows it drops and the card
// that continues each. (A run of this build before dropped them without a
// word.) A telescoping grid and a 2dm mesh, both time schemes.
TEST(ContinuationProgram, StatisticsWindowsGoOnWithTheirCardAndAreSaidDroppedWithout) {
  TempDir root;
  for (const bool mesh : {false, true})
    for (const std::string& scheme : {std::string(), three_level}) {
      const Channel c{"", mesh, three_classes, scheme, salt, 0.0};
      const Channel carded{"", mesh, three_classes, scheme, salt + every_window, 0.0};
      SCOPED_TRACE(std::string(mesh ? "mesh" : "telescoping") + (scheme.empty() ? ", two levels" : ", three levels"));
      const RunDir dir(root, std::string(mesh ? "mesh" : "tel") + (scheme.empty() ? "2" : "3"));
      dir.write("whole.qelcards", salted(dir, carded, "ON") + "DURATION_RUN 0.5\nHOT_START_TIME 0.25\n");
      const auto whole = run_program(qel_program(), {dir.file("whole.qelcards")});
      ASSERT_EQ(whole.exit_status, 0) << whole.output;
      std::filesystem::copy_file(dir.file("Hot_Start.h5"), dir.file("restart.h5"));
      const auto statistics = h5::numeric_datasets(dir.file("whole_stat.h5"));
      ASSERT_EQ(statistics.count("Simulation/Hydroperiod/Values"), 1u);
      ASSERT_EQ(statistics.count("Simulation/Sed_Transp_Net/Values"), 1u);
      ASSERT_EQ(statistics.count("Simulation/Salinity_Avg/Values"), 1u);

      const auto continued = [&](const Channel& run) {
        dir.write("cont.qelcards", salted(dir, run, "ON") + "DURATION_RUN 0.5\nINITIAL_CONDITION_FILE restart.h5\n");
        return run_program(qel_program(), {dir.file("cont.qelcards")});
      };
      const auto with_card = continued(carded);
      ASSERT_EQ(with_card.exit_status, 0) << with_card.output;
      EXPECT_EQ(with_card.output.find("WARNING: The hot start file carries statistics windows"), std::string::npos)
          << with_card.output;
      EXPECT_EQ(h5::numeric_datasets(dir.file("cont_stat.h5")), statistics);

      std::filesystem::remove(dir.file("cont_stat.h5"));
      const auto without = continued(c);
      ASSERT_EQ(without.exit_status, 0) << without.output;
      const std::string said =
          "WARNING: The hot start file carries statistics windows this run does not continue\n"
          "  File: " + dir.file("restart.h5") + "\n"
          "  Flow, Sediment, Salinity: GLOBAL_STATISTICS 0 0.5 0.25\n"
          "  Their samples are dropped; repeat each window's card (start, end and interval in hours) to write it "
          "whole\n";
      EXPECT_EQ(count_of(without.output, said), 1u) << without.output;
      EXPECT_EQ(count_of(read_file(dir.file("QEL_DIAG.txt")), said), 1u);
      EXPECT_FALSE(std::filesystem::exists(dir.file("cont_stat.h5")));
    }
}

// A window that opens after the hot start's time (0.5 to 0.75 h, the hot
// start at 0.25 h) holds no sample in the file: continued with its card
// repeated, the run says nothing of the windows and writes the unbroken
// run's statistics, bit for bit. (A run of the build before warned that
// the file carries windows this run does not continue, naming
// FLOW_STATISTICS for a window of GLOBAL_STATISTICS.) Flow and sediment,
// both time schemes.
TEST(ContinuationProgram, WindowOpeningAfterTheHotStartGoesOnWithoutAWord) {
  TempDir root;
  const std::string window = "GLOBAL_STATISTICS 0.5 0.75 0.25\n";
  for (const std::string& scheme : {std::string(), three_level}) {
    SCOPED_TRACE(scheme.empty() ? "two levels" : "three levels");
    const Channel c{"", false, one_class, scheme, window, 0.0};
    const RunDir dir(root, scheme.empty() ? "two" : "three");
    dir.write("whole.qelcards", cards(dir, c, "ON") + "DURATION_RUN 0.75\nHOT_START_TIME 0.25\n");
    const auto whole = run_program(qel_program(), {dir.file("whole.qelcards")});
    ASSERT_EQ(whole.exit_status, 0) << whole.output;
    std::filesystem::copy_file(dir.file("Hot_Start.h5"), dir.file("restart.h5"));
    const auto statistics = h5::numeric_datasets(dir.file("whole_stat.h5"));
    ASSERT_EQ(statistics.count("Simulation/Hydroperiod/Values"), 1u);
    ASSERT_EQ(statistics.count("Simulation/Sed_Transp_Net/Values"), 1u);

    dir.write("cont.qelcards", cards(dir, c, "ON") + "DURATION_RUN 0.75\nINITIAL_CONDITION_FILE restart.h5\n");
    const auto continued = run_program(qel_program(), {dir.file("cont.qelcards")});
    ASSERT_EQ(continued.exit_status, 0) << continued.output;
    EXPECT_EQ(continued.output.find("statistics window"), std::string::npos) << continued.output;
    EXPECT_EQ(h5::numeric_datasets(dir.file("cont_stat.h5")), statistics);
  }
}
