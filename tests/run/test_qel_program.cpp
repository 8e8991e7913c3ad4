// The qel program end to end: run from the command line and from the
// prompts, with the console input closed so that no run can wait forever.
#include <gtest/gtest.h>

#include <vector>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>

#include "support/run_helpers.h"
#include "support/run_program.h"
#include "output/h5_read.h"

using qel::test::qel_program;
using qel::test::read_file;
using qel::test::run_program;

namespace {

// The bundled example, copied into a fresh directory.
std::string copy_example(const qel::test::TempDir& dir) {
  for (const char* name : {"bay.qelcards", "bay.tel", "bay.bid"}) {
    std::filesystem::copy_file(std::string(QEL_SOURCE_DIR) + "/examples/bay/" + name, dir.file(name));
  }
  return dir.file("bay.qelcards");
}

}  // namespace

TEST(QelProgram, ExampleRunsFromTheCommandLine) {
  qel::test::TempDir dir;
  const auto result = run_program(qel_program(), {copy_example(dir)});
  EXPECT_EQ(result.exit_status, 0) << result.output;
  const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
  EXPECT_EQ(diag.rfind("\n " + std::string(58, '*') + "\n", 0), 0u) << "the banner starts the diagnostic file";
  EXPECT_NE(diag.find("  START OF SIMULATION "), std::string::npos);
  EXPECT_NE(diag.find("  END OF SIMULATION "), std::string::npos);
  EXPECT_NE(diag.find("  - Computational Speed: "), std::string::npos);
  EXPECT_NE(result.output.find(" Reading QEL-Flow Card File: bay.qelcards\n"), std::string::npos);
  EXPECT_NE(result.output.find(" Reading Grid\n"), std::string::npos);
  EXPECT_NE(result.output.find(" Initializing Modules\n"), std::string::npos);
}

// The example names its bed friction: it runs without a warning, and its
// solution is that of the friction the run took without the card.
TEST(QelProgram, ExampleRunsWithoutAWarning) {
  qel::test::TempDir with("with"), without("without");
  const auto result = run_program(qel_program(), {copy_example(with)});
  ASSERT_EQ(result.exit_status, 0) << result.output;
  EXPECT_EQ(result.output.find("WARNING"), std::string::npos) << result.output;
  std::string cards = read_file(copy_example(without));
  const size_t card = cards.find("MANNINGS_N_CONSTANT 0.025\n");
  ASSERT_NE(card, std::string::npos);
  cards.erase(card, std::string("MANNINGS_N_CONSTANT 0.025\n").size());
  std::ofstream(without.file("bay.qelcards")) << cards;
  const auto old_cards = run_program(qel_program(), {without.file("bay.qelcards")});
  ASSERT_EQ(old_cards.exit_status, 0) << old_cards.output;
  EXPECT_NE(old_cards.output.find("WARNING: Invalid bottom friction specification"), std::string::npos);
  namespace h5 = qel::test::h5;
  for (const char* path : {"/Simulation/Water_Elevation/Values", "/Simulation/Current_Velocity/Values",
                           "/Simulation/Water_Elevation/Times"}) {
    const auto a = h5::values<float>(with.file("bay_sol.h5"), path);
    const auto b = h5::values<float>(without.file("bay_sol.h5"), path);
    ASSERT_FALSE(a.empty()) << path;
    EXPECT_TRUE(a == b) << path;
  }
}

