// Tests of the wave conditions of a call: record reading and its date key,
// the coupled call protocol over the spectrum file, the hot-start skip, two
// passes and the ends of the spectrum file.
#include <gtest/gtest.h>

#include "FLOW_DATA.h"
#include "HOTSTART_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_MODEL_DATA.h"
#include "base/platform.h"
#include "wave/input/spectrum_file.h"
#include "wave/wave_fixture.h"
#include "wave/wave_model.h"

namespace W = WAVE_MODEL_DATA;
using qel::test::run_expecting_stop;
using qel::test::spectrum_text;
using qel::test::WaveScope;

namespace {

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Records told apart by their water level: record k has tide 0.1 k.
std::string tide_records(int n, int ndir = 5, const std::string& block = "1 1 1 1 1\n1 1 1 1 1\n1 1 1 1 1\n") {
  std::string text = "3 " + std::to_string(ndir) + "\n0.08 0.1 0.12\n";
  for (int k = 1; k <= n; ++k) text += std::to_string(k) + " 0 0 0.1 " + std::to_string(0.1 * k) + "\n" + block;
  return text;
}

void coupled(const WaveScope& scope, int steer_count) {
  STEER_DATA::run_mode = 3;
  STEER_DATA::wave_path = scope.dir().dir();
  STEER_DATA::wave_sim_file = "case.sim";
  STEER_DATA::steer_count = steer_count;
}

}  // namespace

TEST(SpectrumLoop, DateKeyAndItsLine) {
  WaveScope scope;
  struct Case {
    double date;
    int itms, hi, lo;
    std::string line;
  };
  const std::vector<Case> cases = {
      {199907100900.0, 1, 1999071, 900, "Wave Input Index = 199907100900"},
      {3.0, 5, 0, 5, "Wave Input Index =       5"},
      {1234512345.0, 1, 12345, 12345, "Wave Input Index =   1234512345"},
      {20240315.0, 1, 0, 20240315, "Wave Input Index =20240315"},
  };
  for (const auto& c : cases) {
    W::itms = c.itms;
    qel::wave::set_date_key(c.date);
    qel::ConsoleCapture console;
    qel::wave::write_date_line();
    EXPECT_EQ(W::rec_date_hi, c.hi) << c.date;
    EXPECT_EQ(W::rec_date_lo, c.lo) << c.date;
    EXPECT_EQ(console.text(), c.line + "\n\n");
  }
}

TEST(SpectrumLoop, LoneRunSolvesEveryRecordOnce) {
  WaveScope scope;
  qel::test::write_small_case(scope.dir());
  scope.write("spectra.eng", tide_records(3) + "\n\n");
  scope.command_line("case.sim");
  qel::ConsoleCapture console;
  WAVE_MODEL();
  const std::string text = console.text();
  EXPECT_EQ(count(text, " iprp    icur    ibk"), 3);
  EXPECT_EQ(count(text, "inside time loop, itms = "), 3);
  EXPECT_EQ(count(text, "*** Completion of Reading Spectrum ***"), 3);
  EXPECT_EQ(W::itms, 3);
  EXPECT_FLOAT_EQ(W::tide, 0.3f);
  EXPECT_EQ(W::rec_date_lo, 3);
}

TEST(SpectrumLoop, CoupledCallsStartTheFileAgain) {
  WaveScope scope;
  qel::test::write_small_case(scope.dir());
  scope.write("spectra.eng", tide_records(3));
  std::string text;
  for (int call = 1; call <= 4; ++call) {
    coupled(scope, call);
    qel::ConsoleCapture console;
    WAVE_MODEL();
    text += console.text();
    EXPECT_FLOAT_EQ(W::tide, 0.1f * (call == 4 ? 1 : call)) << call;
    EXPECT_EQ(W::itms, call);
  }
  EXPECT_EQ(count(text, " *** Reset Input Spectrum ***"), 1);
  EXPECT_EQ(W::rec_date_lo, 4);  // the key goes on counting after the start again
}

