// Run files and modes: command line and prompts, the card pre-scan, the
// derived names, the banner and the start and end reports.
#include <gtest/gtest.h>

#include <functional>

#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "STEER_DATA.h"
#include "coupling/steering.h"
#include "base/card_values.h"
#include "run/run_files.h"
#include "base/text_list.h"
#include "support/run_helpers.h"

using qel::ConsoleCapture;
using qel::test::TempDir;
using qel::test::run_expecting_stop;

namespace {

// Checks how a run is set up from command-line arguments or console answers: which files are
// named, which run mode and steering values follow, and what the console and the diagnostic file
// receive. Results land in the global RUN_DATA, STEER_DATA and GRID_DATA, so the fixture resets
// that state before each test and gives each test its own directory. A typical test writes a card
// file, opens a ConsoleCapture holding the scripted answers, calls GET_RUN_FILES and then reads
// the globals. The capture has to exist before the call, since it both feeds the prompts and
// collects the output.
struct RunFilesCase : ::testing::Test {
  TempDir dir;
  // Tests that loop over cases call this by hand at the start of each pass, because gtest runs it
  // only once per test and a file name or mode from one case would otherwise reach the next.
  void SetUp() override {
    STEERING_DEFAULTS();
    RUN_DATA::card_file.clear();
    RUN_DATA::flow_name.clear();
    RUN_DATA::params_file.clear();
    RUN_DATA::diag_file.clear();
    STEER_DATA::wave_sim_file.clear();
    STEER_DATA::wave_name.clear();
  }
  // The unit is closed here because gtest destroys the fixture, and dir with it, only after
  // TearDown.
  void TearDown() override {
    RUN_DATA::diag_unit.close();
    RUN_DATA::diag_file.clear();
  }
  // Returns the full path, ready to be used as an argument or a prompt answer. The default text is
  // a card file with no settings, so whatever a test then sees comes from defaults, arguments or
  // answers.
  std::string card(const std::string& name, const std::string& text = "END_PARAMETERS\n") {
    dir.write(name, text);
    return dir.file(name);
  }
};

}  // namespace

// The answer 0 to the second question means no wave file, which gives mode 2. An interval of -1
// marks that no steering interval applies. File names are built from the directory and the stem of
// the card file, so bay.qelcards gives bay_grid.h5, bay_mp.h5 and bay.tel, while QEL_DIAG.txt is
// the same for any stem.
TEST_F(RunFilesCase, CardFileAtThePromptAndNoWavesIsAFlowOnlyRun) {
  const std::string cards = card("bay.qelcards");
  ConsoleCapture console(cards + "\n0\n");
  GET_RUN_FILES({});
  EXPECT_EQ(STEER_DATA::run_mode, 2);
  EXPECT_TRUE(STEER_DATA::flow_on);
  EXPECT_FALSE(STEER_DATA::wave_on);
  EXPECT_EQ(STEER_DATA::steer_interval, -1.0f);
  EXPECT_EQ(console.text(),
            " Type name of QEL-Flow Card File or \n QEL-Wave Sim File and Press <RETURN>\n"
            " Type name of QEL-Wave Sim File\n or type 0 for none and Press <RETURN>\n");
  EXPECT_EQ(RUN_DATA::flow_path, dir.dir());
  EXPECT_EQ(RUN_DATA::card_file, dir.dir() + "bay.qelcards");
  EXPECT_EQ(GRID_DATA::grid_file, dir.dir() + "bay_grid.h5");
  EXPECT_EQ(RUN_DATA::params_file, dir.dir() + "bay_mp.h5");
  EXPECT_EQ(GRID_DATA::tel_file, dir.dir() + "bay.tel");
  EXPECT_EQ(RUN_DATA::diag_file, dir.dir() + "QEL_DIAG.txt");
}