// The README's continuation recipe on the bundled bay: a first run to 12 h
// writes its hot start there; a second card file names the hot start and
// the grid (it finds no grid by its own name) and runs the whole tidal day.
// It ends bit for bit as the unbroken run. Without its grid card the second
// card file stops naming both files it looked for.
TEST(QelProgram, ExampleContinuedFromItsHotStartEndsAsTheUnbrokenRun) {
  qel::test::TempDir whole("whole"), broken("broken");
  const auto unbroken = run_program(qel_program(), {copy_example(whole)});
  ASSERT_EQ(unbroken.exit_status, 0) << unbroken.output;

  const std::string cards = read_file(copy_example(broken));
  const std::string duration = "DURATION_RUN 24.84 hrs\n";
  const size_t at = cards.find(duration);
  ASSERT_NE(at, std::string::npos);
  auto with = [&](const std::string& lines) {
    std::string text = cards;
    return text.replace(at, duration.size(), lines);
  };
  std::ofstream(broken.file("bay.qelcards")) << with("DURATION_RUN 12 hrs\nHOT_START_TIME 12 hrs\n");
  const auto first = run_program(qel_program(), {broken.file("bay.qelcards")}, "", broken.dir());
  ASSERT_EQ(first.exit_status, 0) << first.output;

  std::ofstream(broken.file("bay2.qelcards")) << with(duration + "INITIAL_CONDITION_FILE Hot_Start.h5\n");
  const auto gridless = run_program(qel_program(), {broken.file("bay2.qelcards")}, "", broken.dir());
  EXPECT_EQ(gridless.exit_status, 1) << gridless.output;
  EXPECT_NE(gridless.output.find("ERROR: Problem reading grid file\n  File: " + broken.file("bay2_grid.h5") +
                                 "\n  No such file, nor the telescoping grid " + broken.file("bay2.tel") + "\n"),
            std::string::npos)
      << gridless.output;

  std::ofstream(broken.file("bay2.qelcards"))
      << with(duration + "INITIAL_CONDITION_FILE Hot_Start.h5\nTELESCOPING bay.tel\n");
  const auto second = run_program(qel_program(), {broken.file("bay2.qelcards")}, "", broken.dir());
  ASSERT_EQ(second.exit_status, 0) << second.output;
  EXPECT_EQ(second.output.find("WARNING"), std::string::npos) << second.output;

  namespace h5 = qel::test::h5;
  const std::string a = whole.file("bay_sol.h5"), b = broken.file("bay2_sol.h5");
  const auto times = h5::values<double>(b, "/Simulation/Water_Elevation/Times");
  ASSERT_FALSE(times.empty());
  EXPECT_EQ(times.front(), 12.0) << "the second run starts where the first one stopped";
  EXPECT_EQ(times.back(), h5::values<double>(a, "/Simulation/Water_Elevation/Times").back());
  for (const char* name : {"Water_Elevation", "Current_Velocity", "Current_Magnitude"}) {
    const std::string path = "/Simulation/" + std::string(name) + "/Values";
    const auto dims = h5::dims(a, path);
    ASSERT_EQ(h5::dims(b, path).back(), dims.back()) << name;
    const size_t step = h5::values<float>(a, path).size() / dims.front();
    const auto x = h5::values<float>(a, path), y = h5::values<float>(b, path);
    EXPECT_TRUE(std::equal(x.end() - step, x.end(), y.end() - step, y.end())) << name;
  }
}

// A run whose steps land on its end, as the end in hours held in single
// precision puts it (750 s is 0.20833333 h, which gives 750.00006 s), takes
// no step past it; one that does not land on it passes it by the last step.
// A step of 0.1 s is no float: 600 of them summed in single precision fall
// 3e-4 s short of 60 s, a drift the end allows for, so a minute takes 600
// steps, not 601. On the grid and on a mesh, under both time schemes.
TEST(QelProgram, RunEndsWhereItsStepsLandOnItsEnd) {
  const struct {
    const char* duration;
    const char* step;
    int steps;
    const char* last_time;
  } cases[] = {{"750 sec", "50", 15, "7.50000E+02"},
               {"12.5 min", "50", 15, "7.50000E+02"},
               {"0.2083333333 hrs", "50", 15, "7.50000E+02"},
               {"760 sec", "50", 16, "8.00000E+02"},
               {"1 min", "0.1", 600, "5.99997E+01"}};
  const std::string tel = "two cells\n0 0 0 2\n1 5 5 10 10 0 0 2 0 0 0 0 0 1.5\n2 15 5 10 10 0 0 0 0 0 0 1 0 2.5\n";
  const std::string mesh = "MESH2D\nE3T 1 1 2 3\nE3T 2 1 3 4\nND 1 0 0 2\nND 2 10 0 2\nND 3 10 10 2\nND 4 0 10 2\n";
  for (const auto& c : cases)
    for (const bool on_mesh : {false, true})
      for (const char* scheme : {"", "TEMPORAL_SCHEME THREE-LEVEL\n"}) {
        SCOPED_TRACE(std::string(c.duration) + (on_mesh ? ", mesh " : ", grid ") + scheme);
        qel::test::TempDir dir;
        if (on_mesh) {
          dir.write("mesh.2dm", mesh);
        } else {
          dir.write("run.tel", tel);
        }
        dir.write("run.qelcards", std::string(on_mesh ? "GRID_FILE mesh.2dm\n" : "") +
                                      "HYDRO_TIMESTEP " + c.step + " sec\nMANNINGS_N_CONSTANT 0.025\nDURATION_RUN " +
                                      c.duration +
                                      "\n" + scheme + "END_PARAMETERS\n");
        const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
        ASSERT_EQ(result.exit_status, 0) << result.output;
        int steps = 0;
        size_t last = std::string::npos;
        for (size_t at = result.output.find("ntime="); at != std::string::npos;
             at = result.output.find("ntime=", at + 1)) {
          ++steps;
          last = at;
        }
        EXPECT_EQ(steps, c.steps) << result.output;
        ASSERT_NE(last, std::string::npos);
        const std::string line = result.output.substr(last, result.output.find('\n', last) - last);
        ASSERT_GE(line.size(), 11u);
        EXPECT_EQ(line.substr(line.size() - 11), c.last_time) << line;
      }
}