TEST(SpectrumLoop, HotStartSkipsTheTimeAlreadySimulated) {
  WaveScope scope;
  qel::test::write_small_case(scope.dir());
  scope.write("spectra.eng", tide_records(5));
  coupled(scope, 1);
  HOTSTART_DATA::cold_start = false;
  FLOW_DATA::timesec = 10800.0f;
  STEER_DATA::steer_interval = 3600.0f;
  qel::ConsoleCapture console;
  WAVE_MODEL();
  EXPECT_NE(console.text().find("\n Skipping            3 spectra\n"), std::string::npos) << console.text();
  EXPECT_FLOAT_EQ(W::tide, 0.4f);
  EXPECT_NE(scope.diag().find(" Skipping            3 spectra"), std::string::npos);

  // A skip beyond the end of the file starts the file again, as the run's
  // own reads do: three records of two are passed over (1, 2, then 1 again),
  // and the call reads the second.
  scope.write("spectra.eng", tide_records(2));
  qel::ConsoleCapture console2;
  WAVE_MODEL();
  EXPECT_EQ(count(console2.text(), " *** Reset Input Spectrum ***"), 1) << console2.text();
  EXPECT_FLOAT_EQ(W::tide, 0.2f);

  // A file without a record ends the run.
  scope.write("spectra.eng", tide_records(0));
  qel::ConsoleCapture console3;
  EXPECT_EQ(run_expecting_stop([] { WAVE_MODEL(); }), 1);
  EXPECT_NE(console3.text().find("end of file encountered reading boundary spectrum"), std::string::npos);
}

TEST(SpectrumLoop, EnergyBlocksThatDoNotMatchTheHeaderStopTheRun) {
  WaveScope scope;
  struct Case {
    std::string spectra, message;
  };
  const std::vector<Case> cases = {
      {tide_records(2) + "3 0 0 0.1 0.3\n1 1 1 1 1\n1 1\n",
       "end of file encountered reading boundary spectrum\n  File: spectra.eng\n  Line: 13"},
      {tide_records(1, 4), "an energy block ends with values left over"},
      {"3 5\n0.08 0.1 0.12\n1 0 0 0.1 0\n1 1 1 1 1\n1 x 1 1 1\n1 1 1 1 1\n",
       "cannot read value 2 of frequency 2 of an energy block\n  File: spectra.eng\n  Line: 5"},
  };
  for (const auto& c : cases) {
    qel::test::write_small_case(scope.dir());
    scope.write("spectra.eng", c.spectra);
    scope.command_line("case.sim");
    qel::ConsoleCapture console;
    EXPECT_EQ(run_expecting_stop([] { WAVE_MODEL(); }), 1);
    EXPECT_NE(console.text().find(c.message), std::string::npos) << console.text().substr(console.text().size() - 300);
  }
}

TEST(SpectrumLoop, TwoPassesPerCondition) {
  WaveScope scope;
  qel::test::write_small_case(scope.dir(), "0 0 0 0 0 0 0 0 0 0 1.0 0.0 0.5 0.3 0 0 0 0 0 0 0 0 1 1 0\n");
  // The wind comes from the far side (180 degrees): the opposite pass is solved.
  std::string spectra = "3 5\n0.08 0.1 0.12\n";
  for (int k = 1; k <= 2; ++k) spectra += "1 0 180 0.1 0\n1 1 1 1 1\n1 1 1 1 1\n1 1 1 1 1\n";
  scope.write("spectra.eng", spectra);
  scope.command_line("case.sim");
  qel::ConsoleCapture console;
  WAVE_MODEL();
  const std::string text = console.text();
  EXPECT_EQ(count(text, "inside time loop, itms = "), 4);
  EXPECT_EQ(count(text, "*** Set Local Upper-Right Corner as Origin"), 2);
  EXPECT_EQ(W::imod, 0);  // a lone run leaves the input orientation between conditions
  EXPECT_EQ(W::ni, 6);
}

