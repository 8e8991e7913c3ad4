// Tests of the simulation file: names taken beside the simulation file, the
// keys, the XMDF output name and the grid placement.
#include <gtest/gtest.h>

#include <cmath>

#include "WAVE_MODEL_DATA.h"
#include "base/platform.h"
#include "wave/input/sim_file.h"
#include "wave/wave_fixture.h"

namespace W = WAVE_MODEL_DATA;
using qel::test::sim_text;
using qel::test::WaveScope;

namespace {

void read_sim(const WaveScope& scope, const std::string& rel, const std::string& text) {
  std::filesystem::create_directories(scope.dir().path() / std::filesystem::path(rel).parent_path());
  scope.write(rel, text);
  READ_SIM_FILE(rel);
}

}  // namespace

TEST(SimFile, NamesAreTakenBesideTheSimulationFile) {
  WaveScope scope;
  struct Case {
    std::string value;
    std::string expected;
  };
  for (const Case& c : {Case{"test.dep", "runs/a/test.dep"}, Case{"other/x.dep", "runs/a/x.dep"}}) {
    read_sim(scope, "runs/a/test.sim", sim_text({{"DEP", c.value}}));
    EXPECT_EQ(W::sim_files[2], c.expected) << c.value;
  }
  // Entries without a key line take their default name beside the file.
  EXPECT_EQ(W::sim_files[1], "runs/a/options.std");
  EXPECT_EQ(W::sim_files[20], "setup.wav");  // the working directory
}

TEST(SimFile, KeysAreRecognisedByTheirLeadingLetters) {
  WaveScope scope;
  read_sim(scope, "r/t.sim",
           sim_text({{"SPEC", "test.eng"}, {"SPEC2", "test.eng2"}, {"DEPTH", "d.dep"}, {"ETA", "e.in"}, {"XYZ", "q"},
                     {"DEP", "later.dep"}}));
  EXPECT_EQ(W::sim_files[4], "r/test.eng");
  EXPECT_EQ(W::sim_files[17], "r/test.eng2");
  EXPECT_EQ(W::sim_files[2], "r/later.dep");  // a later line for a key replaces the earlier one
  EXPECT_EQ(W::sim_files[12], "r/e.in");
}

TEST(SimFile, XmdfOutputIsNamedAfterTheLastKeyLine) {
  WaveScope scope;
  struct Case {
    std::vector<std::pair<std::string, std::string>> keys;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{{"XMDF", "mine.h5"}, {"WIND", "test.wind"}}, "r/test_out.h5"},
      {{{"WIND", "test.wind"}, {"XMDF", "mine.h5"}}, "r/mine_out.h5"},
      // The selected cells' file named before the spectrum file: the last
      // line names the output, whatever its key.
      {{{"OBSE", "obse.dat"}, {"SPEC", "spectra.eng"}}, "r/spectra_out.h5"},
      {{{"SPEC", "spectra.eng"}, {"OBSE", "obse.dat"}}, "r/obse_out.h5"},
      {{{"DEP", ".hidden"}}, "r/case_out.h5"},  // an empty stem takes the simulation file's
      {{}, "r/case_out.h5"},                    // no key line
  };
  for (const auto& c : cases) {
    read_sim(scope, "r/case.sim", sim_text(c.keys));
    EXPECT_EQ(W::sim_files[19], c.expected);
  }
}

// A key line whose name starts before column 7 would lose its first letters
// to the key field ("XMDF waves.h5" naming "aves.h5"): it stops, naming the
// line and the line as it should be written. The same lines padded to column
// 7 read, and a key whose letters fill its field (DEPTH) does too.
TEST(SimFile, AKeyLineWhoseNameStartsBeforeColumnSevenStops) {
  WaveScope scope;
  struct Case {
    std::string line, fixed;
  };
  for (const Case& c : {Case{"XMDF waves.h5", "XMDF  waves.h5"}, Case{"DEP d.dep", "DEP   d.dep"},
                        Case{"OPTS\to.std", "OPTS  o.std"}, Case{"SPEC2 s", "SPEC2 s"}}) {
    SCOPED_TRACE(c.line);
    const std::string text = "QEL       0.0 0.0 0.0\nSPEC  spectra.eng\n" + c.line + "\n";
    if (c.line == c.fixed) {
      read_sim(scope, "t.sim", text);
      continue;
    }
    qel::ConsoleCapture console;
    scope.write("t.sim", text);
    EXPECT_EQ(qel::test::run_expecting_stop([] { READ_SIM_FILE("t.sim"); }), 1);
    EXPECT_NE(console.text().find("QEL-Wave input error: the file name of a key line starts before column 7\n"
                                  "  File: t.sim\n  Line: 3\n  Line read: " + c.line +
                                  "\n  A key stands in columns 1 to 6, its file name from column 7: " + c.fixed + "\n"),
              std::string::npos)
        << console.text();
    read_sim(scope, "t.sim", "QEL       0.0 0.0 0.0\nSPEC  spectra.eng\n" + c.fixed + "\n");
  }
  read_sim(scope, "t.sim", sim_text({{"DEPTH", "d.dep"}, {"XMDF", "waves.h5"}}));
  EXPECT_EQ(W::sim_files[2], "d.dep");
  EXPECT_EQ(W::sim_files[19], "waves_out.h5");
}