TEST(QelProgram, ExampleRunsFromThePrompts) {
  qel::test::TempDir dir;
  const std::string cards = copy_example(dir);
  const auto result = run_program(qel_program(), {}, cards + "\n0\n");
  EXPECT_EQ(result.exit_status, 0) << result.output;
  EXPECT_NE(result.output.find(" Type name of QEL-Flow Card File or \n"), std::string::npos);
  EXPECT_NE(result.output.find(" or type 0 for none and Press <RETURN>\n"), std::string::npos);
}

TEST(QelProgram, ClosedConsoleInputEndsTheRunWithFailure) {
  qel::test::TempDir dir;
  // No arguments and nothing to read: the prompt gets no file name.
  const auto at_prompt = run_program(qel_program(), {}, "", dir.dir());
  EXPECT_EQ(at_prompt.exit_status, 1) << at_prompt.output;
  EXPECT_NE(at_prompt.output.find(" ERROR: Could not read the answer: the console input has ended\n"),
            std::string::npos)
      << at_prompt.output;
  EXPECT_EQ(at_prompt.output.find("does not exist"), std::string::npos) << at_prompt.output;
  EXPECT_EQ(at_prompt.output.find("File not found"), std::string::npos) << at_prompt.output;
  // The same at the prompt for the second file.
  const auto second = run_program(qel_program(), {}, copy_example(dir) + "\n", dir.dir());
  EXPECT_EQ(second.exit_status, 1) << second.output;
  EXPECT_NE(second.output.find(" ERROR: Could not read the answer: the console input has ended\n"),
            std::string::npos)
      << second.output;

  const auto missing = run_program(qel_program(), {dir.file("missing.qelcards")});
  EXPECT_EQ(missing.exit_status, 1);
  EXPECT_NE(missing.output.find(" ERROR: " + dir.file("missing.qelcards") + " does not exist\n"), std::string::npos);
}

TEST(QelProgram, FatalErrorInTheCardsEndsWithStatusOne) {
  qel::test::TempDir dir;
  dir.write("bad.qelcards", "QEL_VERSION abc\n");
  const auto result = run_program(qel_program(), {dir.file("bad.qelcards")});
  EXPECT_EQ(result.exit_status, 1) << result.output;
  const std::string lines =
      "\nERROR: Could not read value of card:\nQEL_VERSION\n  Line 1 of the card file\n  Value: abc\n";
  EXPECT_NE(result.output.find(lines + "   Press any key to continue.\n"), std::string::npos);
  EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find(lines), std::string::npos);
}

TEST(QelProgram, CardWithoutItsValueStopsInsteadOfTakingTheNextCard) {
  // The depth path is missing: the grid angle on the next line must not be
  // taken for it (the run would go on with the wrong path and no angle).
  qel::test::TempDir dir;
  dir.write("bad.qelcards", "BATHYMETRY_DATASET grid.h5\nGRID_ANGLE 30\n");
  const auto result = run_program(qel_program(), {dir.file("bad.qelcards")});
  EXPECT_EQ(result.exit_status, 1) << result.output;
  const std::string lines = "\nERROR: Could not read value of card:\nBATHYMETRY_DATASET\n";
  EXPECT_NE(result.output.find(lines), std::string::npos) << result.output;
  EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find(lines), std::string::npos);
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"QEL_DIAG.txt", "bad.qelcards"}));
}