// The first prompt takes either kind of file, and the word none declines the second just as 0
// does. Without cards the flow name comes from the simulation file, so that the diagnostic file
// still has a directory to go to.
TEST_F(RunFilesCase, SimFileAtThePromptAndNoCardsIsAWaveOnlyRun) {
  dir.write("waves.sim", "");
  ConsoleCapture console(dir.file("waves.sim") + "\nnone\n");
  // A marker value: it must survive the call, which shows that a wave-only run derives no grid
  // file name.
  GRID_DATA::grid_file = "unchanged";
  GET_RUN_FILES({});
  EXPECT_EQ(STEER_DATA::run_mode, 1);
  EXPECT_EQ(RUN_DATA::flow_name, "waves");
  EXPECT_EQ(STEER_DATA::wave_sim_file, "waves.sim");
  EXPECT_EQ(RUN_DATA::diag_file, dir.dir() + "QEL_DIAG.txt");
  EXPECT_EQ(GRID_DATA::grid_file, "unchanged");
  EXPECT_TRUE(RUN_DATA::card_file.empty());
}

// With no interval given, a coupled run falls back to 3 hours, stored in seconds: 3 * 3600 =
// 10800. The simulation file named on the card is not created here, so the set-up must not depend
// on its being present.
TEST_F(RunFilesCase, SimFileCardMakesACoupledRunWithTheDefaultInterval) {
  const std::string cards = card("bay.qelcards", "WAVE_SIM_FILE  waves.sim\nEND_PARAMETERS\n");
  ConsoleCapture console;
  GET_RUN_FILES({cards});
  EXPECT_EQ(STEER_DATA::run_mode, 3);
  EXPECT_TRUE(STEER_DATA::wave_on);
  EXPECT_EQ(STEER_DATA::wave_sim_file, "waves.sim");
  EXPECT_EQ(STEER_DATA::steer_interval, 10800.0f);
  EXPECT_EQ(console.text(), "");  // no questions with arguments
}

// The third argument is in hours and wins over the card: 6 * 3600 = 21600 is expected, where the
// card alone would give 1.5 * 3600 = 5400.
TEST_F(RunFilesCase, IntervalArgumentOverridesTheCard) {
  const std::string cards = card("bay.qelcards", "STEERING_INTERVAL 1.5\nEND_PARAMETERS\n");
  dir.write("waves.sim", "");
  ConsoleCapture console;
  GET_RUN_FILES({cards, dir.file("waves.sim"), "6"});
  EXPECT_EQ(STEER_DATA::run_mode, 3);
  EXPECT_EQ(STEER_DATA::steer_interval, 21600.0f);
}

// One dataset card is enough to select mode 4. Its first value is the file and its second the path
// within it, which is the part checked here.
TEST_F(RunFilesCase, WaveDatasetCardsGiveRunMode4) {
  const std::string cards = card("bay.qelcards", "WAVE_HEIGHT_DATASET bay_grid.h5 Grid/Datasets/Hs\n");
  ConsoleCapture console;
  GET_RUN_FILES({cards});
  EXPECT_EQ(STEER_DATA::run_mode, 4);
  EXPECT_EQ(STEER_DATA::wave_height_path, "Grid/Datasets/Hs");
  EXPECT_EQ(STEER_DATA::steer_interval, -1.0f);  // no interval is needed in mode 4
}

// Arguments four to six are the water level, velocity and bed methods, in that order. The
// out-of-range 7 is kept as given, unlike at the prompts, where the same number is limited.
TEST_F(RunFilesCase, MethodsFromTheCommandLineAreStoredUnchanged) {
  const std::string cards = card("bay.qelcards");
  dir.write("waves.sim", "");
  ConsoleCapture console;
  GET_RUN_FILES({cards, dir.file("waves.sim"), "3", "7", "7", "7"});
  EXPECT_EQ(STEER_DATA::wse_method, 7);
  EXPECT_EQ(STEER_DATA::vel_method, 7);
  EXPECT_EQ(STEER_DATA::bed_method, 7);
}

