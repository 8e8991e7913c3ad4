// Tests of the wind file, the second spectrum file, "nest.dat" and the cycle
// files of a steered series.
#include <gtest/gtest.h>

#include "WAVE_MODEL_DATA.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "wave/input/aux_inputs.h"
#include "wave/input/spectrum_file.h"
#include "wave/wave_fixture.h"

namespace W = WAVE_MODEL_DATA;
using qel::test::run_expecting_stop;
using qel::test::spectrum_text;
using qel::test::WaveScope;

namespace {

// Checks how the wave model opens its optional wind, nested and second spectrum inputs, keeps
// their cycle files and reads the spectrum header. Each test that reads files writes small ones
// through a WaveScope, sets the globals in WAVE_MODEL_DATA, calls the function and compares the
// globals, the cycle files and the messages. Inputs and results both pass through those globals
// and files, so the steps within a test build on one another and their order matters.
int cycle_in(const WaveScope& scope, const std::string& file) {
  return std::stoi(scope.read(file));
}

// Callers compare the whole console text with this, so the wording and the blank lines must match
// the model's message letter for letter, odd phrasing included.
std::string notice(int cycle, const std::string& file) {
  return "\n *** Please check Cycle Number ***\n" + qel::text::free_line({"     You are in Cycle", cycle}) +
         "\n     Check Cycle Number is correct not!!\n *** Modify " + file + " for correct cycle?\n\n";
}

}  // namespace

// The three readings of a name are separate. After a backslash, 12 gives index 12 but cycle 0,
// while 1 and 2 give the same number for both. After a forward slash the name still counts as
// steered but yields no number, and the name with two blanks in its path does not count as steered
// at all.
TEST(AuxInputs, SimulationNameTails) {
  struct Case {
    std::string name;
    bool steered;
    int cycle, index;
  };
  for (const Case& c : {Case{"runs\\1swsteer.sim", true, 1, 1}, Case{"runs\\2swsteer.sim", true, 2, 2},
                        Case{"runs\\12swsteer.sim", true, 0, 12}, Case{"runs/12swsteer.sim", true, 0, 0},
                        Case{"runs/case.sim", false, 0, 0}, Case{"swsteer.sim", true, 0, 0},
                        Case{"a  b\\3swsteer.sim", false, 0, 0}}) {
    EXPECT_EQ(qel::wave::sim_name_steered(c.name), c.steered) << c.name;
    EXPECT_EQ(qel::wave::sim_name_cycle(c.name), c.cycle) << c.name;
    EXPECT_EQ(qel::wave::sim_name_index(c.name), c.index) << c.name;
  }
}

TEST(AuxInputs, WindCycleFile) {
  WaveScope scope;
  // No file of this name is written, so the wind found by the later blocks comes from "wind.dat".
  W::sim_files[18] = "none.wind";
  {
    // No wind file, no cycle file: nothing is written.
    qel::wave::open_wind_file();
    EXPECT_FALSE(scope.exists("wind1.dat"));
    EXPECT_EQ(W::wind_on, 0);
  }
  {
    // "wind.dat" in the working directory: the cycle file is created holding 1.
    scope.write("wind.dat", "4 3\n");
    qel::ConsoleCapture console;
    qel::wave::open_wind_file();
    EXPECT_EQ(W::wind_on, 1);
    EXPECT_EQ(cycle_in(scope, "wind1.dat"), 1);
    // wind_cycle is the count before this run and the file holds the count after it: 0 and 1 here,
    // 4 and 5 in the last block.
    EXPECT_EQ(W::wind_cycle, 0);
    EXPECT_EQ(console.text(), " *** wind FILE FOUND ***\n      Read wind.dat\n\n" + notice(1, "wind1.dat"));
  }
  {
    // The first cycle of a steered series starts the count again (the notice twice).
    scope.write("wind1.dat", "4\n");
    // This name makes the function drop the stored 4: wind_cycle goes back to 0 and the file to 1.
    W::sim_name = "runs\\1swsteer.sim";
    qel::ConsoleCapture console;
    qel::wave::open_wind_file();
    EXPECT_EQ(cycle_in(scope, "wind1.dat"), 1);
    EXPECT_EQ(W::wind_cycle, 0);
    EXPECT_EQ(console.text(), " *** wind FILE FOUND ***\n      Read wind.dat\n\n*** Wind Steering No.1 Cycle ***\n" +
                                  notice(1, "wind1.dat") + notice(1, "wind1.dat"));
  }
  {
    // A later cycle moves on; an unreadable first record leaves the wind off.
    scope.write("wind1.dat", "4\n");
    scope.write("wind.dat", "x\n");
    // The name must be changed back, or the first-cycle rule of the block above would reset the
    // count again instead of moving it from 4 to 5.
    W::sim_name = "case.sim";
    qel::ConsoleCapture console;
    qel::wave::open_wind_file();
    EXPECT_EQ(W::wind_on, 0);
    EXPECT_EQ(W::wind_cycle, 4);
    // The count moves on even though the record could not be read and the wind stayed off.
    EXPECT_EQ(cycle_in(scope, "wind1.dat"), 5);
  }
}