TEST(QelProgram, NonNumbersOnCardsAreUnreadable) {
  for (const char* line : {"GRID_ANGLE 1e39", "GRID_ANGLE NaN", "GRID_ORIGIN_X inf m"}) {
    qel::test::TempDir dir;
    dir.write("bad.qelcards", std::string(line) + "\n");
    const auto result = run_program(qel_program(), {dir.file("bad.qelcards")});
    EXPECT_EQ(result.exit_status, 1) << line << result.output;
    std::string word(line);
    word = word.substr(0, word.find(' '));
    EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find("\nERROR: Could not read value of card:\n" + word + "\n"),
              std::string::npos)
        << line;
  }
}

TEST(QelProgram, TwoFilesOfOneModelAreRefused) {
  qel::test::TempDir dir;
  for (const char* name : {"a.qelcards", "b.qelcards", "a.sim", "b.sim", "c.flp"}) dir.write(name, "");
  struct Case {
    const char *first, *second, *line;
  } cases[] = {{"a.qelcards", "b.qelcards", " ERROR: Two QEL-Flow run files were given:\n"},
               {"a.sim", "b.sim", " ERROR: Two QEL-Wave simulation files were given:\n"},
               {"c.flp", "a.qelcards", " ERROR: Two QEL-Flow run files were given:\n"}};
  for (const auto& c : cases) {
    const auto result = run_program(qel_program(), {dir.file(c.first), dir.file(c.second)}, "", dir.dir());
    EXPECT_EQ(result.exit_status, 1) << result.output;
    EXPECT_NE(result.output.find(std::string(c.line) + " " + dir.file(c.first) + "\n " + dir.file(c.second) + "\n"),
              std::string::npos)
        << result.output;
    EXPECT_FALSE(std::filesystem::exists(dir.file("QEL_DIAG.txt")));
  }
}

TEST(QelProgram, ByteOrderMarkBeforeTheFirstCard) {
  qel::test::TempDir dir;
  dir.write("bom.qelcards", "\xEF\xBB\xBFGRID_ANGLE abc\n");
  const auto result = run_program(qel_program(), {dir.file("bom.qelcards")});
  // The first card is found (and its bad value reported), not "not found".
  EXPECT_EQ(result.exit_status, 1) << result.output;
  EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find("ERROR: Could not read value of card:\nGRID_ANGLE\n"),
            std::string::npos);
}

TEST(QelProgram, WaveOnlyRunHasNoSpeedLine) {
  qel::test::TempDir dir;
  // An empty simulation file: the wave model takes its default file names in
  // the working directory.
  dir.write("waves.sim", "");
  dir.write("options.std", "1\n");
  dir.write("dep.in", "2 2 10.\n3 3\n3 3\n");
  dir.write("spec.in", "1 3\n0.1\n");
  const auto result = run_program(qel_program(), {dir.file("waves.sim")}, "", dir.dir());
  EXPECT_EQ(result.exit_status, 0) << result.output;
  const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
  EXPECT_NE(diag.find("  START OF SIMULATION "), std::string::npos);
  EXPECT_NE(diag.find("  - CPU time:   "), std::string::npos);
  EXPECT_EQ(diag.find("Computational Speed"), std::string::npos);
  EXPECT_EQ(result.output.find("Reading QEL-Flow Card File"), std::string::npos);
}