TEST_F(RunFilesCase, MethodsAtThePromptsAreClamped) {
  const std::string cards = card("bay.qelcards");
  dir.write("waves.sim", "");
  // The answers follow the order of the questions: card file, simulation file, interval in hours,
  // then the water level, velocity and bed methods. The three 7s come out as 3, 1 and 1, the upper
  // limits at the prompts.
  ConsoleCapture console(cards + "\n" + dir.file("waves.sim") + "\n2\n7\n7\n7\n");
  GET_RUN_FILES({});
  EXPECT_EQ(STEER_DATA::run_mode, 3);
  EXPECT_EQ(STEER_DATA::steer_interval, 7200.0f);
  EXPECT_EQ(STEER_DATA::wse_method, 3);
  EXPECT_EQ(STEER_DATA::vel_method, 1);
  EXPECT_EQ(STEER_DATA::bed_method, 1);
  EXPECT_NE(console.text().find(" Type the steering interval\n in hours and Press <RETURN>\n"), std::string::npos);
  EXPECT_NE(console.text().find("   3 - wse(wave_time,wave_grid)=wse(flow_time,flow_grid) \n"
                                "         +tide(wave_time)-tide(flow_time)\n"),
            std::string::npos);
}

// The extension is matched by case: bay.QELCARDS exists, yet it is reported as not found because
// its type is not recognised. A recognised extension on a missing file gets the other message,
// with ERROR in front.
TEST_F(RunFilesCase, UnknownOrMissingFilesStopOnTheConsoleOnly) {
  struct Case {
    std::vector<std::string> args;
    std::string expected;
  };
  card("bay.QELCARDS");
  const std::vector<Case> cases = {
      {{dir.file("bay.QELCARDS")}, " File not found: " + dir.file("bay.QELCARDS") + "\n Press any key to continue.\n"},
      {{dir.file("none.qelcards")}, " ERROR: " + dir.file("none.qelcards") + " does not exist\n Press any key to continue.\n"},
      {{dir.file("none.sim")}, " ERROR: " + dir.file("none.sim") + " does not exist\n Press any key to continue.\n"},
  };
  for (const auto& c : cases) {
    SetUp();
    ConsoleCapture console;  // console input at its end: the wait returns at once
    EXPECT_EQ(run_expecting_stop([&] { GET_RUN_FILES(c.args); }), 1);
    EXPECT_EQ(console.text(), c.expected);
  }
  // These stops come before any diagnostic file is opened, so the console is the only place the
  // message appears.
  EXPECT_FALSE(std::filesystem::exists(dir.file("QEL_DIAG.txt")));
}

TEST_F(RunFilesCase, PrescanOffersOnlyTheFirstThousandWords) {
  std::string text;
  // Adds 1000 comment lines, with a blank line before those where i is divisible by 3 (0, 3, up to
  // 999). The simulation card is therefore the 1001st line with text, just past the limit, and the
  // run stays flow only.
  for (int i = 0; i < 1000; ++i) text += (i % 3 == 0 ? "\n" : "") + std::string("! comment\n");
  text += "WAVE_SIM_FILE waves.sim\n";
  const std::string cards = card("long.qelcards", text);
  ConsoleCapture console;
  GET_RUN_FILES({cards});
  EXPECT_FALSE(STEER_DATA::wave_on);
  EXPECT_EQ(STEER_DATA::run_mode, 2);
}

TEST_F(RunFilesCase, CardFileWithoutDirectoryKeepsEverythingInTheCurrentDirectory) {
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  card("bay.qelcards");
  ConsoleCapture console;
  GET_RUN_FILES({"bay.qelcards"});
  // The working directory belongs to the whole process, so it is restored before the checks and
  // before dir is destroyed.
  std::filesystem::current_path(cwd);
  EXPECT_EQ(RUN_DATA::flow_path, "");
  EXPECT_EQ(RUN_DATA::diag_file, "QEL_DIAG.txt");
  EXPECT_EQ(GRID_DATA::grid_file, "bay_grid.h5");
  EXPECT_EQ(RUN_DATA::card_file, "bay.qelcards");
}

