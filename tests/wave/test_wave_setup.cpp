// Tests of the set-up of the wave model through WAVE_MODEL: the order of its
// steps, the call protocol of a coupled run and the required inputs.
#include <gtest/gtest.h>

#include <utility>

#include "STEER_DATA.h"
#include "WAVE_MODEL_DATA.h"
#include "base/platform.h"
#include "wave/loop/spectrum_loop.h"
#include "wave/wave_fixture.h"
#include "wave/wave_model.h"

namespace W = WAVE_MODEL_DATA;
using qel::test::run_expecting_stop;
using qel::test::WaveScope;

TEST(WaveSetup, RunsItsStepsInOrder) {
  WaveScope scope;
  qel::test::write_small_case(scope.dir(), "1 0 1 0 0 0 0 0 0 0 1.0 0.0 0.5 0.3 0 0 0 0 0 0 0 0 1 0 0\n");
  scope.write("wind.dat", "6 4\n");
  scope.write("struct.dat", "1\n2 2 1 -1\n");
  scope.command_line("case.sim");
  qel::ConsoleCapture console;
  WAVE_MODEL();
  const std::string text = console.text();
  // Banner, structures override, wind file, options, cell sizes, structures.
  const std::vector<std::string> order = {
      "QEL-Wave V-",  "***************************************\n***************************************\n\n",
      " *** struct.dat FILE FOUND ***", " *** wind FILE FOUND ***", " *** Please check Cycle Number ***",
      " *** Variable dx and dy arrays ***", "*** Land/reef/trench feature ***"};
  std::size_t at = 0;
  for (const auto& line : order) {
    const auto found = text.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << text;
    at = found + line.size();
  }
  EXPECT_EQ(W::ni, 6);
  EXPECT_EQ(W::nj, 4);
  EXPECT_FLOAT_EQ(W::dxi(3), 12.0f);
  EXPECT_FLOAT_EQ(W::depth(2, 2), -1.0f);
  EXPECT_EQ(W::nfreq_in, 3);
  EXPECT_EQ(W::ndir, 5);
  EXPECT_EQ(W::iwvbk, 2);   // any formula but 2 and 4 becomes 2
  EXPECT_EQ(W::wind_on, 0); // iprp 1 closes the wind file at the end of the set-up
  EXPECT_FALSE(W::wind_file.is_open());
  EXPECT_FALSE(W::opts_file.is_open());  // closed at the return
  EXPECT_EQ(scope.read("wavfld"), "            6           4   10.00000    \n");
  EXPECT_EQ(scope.read("break"), "            6           4   10.00000    \n");
}

TEST(WaveSetup, LaterCoupledCallReadsNothing) {
  WaveScope scope;
  qel::test::write_small_case(scope.dir());
  STEER_DATA::run_mode = 3;
  STEER_DATA::wave_path = scope.dir().dir();
  STEER_DATA::wave_sim_file = "case.sim";
  STEER_DATA::steer_count = 1;
  {
    qel::ConsoleCapture console;
    WAVE_MODEL();
    EXPECT_EQ(console.text().find("QEL-Wave V-"), std::string::npos);  // no banner in a coupled run
  }
  EXPECT_EQ(W::irs, 1);  // a coupled run computes the forcing
  EXPECT_FLOAT_EQ(W::wforce(1, 1, 2), 0.0f);
  // Every input gone: a later call opens nothing.
  for (const char* f : {"case.sim", "options.std", "depth.dat", "spectra.eng"}) std::filesystem::remove(f);
  STEER_DATA::steer_count = 2;
  W::imod = 3;
  W::iwvbk = 0;
  W::irs = 0;
  qel::ConsoleCapture console;
  WAVE_MODEL();
  EXPECT_EQ(W::imod, 0);
  EXPECT_EQ(W::iwvbk, 2);
  EXPECT_EQ(W::irs, 1);
  EXPECT_EQ(W::ni, 6);
}

TEST(WaveSetup, ReturnLeavesTheInputOrientation) {
  WaveScope scope;
  W::ni = 6;
  W::nj = 4;
  // A pass on a turned grid exchanges the counts; the return puts them back and keeps imod.
  W::imod = 1;
  std::swap(W::ni, W::nj);
  qel::wave::run_wave_conditions();
  EXPECT_EQ(W::ni, 6);
  EXPECT_EQ(W::nj, 4);
  EXPECT_EQ(W::imod, 1);
}

TEST(WaveSetup, MissingRequiredInputsStopTheRun) {
  WaveScope scope;
  struct Case {
    std::string missing, message;
  };
  for (const Case& c : {Case{"options.std", "cannot open the options file (it does not exist)\n  File: options.std"},
                        Case{"spectra.eng", "cannot open the spectrum file (it does not exist)\n  File: spectra.eng"},
                        Case{"depth.dat", "cannot open the depth grid file (it does not exist)\n  File: depth.dat"}}) {
    qel::test::write_small_case(scope.dir());
    std::filesystem::remove(c.missing);
    scope.command_line("case.sim");
    qel::ConsoleCapture console;
    EXPECT_EQ(run_expecting_stop([] { WAVE_MODEL(); }), 1);
    EXPECT_NE(console.text().find(c.message), std::string::npos) << console.text();
  }
}