TEST(QelProgram, PromptsPassOverBlankLinesAndStopWhenTheInputEnds) {
  qel::test::TempDir dir;
  const std::string cards = copy_example(dir);
  dir.write("waves.sim", "");
  // A coupled run asks for the interval; the input ends before it is given.
  const auto result = run_program(qel_program(), {}, "\n" + cards + "\n\n" + dir.file("waves.sim") + "\n\n", dir.dir());
  EXPECT_EQ(result.exit_status, 1) << result.output;
  EXPECT_NE(result.output.find(" Type the steering interval\n"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("ERROR: Could not read the answer: the console input has ended\n"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.file("QEL_DIAG.txt"))) << "no banner before the run files are known";
}

// A step of 10,000 s or more and the speed of a fast run are numbers too wide
// for their console fields: they widen instead of turning into asterisks.
TEST(QelProgram, WideNumbersOnTheConsoleStayReadable) {
  qel::test::TempDir dir;
  dir.write("run.tel", "two cells\n0 0 0 2\n1 5 5 10 10 0 0 2 0 0 0 0 0 1.5\n2 15 5 10 10 0 0 0 0 0 0 1 0 2.5\n");
  dir.write("run.qelcards", "HYDRO_TIMESTEP 12000 sec\nDURATION_RUN 100 hrs\nEND_PARAMETERS\n");
  const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
  ASSERT_EQ(result.exit_status, 0) << result.output;
  EXPECT_NE(result.output.find(",  dt= 12000.000, time="), std::string::npos) << result.output;
  const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
  const auto at = diag.find("  - Computational Speed: ");
  ASSERT_NE(at, std::string::npos) << diag;
  const std::string speed = diag.substr(at + 25, diag.find('\n', at) - at - 25);
  EXPECT_EQ(speed.find('*'), std::string::npos) << speed;
  EXPECT_GT(std::stod(speed), 0.0) << speed;
}

// The diagnostic team threshold: the summary names it, and the bay's 320
// cells then run their loops on the four threads asked for (no "Cell Loops: 1"
// line); the files are those of one thread, bit for bit.
TEST(QelProgram, TeamThresholdFromTheEnvironmentRunsSmallGridsOnTheTeam) {
  auto run_bay = [](int threads, bool team) {
    qel::test::TempDir dir;
    const std::string cards = copy_example(dir);
    std::string text = read_file(cards);
    text.replace(text.find("END_PARAMETERS"), 14, "NUM_THREADS " + std::to_string(threads) + "\nEND_PARAMETERS");
    { std::ofstream(cards) << text; }
    std::optional<qel::test::TeamOnEveryGrid> setting;
    if (team) setting.emplace();
    const auto result = run_program(qel_program(), {cards});
    EXPECT_EQ(result.exit_status, 0) << result.output;
    std::vector<float> values;
    for (const char* path : {"/Simulation/Water_Elevation/Values", "/Simulation/Current_Velocity/Values"}) {
      const auto v = qel::test::h5::values<float>(dir.file("bay_sol.h5"), path);
      values.insert(values.end(), v.begin(), v.end());
    }
    return std::pair{read_file(dir.file("QEL_DIAG.txt")), values};
  };
  const auto [diag_serial, sol_serial] = run_bay(4, false);
  EXPECT_NE(diag_serial.find("Number of Threads used by Cell Loops:   1 (grids of up to 32768 cells)"),
            std::string::npos);
  EXPECT_EQ(diag_serial.find("QEL_TEAM_MIN_CELLS"), std::string::npos);
  const auto [diag_team, sol_team] = run_bay(4, true);
  EXPECT_NE(diag_team.find("    Team Threshold (QEL_TEAM_MIN_CELLS):  0 cells\n"), std::string::npos);
  EXPECT_EQ(diag_team.find("Cell Loops"), std::string::npos);
  const auto [diag_one, sol_one] = run_bay(1, true);
  ASSERT_FALSE(sol_one.empty());
  EXPECT_TRUE(sol_team == sol_one) << "the team's levels and currents are those of one thread";
}

// A value of the team setting that is not a plain whole number in range is
// ignored with a warning on the console and in the diagnostic file; the run
// goes on with the default threshold. A good value is named in the summary.
TEST(QelProgram, TeamSettingIsCheckedAndAWrongOneWarnedInTheDiagnosticFile) {
  struct Case {
    const char* value;
    bool taken;
  };
  const Case cases[] = {{" 5", false}, {"5 ", false}, {"+5", false}, {"5x", false},
                        {"-1", false}, {"40000", false}, {"7", true}};
  for (const Case& c : cases) {
    qel::test::TempDir dir;
    const std::string cards = copy_example(dir);
    std::string text = read_file(cards);
    text.replace(text.find("DURATION_RUN 24.84 hrs"), 22, "DURATION_RUN 0.5 hrs");
    { std::ofstream(cards) << text; }
    setenv("QEL_TEAM_MIN_CELLS", c.value, 1);
    const auto result = run_program(qel_program(), {cards});
    unsetenv("QEL_TEAM_MIN_CELLS");
    EXPECT_EQ(result.exit_status, 0) << c.value << "\n" << result.output;
    const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
    const std::string warning = std::string("WARNING: QEL_TEAM_MIN_CELLS ignored: \"") + c.value +
                                "\" is not a whole number from 0 to 32768";
    EXPECT_EQ(diag.find(warning) != std::string::npos, !c.taken) << c.value << "\n" << diag;
    EXPECT_EQ(result.output.find(warning) != std::string::npos, !c.taken) << c.value;
    EXPECT_EQ(diag.find("Team Threshold (QEL_TEAM_MIN_CELLS):  7 cells") != std::string::npos, c.taken) << c.value;
  }
}