// Numbers on these cards are not the stored method numbers: water level 1 is stored as 0, water
// level 0 as 2, and bed elevation 0 as 2. Words are accepted too, in either case, as none and last
// show. A card changes only its own method; the other two keep the defaults 3, 1 and 1 for water
// level, velocity and bed.
TEST_F(RunFilesCase, SteeringCardValues) {
  struct Case {
    std::string line;
    int wse, vel, bed;
  };
  const std::vector<Case> cases = {
      {"WAVE_WATER_LEVEL 1", 0, 1, 1},          {"WAVE_WATER_LEVEL 3", 3, 1, 1},
      {"WAVE_WATER_LEVEL 2", 2, 1, 1},          {"WAVE_WATER_LEVEL 0", 2, 1, 1},
      {"WAVE_WATER_LEVEL TIDAL_ONLY", 3, 1, 1}, {"WAVE_WATER_LEVEL LAST", 1, 1, 1},
      {"WAVE_CURRENT_VELOCITY 0", 3, 1, 1},     {"WAVE_CURRENT_VELOCITY none", 3, 0, 1},
      {"WAVE_BED_ELEVATION 0", 3, 1, 2},        {"WAVE_BED_ELEVATION last", 3, 1, 1},
  };
  for (const auto& c : cases) {
    SetUp();
    ConsoleCapture console;
    GET_RUN_FILES({card("m.qelcards", c.line + "\n")});
    EXPECT_EQ(STEER_DATA::wse_method, c.wse) << c.line;
    EXPECT_EQ(STEER_DATA::vel_method, c.vel) << c.line;
    EXPECT_EQ(STEER_DATA::bed_method, c.bed) << c.line;
  }
  SetUp();
  ConsoleCapture console;
  // A unit after the interval replaces the default of hours, so 30 min becomes 1800 seconds.
  // Smoothing counts are held to 0 through 10: 12 becomes 10 and -2 becomes 0. The interval card
  // alone is enough to make the run coupled.
  GET_RUN_FILES({card("s.qelcards", "STEERING_INTERVAL 30 min\nWAVE_PERIOD_SMOOTH_ITER 12\nWAVE_BREAKING_SMOOTH_ITER -2\n")});
  EXPECT_EQ(STEER_DATA::steer_interval, 1800.0f);
  EXPECT_EQ(STEER_DATA::period_smooth_iter, 10);
  EXPECT_EQ(STEER_DATA::break_smooth_iter, 0);
  EXPECT_EQ(STEER_DATA::run_mode, 3);
}

// Comparing the whole file shows that the old content is gone and that console and file get
// identical text. Version 1.0 with revision 1 prints as 1.00.01, and BETA appears because
// ver_release is false.
TEST_F(RunFilesCase, BannerStartsTheDiagnosticFileAfresh) {
  RUN_DATA::diag_file = dir.file("QEL_DIAG.txt");
  dir.write("QEL_DIAG.txt", "old run\n");
  RUN_DATA::ver_number = 1.0f;
  RUN_DATA::ver_revision = 1;
  RUN_DATA::ver_release = false;
  RUN_DATA::ver_date = "12/13/2026";
  ConsoleCapture console;
  WRITE_BANNER();
  const std::string stars = " " + std::string(58, '*');
  const std::string expected = "\n" + stars + "\n" + std::string(24, ' ') + "Kelvara" + std::string(25, ' ') +
                               "\n           QEL2D, Version  1.00.01 BETA\n"
                               "               Last updated - 12/13/2026\n\n" +
                               stars + "\n\n";
  EXPECT_EQ(console.text(), expected);
  EXPECT_EQ(qel::test::read_file(RUN_DATA::diag_file), expected);
}

