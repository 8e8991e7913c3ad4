// Salinity through the qel program: a salt channel freshened by its inflow
// (the front moves in, no cell leaves the range of the inflow and initial
// salinity, the outflow's series is never used, one and four threads write
// the same), and every bad salinity input ends the run with its message and
// exit status 1 before any output is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "output/h5_read.h"
#include "support/run_program.h"
#include "sal_case.h"

using qel::test::read_file;
using qel::test::TempDir;

namespace {

struct ChannelRun {
  std::string diag;
  std::vector<double> times;
  std::vector<float> values;  // (time, cell), the cell fastest
};

ChannelRun run_channel(int threads) {
  TempDir dir;
  qel::test::write_channel(dir,
                           "DURATION_RUN 2 hrs\nCALC_SALINITY ON\nSALINITY_IC 35\nTIME_LIST_1 1 0 2 0.5\n"
                           "SALT_OUT_TIMES_LIST 1\nNUM_THREADS " +
                               std::to_string(threads) + "\n",
                           qel::test::sal_series({0.0f, 1.0f, 10.0f}, {0.0f, 0.0f, 0.0f}),
                           qel::test::sal_series({0.0f, 10.0f}, {100.0f, 100.0f}));
  const auto result = qel::test::run_program(qel::test::qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
  EXPECT_EQ(result.exit_status, 0) << result.output;
  ChannelRun run;
  run.diag = qel::test::without_clock_lines(read_file(dir.file("QEL_DIAG.txt")));
  namespace h5 = qel::test::h5;
  run.times = h5::values<double>(dir.file("run_sol.h5"), "/Simulation/Salinity/Times");
  run.values = h5::values<float>(dir.file("run_sol.h5"), "/Simulation/Salinity/Values");
  return run;
}

TEST(SalProgram, ChannelFreshensFromItsInflowAlikeOnOneAndFourThreads) {
  const qel::test::TeamOnEveryGrid team;  // the loops of a small grid on the threads too
  const ChannelRun one = run_channel(1);
  const ChannelRun four = run_channel(4);
  EXPECT_EQ(one.diag, four.diag);
  EXPECT_EQ(one.values, four.values);

  ASSERT_EQ(one.times, (std::vector<double>{0.0, 0.5, 1.0, 1.5, 2.0}));
  const int n = qel::test::channel_ni * qel::test::channel_nj;
  ASSERT_EQ(one.values.size(), one.times.size() * n);
  auto at = [&](size_t t, int column, int row) { return one.values[t * n + (row - 1) * qel::test::channel_ni + column - 1]; };
  for (float v : one.values) {
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 35.0f + 1e-4f);
  }
  for (int c = 1; c <= qel::test::channel_ni; ++c) EXPECT_FLOAT_EQ(at(0, c, 2), 35.0f);
  // The fresh water moves in: the inflow cells freshen at every output, and
  // at the end the salinity grows along the channel.
  for (size_t t = 1; t < one.times.size(); ++t) EXPECT_LT(at(t, 1, 2), at(t - 1, 1, 2)) << t;
  EXPECT_LT(at(4, 1, 2), 5.0f);
  for (int c = 2; c <= qel::test::channel_ni; ++c) EXPECT_GE(at(4, c, 2), at(4, c - 1, 2) - 1e-4f) << c;
  EXPECT_GT(at(4, qel::test::channel_ni, 2), 30.0f);

  EXPECT_NE(one.diag.find("\nSalinity Transport:             ON\n  Initial Salinity:" + std::string(13, ' ') +
                          "35.000\n  Salinity Max Iterations:       30\n"),
            std::string::npos);
  EXPECT_NE(one.diag.find("   salavg="), std::string::npos);
  EXPECT_EQ(one.diag.find("ERROR"), std::string::npos) << one.diag;
}

// The channel hot-started at 1 h in a directory of its own ends bit for bit
// as the continuous run, in the two-level and the three-level scheme (which
// carries the salinity two steps back; on four threads).
TEST(SalProgram, HotStartedChannelEndsAsTheContinuousRun) {
  const qel::test::TeamOnEveryGrid team;  // the loops of a small grid on the threads too
  namespace h5 = qel::test::h5;
  const std::pair<std::string, int> cases[] = {{"", 1}, {"TEMPORAL_SCHEME THREE-LEVEL\n", 4}};
  for (const auto& [scheme, threads] : cases) {
    SCOPED_TRACE(scheme + std::to_string(threads));
    const std::string cards = "DURATION_RUN 2 hrs\nCALC_SALINITY ON\nTIME_LIST_1 1 0 2 0.5\nSALT_OUT_TIMES_LIST 1\n"
                              "WSE_OUT_TIMES_LIST 1\nNUM_THREADS " +
                              std::to_string(threads) + "\n" + scheme;
    const auto inflow = qel::test::sal_series({0.0f, 1.5f, 10.0f}, {0.0f, 20.0f, 20.0f});
    const auto outflow = qel::test::sal_series({0.0f, 10.0f}, {100.0f, 100.0f});
    TempDir root;
    const qel::test::RunDir whole(root, "whole"), second(root, "second");
    qel::test::write_channel(whole, cards + "HOT_START_TIME 1\n", inflow, outflow);
    auto result = qel::test::run_program(qel::test::qel_program(), {whole.file("run.qelcards")}, "", whole.dir());
    ASSERT_EQ(result.exit_status, 0) << result.output;
    qel::test::write_channel(second, cards + "INITIAL_CONDITION_FILE restart.h5\n", inflow, outflow);
    std::filesystem::copy_file(whole.file("Hot_Start.h5"), second.file("restart.h5"));
    result = qel::test::run_program(qel::test::qel_program(), {second.file("run.qelcards")}, "", second.dir());
    ASSERT_EQ(result.exit_status, 0) << result.output;
    EXPECT_EQ(h5::values<double>(second.file("run_sol.h5"), "/Simulation/Salinity/Times"),
              (std::vector<double>{1.0, 1.5, 2.0}));
    const size_t n = qel::test::channel_ni * qel::test::channel_nj;
    for (const char* name : {"Salinity", "Water_Elevation"}) {
      SCOPED_TRACE(name);
      const std::string values = std::string("/Simulation/") + name + "/Values";
      const std::vector<float> a = h5::values<float>(whole.file("run_sol.h5"), values);
      const std::vector<float> b = h5::values<float>(second.file("run_sol.h5"), values);
      ASSERT_GE(a.size(), n);
      ASSERT_GE(b.size(), n);
      EXPECT_EQ(std::vector<float>(a.end() - n, a.end()), std::vector<float>(b.end() - n, b.end()));
    }
  }
}

// `text` holds `part` exactly once.
void expect_once(const std::string& text, const std::string& part) {
  const size_t at = text.find(part);
  EXPECT_NE(at, std::string::npos) << text;
  if (at != std::string::npos) {
    EXPECT_EQ(text.find(part, at + 1), std::string::npos) << text;
  }
}

// The 1-based line of the card file `cards` that holds `part` first.
int line_of(const std::string& cards, const std::string& part) {
  const size_t at = cards.find(part);
  EXPECT_NE(at, std::string::npos) << part;
  return 1 + static_cast<int>(std::count(cards.begin(), cards.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// Salinity lines in the inflow's boundary block, bare or in their own
// block: no module takes them (the inflow's salinity comes from its cell
// string's series), so they are said once for the block, with their line
// and the block's, and the run is the run without them. They were taken
// without a word.
TEST(SalProgram, SalinityLinesOfABoundaryBlockAreSaidAndChangeNothing) {
  namespace h5 = qel::test::h5;
  const std::string cards = "DURATION_RUN 1 hrs\nCALC_SALINITY ON\nSALINITY_IC 35\nTIME_LIST_1 1 0 1 0.5\n"
                            "SALT_OUT_TIMES_LIST 1\nWSE_OUT_TIMES_LIST 1\n";
  const auto inflow = qel::test::sal_series({0.0f, 0.5f, 10.0f}, {0.0f, 20.0f, 20.0f});
  const auto outflow = qel::test::sal_series({0.0f, 10.0f}, {30.0f, 30.0f});
  const auto solution = [&](const TempDir& dir) {
    std::vector<float> values;
    for (const char* name : {"Salinity", "Water_Elevation"}) {
      const std::vector<float> v = h5::values<float>(dir.file("run_sol.h5"), std::string("/Simulation/") + name + "/Values");
      values.insert(values.end(), v.begin(), v.end());
    }
    return values;
  };
  TempDir plain;
  qel::test::write_channel(plain, cards, inflow, outflow);
  auto result = qel::test::run_program(qel::test::qel_program(), {plain.file("run.qelcards")}, "", plain.dir());
  ASSERT_EQ(result.exit_status, 0) << result.output;
  const std::vector<float> expected = solution(plain);
  ASSERT_FALSE(expected.empty());

  const struct {
    std::string lines;  // after the inflow's cell string
    std::string said;   // the first line said, and the line it names
    std::string first;
  } cases[] = {
      {"  SALINITY_CONSTANT 5\n  SALINITY_CURVE s.h5 Mouth\n", "Card SALINITY_CONSTANT", "SALINITY_CONSTANT"},
      {"  SALT_BLOCK\n    SALINITY_CONSTANT 5\n    SALINITY_VALUE 5\n  SALT_END\n  SALINITY_CURVE s.h5 Mouth\n",
       "Block SALT_BLOCK", "SALT_BLOCK"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    TempDir dir;
    qel::test::write_channel(dir, cards, inflow, outflow, "CELLSTRING strings.h5 Inflow\n" + c.lines);
    result = qel::test::run_program(qel::test::qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
    ASSERT_EQ(result.exit_status, 0) << result.output;
    EXPECT_EQ(solution(dir), expected);
    const std::string written = read_file(dir.file("run.qelcards"));
    const std::string warning =
        "\nWARNING: " + c.said + " is read and not used\n  Line " + std::to_string(line_of(written, c.first)) +
        " of the card file, in the BOUNDARY_BEGIN block of line " + std::to_string(line_of(written, "BOUNDARY_BEGIN")) +
        "\n  Boundary salinity comes from \"Sal_Times\" and \"Salinity\" of each open boundary's cell-string group\n";
    expect_once(result.output, warning);
    expect_once(read_file(dir.file("QEL_DIAG.txt")), warning);
    EXPECT_EQ(result.output.find("not found"), std::string::npos) << result.output;
  }
}

// Cards that set what only a run with salinity uses, in a run without it,
// are said once, naming the first of them and CALC_SALINITY: a run of
// SALINITY_IC_CONSTANT 30 and SALT_OUT_TIMES_LIST 1 wrote no salt and said
// nothing. The water's own salinity is no such card.
TEST(SalProgram, SalinityCardsOfARunWithoutSalinityAreSaidOnce) {
  const struct {
    std::string cards;
    std::string first;  // empty: nothing said
  } cases[] = {
      {"SALINITY_IC_CONSTANT 30\nSALT_OUT_TIMES_LIST 1\n", "SALINITY_IC_CONSTANT"},
      {"WATER_SALINITY 30\nSALT_OUT_TIMES_LIST 1\nCALC_SALINITY OFF\nSALINITY_SCHMIDT_NUMBER 2\n", "SALT_OUT_TIMES_LIST"},
      {"SALINITY_MAX_ITER 10\n", "SALINITY_MAX_ITER"},
      {"WATER_SALINITY 30\n", ""},
      {"SALINITY_IC_CONSTANT 30\nSALT_OUT_TIMES_LIST 1\nCALC_SALINITY ON\n", ""},
  };
  const std::string said = "WARNING: Salinity cards are read and not used: CALC_SALINITY is not ON\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cards);
    TempDir dir;
    qel::test::write_channel(dir, "DURATION_RUN 0.5 hrs\nTIME_LIST_1 1 0 1 0.5\n" + c.cards,
                             qel::test::sal_series({0.0f, 10.0f}, {0.0f, 0.0f}),
                             qel::test::sal_series({0.0f, 10.0f}, {30.0f, 30.0f}));
    const auto result = qel::test::run_program(qel::test::qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
    ASSERT_EQ(result.exit_status, 0) << result.output;
    const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
    if (c.first.empty()) {
      EXPECT_EQ(diag.find(said), std::string::npos) << diag;
      continue;
    }
    const std::string warning = "\n" + said + "  First: " + c.first + " on line " +
                                std::to_string(line_of(read_file(dir.file("run.qelcards")), c.first + " ")) +
                                " of the card file\n";
    expect_once(result.output, warning);
    expect_once(diag, warning);
  }
}

using qel::test::sal_series;
using qel::test::SalSeries;

const SalSeries good = sal_series({0.0f, 10.0f}, {0.0f, 0.0f});
const std::string no_series = "ERROR: Salinity must be specified at multi-wse boundary conditions\n";

struct BadCase {
  const char* name;
  std::string cards;
  SalSeries inflow, outflow;
  std::string inflow_string;
  std::string scatter;             // pts.txt, written when not empty
  std::vector<std::string> lines;  // "@" stands for the case directory (the run's working directory)
};

// Each case ends qel with exit status 1 and its lines in the diagnostic
// file, before any output file is written.
void expect_stops(const std::vector<BadCase>& cases) {
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    qel::test::write_channel(dir, "DURATION_RUN 1 hrs\nCALC_SALINITY ON\n" + c.cards, c.inflow, c.outflow,
                             c.inflow_string);
    dir.write("run.bid", qel::test::bid_text({qel::test::channel_column(1)}));
    if (!c.scatter.empty()) dir.write("pts.txt", c.scatter);
    const auto result = qel::test::run_program(qel::test::qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
    EXPECT_EQ(result.exit_status, 1) << result.output;
    const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
    for (std::string line : c.lines) {
      for (size_t p = line.find('@'); p != std::string::npos; p = line.find('@')) line.replace(p, 1, dir.dir());
      EXPECT_NE(diag.find(line), std::string::npos) << diag;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("run_sol.h5")));
  }
}

TEST(SalProgram, BadBoundarySeriesEndTheRun) {
  expect_stops({
      {"no Sal_Times", "", {{"Salinity", {1.0f}}}, good, "", "",
       {no_series + "  File: strings.h5\n  Path: Inflow\n  Boundary: flux\n"}},
      {"outflow without series", "", good, {}, "", "",
       {no_series + "  File: strings.h5\n  Path: Outflow\n  Boundary: water level\n"}},
      {"no Salinity", "", {{"Sal_Times", {0.0f, 1.0f}}}, good, "", "",
       {"ERROR: Salinity boundary series has no \"Salinity\"\n  File: strings.h5\n  Path: Inflow\n"}},
      {"lengths differ", "", {{"Sal_Times", {0.0f, 1.0f}}, {"Salinity", {3.0f}}}, good, "", "",
       {"ERROR: Salinity boundary series lengths differ\n  File: strings.h5\n  Path: Inflow\n  Boundary: flux\n"
        "  Sal_Times: 2, Salinity: 1\n"}},
      {"times out of order", "", sal_series({0.0f, 2.0f, 2.0f}, {1.0f, 2.0f, 3.0f}), good, "", "",
       {"ERROR: Salinity boundary series times must increase\n  File: strings.h5\n  Path: Inflow\n"
        "  Boundary: flux\n  Time 3 is not later than time 2\n"}},
      {"string not in an XMDF file", "", good, good, "CELLSTRING run.bid 1", "",
       {no_series + "  File: run.bid\n  Cell string: 1\n  Boundary: flux\n  Boundary defined on line "}},
  });
}

TEST(SalProgram, BadInitialConditionsEndTheRun) {
  expect_stops({
      {"initial dataset missing", "SALINITY_IC_DATASET strings.h5 Inflow/Nothing\n", good, good, "", "", {"ERROR"}},
      {"scatter file missing", "SALINITY_IC_ASCII pts.txt\n", good, good, "", "",
       {" ERROR: Salinity initial condition scatter set:\n @pts.txt\n  not found\n"
        "   Check QEL-Flow card: SALINITY_IC_ASCII\n"}},
      {"scatter file without points", "SALINITY_IC_ASCII pts.txt\n", good, good, "", "x y salinity\n\n",
       {"ERROR: Salinity initial condition scatter set holds no points\n  File: @pts.txt\n"}},
      {"unreadable point", "SALINITY_IC_ASCII pts.txt\n", good, good, "", "x y salinity\n50 50 10\n150 abc 3\n",
       {"ERROR: Could not read salinity scatter point\n  File: @pts.txt\n  Line 3: 150 abc 3\n"}},
      {"point outside the grid", "SALINITY_IC_ASCII pts.txt\n", good, good, "", "header\n50 50 10\n5000 50 3\n",
       {"ERROR: Measurement point outside of grid\n  File: @pts.txt\n  Line 3\n"}},
      {"scatter value beyond any water", "SALINITY_IC_ASCII pts.txt\n", good, good, "", "h\n50 50 10\n150 50 1013\n",
       {"ERROR: Salinity scatter value out of range\n  File: @pts.txt\n  Line 3: 150 50 1013\n"
        "  Range: 0 to 1000 ppt\n"}},
      {"negative scatter value", "SALINITY_IC_ASCII pts.txt\n", good, good, "", "h\n50 50 -0.5\n",
       {"ERROR: Salinity scatter value out of range\n  File: @pts.txt\n  Line 2: 50 50 -0.5\n"}},
  });
}

// Settings no run can use stop at their card, naming it and the value; 0
// stays allowed where it means something (no sweeps, fresh water).
TEST(SalProgram, SettingsNoRunCanUseEndTheRun) {
  expect_stops({
      {"negative initial salinity", "SALINITY_IC -20\n", good, good, "", "",
       {"ERROR: Value of card out of range:\nSALINITY_IC\n  Line 8 of the card file\n  Value: -20.00000 ppt\n"
        "  Range: 0 to 1000.000 ppt\n"}},
      // A percentage is converted: the value shown is in the unit it became.
      {"negative initial salinity in percent", "SALINITY_IC -2 %\n", good, good, "", "",
       {"ERROR: Value of card out of range:\nSALINITY_IC\n  Line 8 of the card file\n  Value: -20.00000 ppt\n"}},
      {"initial salinity beyond any water", "SALINITY_IC_CONSTANT 1200 ppt\n", good, good, "", "",
       {"ERROR: Value of card out of range:\nSALINITY_IC_CONSTANT\n  Line 8 of the card file\n  Value: 1200.000 ppt\n"}},
      {"negative sweeps", "SALINITY_MAX_ITERATIONS -3\n", good, good, "", "",
       {"ERROR: Value of card out of range:\nSALINITY_MAX_ITERATIONS\n  Line 8 of the card file\n  Value: -3.000000\n"
        "  Must be at least 0\n"}},
      {"Schmidt number 0", "SALINITY_SCHMIDT_NUMBER 0\n", good, good, "", "",
       {"ERROR: Value of card out of range:\nSALINITY_SCHMIDT_NUMBER\n  Line 8 of the card file\n  Value: 0.0000000E+00\n"
        "  Must be larger than 0\n"}},
      {"negative Schmidt number", "SALINITY_SCHMIDT_NUMBER -1\n", good, good, "", "",
       {"ERROR: Value of card out of range:\nSALINITY_SCHMIDT_NUMBER\n  Line 8 of the card file\n  Value: -1.000000\n"}},
  });
}

}  // namespace