TEST(SimFile, UnacceptedKeywordReadsNoKeyLine) {
  WaveScope scope;
  read_sim(scope, "r/t.sim", sim_text({{"DEP", "mine.dep"}}, 1.0f, 2.0f, 0.0f, "OTHER"));
  for (int k = 1; k <= 18; ++k) EXPECT_EQ(W::sim_files[k], "r/" + qel::wave::default_sim_file(k)) << k;
  EXPECT_EQ(W::sim_files[19], "r/t_out.h5");
  EXPECT_FLOAT_EQ(W::xorig, 1.0f);
  for (const char* keyword : {"DRENOL", "MOSKU", "QEL-Wave"}) {
    read_sim(scope, "r/t.sim", sim_text({{"DEP", "mine.dep"}}, 0, 0, 0, keyword));
    EXPECT_EQ(W::sim_files[2], "r/mine.dep") << keyword;
  }
}

TEST(SimFile, NoneEmptyOrUnreadableHeaderKeepsTheDefaultsWithoutDirectory) {
  WaveScope scope;
  READ_SIM_FILE("none");
  EXPECT_EQ(W::sim_files[2], "dep.in");
  EXPECT_EQ(W::sim_files[19], "qel-wave_out.h5");
  EXPECT_EQ(W::xorig, 0.0f);

  read_sim(scope, "r/empty.sim", "");
  EXPECT_EQ(W::sim_files[4], "spec.in");
  // The placement keeps the values read before the unreadable one.
  read_sim(scope, "r/bad.sim", "QEL       5.0 abc 3.0\nDEP   x.dep\n");
  EXPECT_EQ(W::sim_files[2], "dep.in");
  EXPECT_FLOAT_EQ(W::xorig, 5.0f);
}

TEST(SimFile, AzimuthGivesItsSineAndCosine) {
  WaveScope scope;
  read_sim(scope, "t.sim", sim_text({}, 100.0f, 200.0f, 90.0f));
  EXPECT_FLOAT_EQ(W::sin_az, 1.0f);
  EXPECT_NEAR(W::cos_az, 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(W::yorig, 200.0f);
  EXPECT_EQ(W::sim_files[2], "dep.in");  // no directory
}

TEST(SimFile, XmdfOutputThatWouldReplaceAnInputStopsTheRun) {
  WaveScope scope;
  qel::ConsoleCapture console;
  scope.write("t.sim", sim_text({{"FREF", "a_out.h5"}, {"WIND", "a.wind"}}));
  EXPECT_EQ(qel::test::run_expecting_stop([] { READ_SIM_FILE("t.sim"); }), 1);
  EXPECT_NE(console.text().find("the XMDF output would replace an input file\n  File: a_out.h5"), std::string::npos)
      << console.text();
}

TEST(SimFile, MissingFileOfACoupledRunStopsTheRun) {
  WaveScope scope;
  qel::ConsoleCapture console;
  STEER_DATA::run_mode = 3;
  STEER_DATA::wave_path = scope.dir().dir();
  STEER_DATA::wave_sim_file = "gone.sim";
  std::string name;
  EXPECT_EQ(qel::test::run_expecting_stop([&] { WAVE_SIM_PATH(name); }), 1);
  EXPECT_EQ(name, scope.dir().dir() + "gone.sim");
  EXPECT_NE(console.text().find("the simulation file does not exist"), std::string::npos);
}

TEST(SimFile, CommandLineNamesTheSimulationFile) {
  WaveScope scope;
  std::string name;
  // Without arguments: the file typed at the start-up's prompt.
  STEER_DATA::wave_path = "runs/";
  STEER_DATA::wave_sim_file = "typed.sim";
  GET_SIM_ARG(name);
  EXPECT_EQ(name, "runs/typed.sim");
  scope.write("given.sim", "");
  scope.command_line("given.sim");
  GET_SIM_ARG(name);
  EXPECT_EQ(name, "given.sim");
  // A missing file gives the error line and the default names.
  qel::ConsoleCapture console;
  scope.command_line("missing.sim");
  GET_SIM_ARG(name);
  EXPECT_EQ(name, "none");
  EXPECT_EQ(console.text(), "!ERROR - Simulation file \"missing.sim\" not found, use defaults.\n");
}