TEST_F(RunFilesCase, StartAndEndReportsAreAppended) {
  RUN_DATA::diag_file = dir.file("QEL_DIAG.txt");
  dir.write("QEL_DIAG.txt", "banner\n");
  ConsoleCapture console;
  // With the flow off, the end report must leave out the computational speed line, which is
  // checked below.
  STEER_DATA::flow_on = false;  // as in a wave-only run
  WRITE_START_REPORT();
  WRITE_END_REPORT();
  const std::string text = qel::test::read_file(RUN_DATA::diag_file);
  // A search with rfind from position 0 only matches at the start, so this also proves that the
  // banner was kept. The text compared ends at 20, which leaves the rest of that line free to vary
  // from run to run.
  EXPECT_EQ(text.rfind("banner\n\n" + std::string(25, '*') + "\n  START OF SIMULATION \n    20", 0), 0u);
  EXPECT_NE(text.find("  END OF SIMULATION \n    20"), std::string::npos);
  EXPECT_NE(text.find("  - Clock time: "), std::string::npos);
  EXPECT_NE(text.find("  - CPU time:   "), std::string::npos);
  EXPECT_EQ(text.find("Computational Speed"), std::string::npos);
  // The first 7 characters are the banner line written by the test itself; everything after them
  // must have gone to the console as well.
  EXPECT_EQ(console.text(), text.substr(7));
}

// A free-form answer is looked for past blank lines; a number prompt that gets
// no answer before the console input ends stops the run instead of taking 0.
TEST_F(RunFilesCase, PromptAnswersPassOverBlankLines) {
  struct Case {
    std::string name;
    std::string input;  // {C} stands for the card file, {S} for the simulation file
    int run_mode;
    float interval;
    int wse, vel, bed;
  };
  // Blank lines and lines of spaces are placed before the answers to both kinds of prompt. In the
  // coupled case the answers left after skipping them are 2 hours (7200 seconds) and the methods
  // 1, 0 and 1, so a real 0 is still taken as an answer.
  const std::vector<Case> cases = {
      {"flow only", "\n   \n{C}\n\n0\n", 2, -1.0f, 3, 1, 1},
      {"coupled", "{C}\n\n{S}\n\n\n2\n\n1\n \n0\n\n1\n", 3, 7200.0f, 1, 0, 1},
  };
  const std::string cards = card("bay.qelcards");
  dir.write("waves.sim", "");
  for (const auto& c : cases) {
    SetUp();
    std::string input = c.input;
    for (auto [key, value] : {std::pair<std::string, std::string>{"{C}", cards}, {"{S}", dir.file("waves.sim")}}) {
      // Replaces one placeholder per pass until none is left. It ends only because the inserted
      // path does not itself contain the placeholder.
      for (size_t pos; (pos = input.find(key)) != std::string::npos;) input.replace(pos, key.size(), value);
    }
    ConsoleCapture console(input);
    GET_RUN_FILES({});
    EXPECT_EQ(STEER_DATA::run_mode, c.run_mode) << c.name;
    EXPECT_EQ(STEER_DATA::steer_interval, c.interval) << c.name;
    EXPECT_EQ(STEER_DATA::wse_method, c.wse) << c.name;
    EXPECT_EQ(STEER_DATA::vel_method, c.vel) << c.name;
    EXPECT_EQ(STEER_DATA::bed_method, c.bed) << c.name;
  }
}