TEST(AuxInputs, WindMessagesInTheLogOfACoupledRun) {
  WaveScope scope;
  // In this mode the message is expected in the diagnostic file. The wind file is found under its
  // own name this time, so the text says "wind file" and not "wind.dat".
  STEER_DATA::run_mode = 3;
  W::sim_files[18] = "run.wind";
  scope.write("run.wind", "1 1\n");
  qel::ConsoleCapture console;
  qel::wave::open_wind_file();
  EXPECT_EQ(W::wind_on, 1);
  EXPECT_EQ(scope.diag(), " *** wind FILE FOUND ***\n     Read wind file\n\n");
}

TEST(AuxInputs, NestedInputReplacesTheSpectrumFile) {
  WaveScope scope;
  scope.write("main.eng", "x\n");
  W::spectrum_file.open("main.eng");
  {
    // Without "nest.dat" the main file stays; "nest1.dat" is read but not rewritten.
    scope.write("nest1.dat", "3\n");
    qel::wave::open_nest_input();
    EXPECT_FALSE(W::nest_on_file);
    EXPECT_EQ(W::spectrum_file.name(), "main.eng");
    EXPECT_EQ(W::nest_cycle, 3);
    EXPECT_EQ(cycle_in(scope, "nest1.dat"), 3);
  }
  scope.write("nest.dat", "1 1 1 0\n0.1\n");
  qel::ConsoleCapture console;
  qel::wave::open_nest_input();
  EXPECT_TRUE(W::nest_on_file);
  EXPECT_EQ(W::spectrum_file.name(), "nest.dat");
  // The block above left the count at 3; now that "nest.dat" exists it moves on to 4, and the
  // notice shows the new number.
  EXPECT_EQ(cycle_in(scope, "nest1.dat"), 4);
  EXPECT_EQ(console.text(), "\n *** nest.dat FILE FOUND ***\n     Read new nested spectral input file\n\n" +
                                notice(4, "nest1.dat"));
}

TEST(AuxInputs, SecondWaveFileMovesOnByItsCycles) {
  WaveScope scope;
  W::iview = 2;
  W::sim_files[17] = "second.spc";
  // Three record times, one spectrum each; records told apart by their wind speed.
  scope.write("second.spc", "2 3 1\n0.1 0.2\n1 1 0 0 0\n1 1 1\n1 1 1\n2 2 0 0 0\n1 1 1\n1 1 1\n3 3 0 0 0\n1 1 1\n1 1 1\n");
  // Cycle 2 means one record time is passed over. With 2 frequencies, 3 directions and 1 point,
  // that is three lines: the record's header and two rows of densities.
  W::sim_name = "runs\\2swsteer.sim";
  qel::ConsoleCapture console;
  qel::wave::open_second_wave_file();
  EXPECT_EQ(W::second_spectrum_on, 1);
  EXPECT_EQ(W::nfreq2, 2);
  EXPECT_EQ(W::ndir2, 3);
  EXPECT_EQ(W::npts2, 1);
  // No "wave1.dat" existed before the call, so the 2 comes from the simulation name.
  EXPECT_EQ(cycle_in(scope, "wave1.dat"), 2);
  // The first block was skipped: the next record is the second one.
  std::string line;
  W::second_spectrum_file.read(line);
  EXPECT_EQ(line, "2 2 0 0 0");
  EXPECT_NE(console.text().find(" *** 2nd Wave FILE FOUND ***\n     Read 2nd wave file\n\n" +
                                qel::text::free_line({"2nd Wave File header =", 2, 3, 1}) + "\n"),
            std::string::npos);

  // A cycle past the end of the file starts it again.
  scope.write("wave1.dat", "7\n");
  // Both the stored 7 and the 5 in the name lie past the three records, so this step does not show
  // which of them leads to the restart.
  W::sim_name = "runs\\5swsteer.sim";
  qel::wave::open_second_wave_file();
  EXPECT_EQ(cycle_in(scope, "wave1.dat"), 1);
  W::second_spectrum_file.read(line);
  EXPECT_EQ(line, "1 1 0 0 0");
}