TEST(SpectrumLoop, SecondPassWithoutSecondFileAndOffshoreWindIsNotSolved) {
  WaveScope scope;
  qel::test::write_small_case(scope.dir(), "0 0 0 0 0 0 0 0 0 0 1.0 0.0 0.5 0.3 0 0 0 0 0 0 0 0 1 1 0\n");
  // Wind 5 m/s from direction 0 (along +x): pass 2 sees it from 180 degrees.
  std::string text = "3 5\n0.08 0.1 0.12\n1 5 0 0.1 0\n1 1 1 1 1\n1 1 1 1 1\n1 1 1 1 1\n";
  scope.write("spectra.eng", text);
  scope.command_line("case.sim");
  qel::ConsoleCapture console;
  WAVE_MODEL();
  EXPECT_EQ(count(console.text(), "*** Completion of Reading Spectrum ***"), 1);
  EXPECT_EQ(W::imod, 0);
}

namespace {

// A nested spectrum file of one point per record time; record k has tide 0.1 k.
std::string nested_records(int n) {
  std::string text = "3 5 1 0\n0.08 0.1 0.12\n";
  for (int k = 1; k <= n; ++k)
    text += std::to_string(k) + " 0 0 0.1 " + std::to_string(0.1 * k) + " 0 0 0.5\n1 1 1 1 1\n1 1 1 1 1\n1 1 1 1 1\n";
  return text;
}

}  // namespace

TEST(SpectrumLoop, NestDatEndsALoneRunAndStartsAgainInACoupledRun) {
  WaveScope scope;
  qel::test::write_small_case(scope.dir(), "1 0 0 0 0 1\n");
  scope.write("nest.dat", nested_records(2));
  scope.command_line("case.sim");
  {
    qel::ConsoleCapture console;
    WAVE_MODEL();
    EXPECT_NE(console.text().find(" *** nest.dat FILE FOUND ***"), std::string::npos);
    EXPECT_EQ(W::itms, 3);  // two conditions, then the end of the file
    EXPECT_FLOAT_EQ(W::tide, 0.2f);
  }
  std::string text;
  for (int call = 1; call <= 3; ++call) {
    coupled(scope, call);
    qel::ConsoleCapture console;
    WAVE_MODEL();
    text += console.text();
  }
  // The third call starts "nest.dat" again from its last record.
  EXPECT_NE(text.find(" *** Reset Input Spectrum to No.           2\n"), std::string::npos) << text;
  EXPECT_FLOAT_EQ(W::tide, 0.2f);
}

TEST(SpectrumLoop, SteeredNestedSeriesRunsOneConditionPerFile) {
  WaveScope scope;
  qel::test::write_small_case(scope.dir(), "1 0 0 0 0 1\n");
  scope.write("run\\3swsteer.sim", scope.read("case.sim"));
  scope.write("nest.dat", nested_records(3));
  scope.command_line("run\\3swsteer.sim");
  qel::ConsoleCapture console;
  WAVE_MODEL();
  EXPECT_EQ(W::itms, 2);
  EXPECT_FLOAT_EQ(W::tide, 0.1f);
  EXPECT_EQ(count(console.text(), "*** Completion of Reading Spectrum ***"), 1);
  // In a coupled run the series cannot go on.
  coupled(scope, 1);
  STEER_DATA::wave_sim_file = "run\\3swsteer.sim";
  WAVE_MODEL();
  coupled(scope, 2);
  STEER_DATA::wave_sim_file = "run\\3swsteer.sim";
  qel::ConsoleCapture console2;
  EXPECT_EQ(run_expecting_stop([] { WAVE_MODEL(); }), 1);
  EXPECT_NE(console2.text().find("runs one wave condition per simulation file"), std::string::npos);
}