TEST_F(RunFilesCase, NumberPromptsWithoutAnAnswerEndTheRun) {
  const std::string cards = card("bay.qelcards");
  dir.write("waves.sim", "");
  const std::string files = cards + "\n" + dir.file("waves.sim") + "\n";
  struct Case {
    std::string input;
    std::string message;
  };
  // The input runs out at the interval, then after blank lines only, then at the velocity method
  // once 2 and 1 have been used. The last case has an answer that is not a number, and its message
  // repeats the text that was typed.
  const std::vector<Case> cases = {
      {files, "\nERROR: Could not read the answer: the console input has ended\n"},
      {files + "\n\n", "\nERROR: Could not read the answer: the console input has ended\n"},
      {files + "2\n1\n", "\nERROR: Could not read the answer: the console input has ended\n"},
      {files + "two\n", "\nERROR: Could not read the answer:\ntwo\n"},
  };
  for (const auto& c : cases) {
    SetUp();
    ConsoleCapture console(c.input);
    EXPECT_EQ(run_expecting_stop([&] { GET_RUN_FILES({}); }), 1) << c.input;
    EXPECT_NE(console.text().find(c.message + "   Press any key to continue.\n"), std::string::npos)
        << console.text();
  }
}

// The steering cards as the pre-scan reads them, one card file per case.
TEST_F(RunFilesCase, SteeringCardEffects) {
  // The check is a function because each card touches different globals. The lambdas need no
  // capture, as they read namespace variables directly.
  struct Case {
    std::string cards;
    std::function<void()> check;
  };
  using namespace STEER_DATA;
  // A simulation file name is split at its last slash or backslash, and its extension becomes
  // .sim: run1.txt gives run1.sim. Quotes keep blanks within a name. When dataset and simulation
  // cards are both present, the later one sets the mode. Card names must match in full and in
  // case, so wave_sim_file and WAVE_SIM_FILE_X do nothing. Several defaults are packed into one
  // number for comparison: 1304 means stress 1, breaking 3, dissipation 0 and period 4.
  const std::vector<Case> cases = {
      {"WAVE_SIM_FILE ..\\waves\\run1.txt\n",
       [] {
         EXPECT_EQ(wave_path, "..\\waves\\");
         EXPECT_EQ(wave_name, "run1");
         EXPECT_EQ(wave_sim_file, "run1.sim");
       }},
      {"QEL-WAVE_SIM_FILE 'my waves/run 2.sim'\n",
       [] {
         EXPECT_EQ(wave_path, "my waves/");
         EXPECT_EQ(wave_sim_file, "run 2.sim");
         EXPECT_EQ(run_mode, 3);
       }},
      {"STEERING_INTERVAL 3\n",
       [] {
         EXPECT_EQ(steer_interval, 10800.0f);
         EXPECT_TRUE(wave_on);
         EXPECT_EQ(run_mode, 3);
       }},
      {"WAVE_SIM_FILE w.sim\nWAVE_DISS_DATASET bay_grid.h5 Datasets/Diss\n",
       [] {
         EXPECT_EQ(run_mode, 4);
         EXPECT_EQ(wave_diss_path, "Datasets/Diss");
       }},
      {"WAVE_PERIOD_DATASET bay_grid.h5 Datasets/Tp\nQELWAVE_SIM_FILE w.sim\n", [] { EXPECT_EQ(run_mode, 3); }},
      {"WAVE_DIRECTION_DATASET bay_grid.h5\n  Datasets/Dir\nWAVE_RSTRESS_DATASET g.h5 Datasets/S\n",
       [] {
         EXPECT_EQ(wave_dir_path, "Datasets/Dir");
         EXPECT_EQ(wave_rstress_path, "Datasets/S");
       }},
      {"FLOW_EXTRAPOLATION_DISTANCE 2 km\nWAVE-TO-FLOW_EXTRAPOLATION_DISTANCE 50\n",
       [] {
         EXPECT_EQ(f2w_extrap_dist, 2000.0f);
         EXPECT_EQ(f2w_extrap_mode, 1);
         EXPECT_EQ(w2f_extrap_dist, 50.0f);
         EXPECT_EQ(w2f_extrap_mode, 1);
         EXPECT_FALSE(wave_on);
       }},
      {"TEMPORAL_WAVE_INTERPOLATION OFF\nWAVE_PERIOD_SMOOTH_ITER 25\nWAVE_STRESS_SMOOTH_ITER 0\n"
       "WAVE_DISSIPATION_SMOOTHING_ITERATIONS 7\n",
       [] {
         EXPECT_FALSE(wave_time_interp);
         EXPECT_EQ(period_smooth_iter, 10);
         EXPECT_EQ(stress_smooth_iter, 0);
         EXPECT_EQ(diss_smooth_iter, 7);
         EXPECT_EQ(break_smooth_iter, 3);
       }},
      {"wave_sim_file w.sim\nWAVE_SIM_FILE_X w.sim\n",
       [] {
         EXPECT_FALSE(wave_on);
         EXPECT_TRUE(wave_sim_file.empty());
       }},
      {"! no steering cards\n",
       [] {
         EXPECT_EQ(steer_interval, -1.0f);
         EXPECT_EQ(wse_method * 100 + vel_method * 10 + bed_method, 311);
         EXPECT_EQ(stress_smooth_iter * 1000 + break_smooth_iter * 100 + diss_smooth_iter * 10 + period_smooth_iter,
                   1304);
         EXPECT_TRUE(wave_time_interp);
         EXPECT_EQ(f2w_extrap_mode * 10 + w2f_extrap_mode, 22);
       }},
  };
  for (const auto& c : cases) {
    SetUp();
    ConsoleCapture console;
    const std::string cards = card("s.qelcards", c.cards);
    qel::card_unit().open(cards);
    std::string record;
    // Calls the card reader directly, without GET_RUN_FILES, so the modes checked are those the
    // cards set by themselves. The reader is handed only the card word and takes the values from
    // the open unit; for the direction dataset the path is on the following line, so it may move
    // the unit past the current record.
    while (qel::card_unit().read(record)) {
      std::string word;
      qel::text::read_list(record, word);
      READ_STEERING_CARD(qel::card_word(word));
    }
    qel::card_unit().close();
    // The checks run inside lambdas that do not know their case, so the trace adds the card text
    // to a failure message.
    SCOPED_TRACE(c.cards);
    c.check();
  }
}