TEST(AuxInputs, SpectrumHeaderOfBothForms) {
  WaveScope scope;
  scope.write("plain.eng", "3 5\n0.05 0.1\n0.2\n");
  W::spectrum_file.open("plain.eng");
  qel::wave::read_spectrum_header();
  EXPECT_EQ(W::nfreq_in, 3);
  EXPECT_EQ(W::ndir, 5);
  // freq_in counts from 1, and the third frequency stands on a second line: the list may be split
  // over lines.
  EXPECT_FLOAT_EQ(W::freq_in(3), 0.2f);

  struct Case {
    float azimuth, angle, expected;
  };
  // Selects the longer header, which adds the number of points and an angle to the two counts.
  W::ibnd = 1;
  // The angle is shifted by a full turn where that brings it nearer to the azimuth: 5 against 350
  // becomes 365 (15 away, not 345), 350 against 5 becomes -10, and 5 against 100 stays.
  for (const Case& c : {Case{350.0f, 5.0f, 365.0f}, Case{5.0f, 350.0f, -10.0f}, Case{100.0f, 5.0f, 5.0f}}) {
    scope.write("nest.eng", "2 5 3 " + std::to_string(c.angle) + "\n0.1 0.2\n");
    W::spectrum_file.open("nest.eng");
    W::azimuth = c.azimuth;
    qel::wave::read_spectrum_header();
    EXPECT_EQ(W::npts, 3);
    EXPECT_FLOAT_EQ(W::nest_angle, c.expected) << c.azimuth << " " << c.angle;
  }
}

TEST(AuxInputs, BadSpectrumHeadersStopTheRun) {
  WaveScope scope;
  struct Case {
    std::string text;
    std::string message;
  };
  // One fault for each text: the third frequency falls from 0.3 to 0.2, the second of two
  // frequencies is missing, and the first count is not a number. The message numbers the
  // frequencies from 1.
  const std::vector<Case> cases = {
      {"3 5\n0.1 0.3 0.2\n", "the frequencies must be positive and increasing (frequency 3)"},
      {"2 5\n0.1\n", "the file ends before its 2 frequencies are read"},
      {"x 5\n", "cannot read the counts of the spectrum file's header"},
  };
  for (const auto& c : cases) {
    scope.write("s.eng", c.text);
    W::spectrum_file.open("s.eng");
    qel::ConsoleCapture console;
    EXPECT_EQ(run_expecting_stop([] { qel::wave::read_spectrum_header(); }), 1);
    EXPECT_NE(console.text().find(c.message), std::string::npos) << console.text();
  }
  // A second file of other counts than the main file.
  scope.write("s.eng", "2 5\n0.1 0.2\n");
  W::spectrum_file.open("s.eng");
  // The frequency counts agree at 2, so the 7 directions against the file's 5 are what stops the
  // run.
  W::second_spectrum_on = 1;
  W::nfreq2 = 2;
  W::ndir2 = 7;
  qel::ConsoleCapture console;
  EXPECT_EQ(run_expecting_stop([] { qel::wave::read_spectrum_header(); }), 1);
  EXPECT_NE(console.text().find("the second spectrum file does not match the spectrum file"), std::string::npos);
}

TEST(AuxInputs, MoreThanFiftyFrequenciesWaitForOneLineAndStop) {
  WaveScope scope;
  std::string text = "51 3\n";
  // The values rise from 0.01 to 0.51, so they pass the test for positive, increasing frequencies
  // and only their number, one above 50, is wrong.
  for (int k = 1; k <= 51; ++k) text += " " + std::to_string(0.01f * k);
  scope.write("s.eng", text + "\n");
  W::spectrum_file.open("s.eng");
  // The error lines also go to the diagnostic file, so its unit must be open before the header is
  // read.
  RUN_DATA::diag_unit.open(RUN_DATA::diag_file, qel::TextUnit::Mode::Append);
  // Supplies the one line of input that the stop waits for.
  qel::ConsoleCapture console("\n");
  EXPECT_EQ(run_expecting_stop([] { qel::wave::read_spectrum_header(); }), 1);
  // Closed before scope.diag() reads the file, so that the lines written are in it.
  RUN_DATA::diag_unit.close();
  const std::string lines = qel::text::free_line({"ERROR: Number of input frequencies ", 51}) + "\n" +
                            qel::text::free_line({"  is larger than then maximum value of ", 50}) + "\n";
  // The prompt belongs to the console alone; the diagnostic file holds just the two error lines.
  EXPECT_EQ(console.text(), lines + "  Press any key to continue\n");
  EXPECT_EQ(scope.diag(), lines);
}