// The run mode and the interval from the command line, by the files named.
TEST_F(RunFilesCase, RunModeFromTheCommandLine) {
  struct Case {
    std::string cards;
    bool sim_argument;
    int run_mode;
    float interval;
  };
  // A simulation file given as an argument overrides a dataset card and gives mode 3 with the
  // 3-hour default. With cards alone the last one decides, so the same two cards in opposite order
  // give mode 4 without an interval or mode 3 with 10800 seconds.
  const std::vector<Case> cases = {
      {"END_PARAMETERS\n", false, 2, -1.0f},
      {"STEERING_INTERVAL 2\n", false, 3, 7200.0f},
      {"WAVE_HEIGHT_DATASET g.h5 Datasets/Hs\n", false, 4, -1.0f},
      {"WAVE_HEIGHT_DATASET g.h5 Datasets/Hs\n", true, 3, 10800.0f},
      {"WAVE_SIM_FILE w.sim\nWAVE_HEIGHT_DATASET g.h5 Datasets/Hs\n", false, 4, -1.0f},
      {"WAVE_HEIGHT_DATASET g.h5 Datasets/Hs\nWAVE_SIM_FILE w.sim\n", false, 3, 10800.0f},
  };
  dir.write("waves.sim", "");
  for (const auto& c : cases) {
    SetUp();
    ConsoleCapture console;
    std::vector<std::string> args = {card("m.qelcards", c.cards)};
    if (c.sim_argument) args.push_back(dir.file("waves.sim"));
    GET_RUN_FILES(args);
    EXPECT_EQ(STEER_DATA::run_mode, c.run_mode) << c.cards;
    EXPECT_EQ(STEER_DATA::steer_interval, c.interval) << c.cards;
    EXPECT_EQ(console.text(), "") << c.cards;
  }
}
