// The wave model run alone through the program: "qel case.sim" in a working
// directory of its own.
#include <gtest/gtest.h>

#include "support/run_helpers.h"
#include "support/run_program.h"
#include "wave/wave_fixture.h"
#include "wave/input/sim_file.h"

using qel::test::read_file;
using qel::test::run_program;
using qel::test::qel_program;
using qel::test::TempDir;

// The selected-cell spectra file under its default name.
static const std::string& spectra_file() { return qel::wave::default_sim_file(7); }

TEST(WaveProgram, SmallCaseSetsUpAndEndsCleanly) {
  TempDir dir;
  qel::test::write_small_case(dir, "1 0 1 0 -1 0 0 0 0 0 1.0 0.0 0.5 0.3 2 0 0 0 0 0 0 0 1 0 0\n2 3\n");
  const auto result = run_program(qel_program(), {"case.sim"}, "", dir.dir());
  ASSERT_EQ(result.exit_status, 0) << result.output;
  const std::string& out = result.output;
  const auto banner = out.find("QEL-Wave V-");
  const auto cells = out.find(" *** Variable dx and dy arrays ***");
  ASSERT_NE(banner, std::string::npos) << out;
  EXPECT_NE(cells, std::string::npos);
  EXPECT_LT(banner, cells);
  // The outputs the options ask for: the header, then one block per (calm) condition.
  const std::string header = "            6           4   10.00000    \n";
  EXPECT_EQ(read_file(dir.file("wavfld")), header + qel::test::calm_field_blocks(6, 4, 3, false));
  EXPECT_EQ(read_file(dir.file("break")), header + qel::test::calm_field_blocks(6, 4, 3, true));
  EXPECT_TRUE(std::filesystem::exists(dir.file("selhts.out")));
  EXPECT_FALSE(std::filesystem::exists(dir.file(spectra_file())));
  // The wave model writes its set-up on the console only; the log holds the reports of the run.
  const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
  EXPECT_EQ(diag.find("Variable dx"), std::string::npos);
  EXPECT_NE(diag.find("  END OF SIMULATION "), std::string::npos);
}

TEST(WaveProgram, BadInputsEndWithStatusOne) {
  struct Case {
    std::string file, text, message;
  };
  const std::vector<Case> cases = {
      {"depth.dat", "6 4 10.\n5 5 5 5 5 5\n5 5 5 5 5 5\n5 5 5 5 5 5 5\n5 5 5 5 5 5\n",
       "QEL-Wave input error: row 2 of the depth grid holds more than the 6 values of the header\n"
       "  File: depth.dat\n  Line: 4\n"},
      {"options.std", "1 !iprp\n2 !ibrk\n", "QEL-Wave input error: unknown option !ibrk\n  File: options.std\n  Line: 2\n"},
      {"options.std", "2 !iark\n", "Wrong forward reflection field file\n  File: forward.dat\n"},
      // Cell counts far beyond the pairs that follow end at the end of the file.
      {"options.std", "1 0 0 0 2000000000 0 0 0 0 0\n1 1\n",
       "QEL-Wave input error: cannot read the selected cells\n  File: options.std\n  Line: 2\n"},
      {"options.std", "1 0 0 0 1 0 0 0 0 0\n1 1\n2000000000\n1 1\n",
       "QEL-Wave input error: cannot read the nest cells\n  File: options.std\n  Line: 4\n"},
      {"options.std", "-2147483648 !kout\n1 1\n",
       "QEL-Wave input error: the file ends before the 2147483648 selected cells are read\n  File: options.std\n"
       "  Line: 2\n"},
      {"options.std", "2000000000 !inest\n1 1\n",
       "QEL-Wave input error: the file ends before the 2000000000 nest cells are read\n  File: options.std\n"
       "  Line: 2\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    qel::test::write_small_case(dir);
    dir.write(c.file, c.text);
    dir.write("forward.dat", "5 4 10.0\n");
    const auto result = run_program(qel_program(), {"case.sim"}, "", dir.dir());
    EXPECT_EQ(result.exit_status, 1) << result.output;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
    EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find(c.message), std::string::npos);
  }
}

namespace {

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Three records of a swell from the grid normal, dated 2024031500, 2024031503, 2024031506.
std::string three_records(const std::string& last_block = "0 0.2 1 0.2 0\n0 0.5 2 0.5 0\n0 0.2 1 0.2 0\n") {
  std::string text = "3 5\n0.08 0.1 0.12\n";
  const std::string block = "0 0.2 1 0.2 0\n0 0.5 2 0.5 0\n0 0.2 1 0.2 0\n";
  text += "2024031500 0 0 0.1 0\n" + block + "2024031503 0 0 0.1 0\n" + block + "2024031506 0 0 0.1 0\n" + last_block;
  return text;
}

}  // namespace

TEST(WaveProgram, ThreeConditionsOfAPlainSpectrumFile) {
  TempDir dir;
  qel::test::write_small_case(dir);
  dir.write("spectra.eng", three_records());
  const auto result = run_program(qel_program(), {"case.sim"}, "", dir.dir());
  ASSERT_EQ(result.exit_status, 0) << result.output;
  const std::string& out = result.output;
  EXPECT_EQ(count(out, " iprp    icur    ibk     irs    kout"), 3);
  EXPECT_EQ(count(out, " inside time loop, itms = "), 3);
  for (const char* date : {"Wave Input Index =   2024031500\n", "Wave Input Index =   2024031503\n",
                           "Wave Input Index =   2024031506\n"})
    EXPECT_EQ(count(out, date), 1) << date;
  EXPECT_EQ(count(out, " Original 4*sqrt(E) :"), 3);
  EXPECT_EQ(count(out, " Total frequency bin ="), 3);
  EXPECT_EQ(count(out, "*** Completion of Reading Spectrum ***"), 3);
  EXPECT_EQ(count(out, " TS(=TP/1.05)"), 3);
  EXPECT_NE(out.find("  END OF SIMULATION "), std::string::npos);
}

TEST(WaveProgram, SpectrumFileEndingInsideABlockOrOfAnotherShapeEndsWithStatusOne) {
  struct Case {
    std::string spectra, message;
  };
  const std::vector<Case> cases = {
      {three_records("0 0.2 1 0.2 0\n0 0.5\n"),
       "end of file encountered reading boundary spectrum\n  File: spectra.eng\n  Line: 13\n"},
      {"3 4" + three_records().substr(3),
       "QEL-Wave input error: an energy block ends with values left over: the header's 3 frequencies and 4 "
       "directions do not match the block\n  File: spectra.eng\n  Line: 6\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    qel::test::write_small_case(dir);
    dir.write("spectra.eng", c.spectra);
    const auto result = run_program(qel_program(), {"case.sim"}, "", dir.dir());
    EXPECT_EQ(result.exit_status, 1) << result.output;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
  }
}

// Header counts that the file cannot hold (a direction, point or frequency
// count far beyond the values that follow) stop the run at the header, naming
// the file and what the counts ask for, before they size any array.
TEST(WaveProgram, SpectrumHeaderCountsBeyondTheFileEndWithStatusOne) {
  struct Case {
    std::string options, spectra, message;
  };
  const std::string plain = "1 0 0 0 0 0 0 0 0 0\n", nested = "1 0 0 0 0 1 0 0 0 0\n";
  const std::string point_block = "1 0 0 0.1 0 0 5 0.5\n" + std::string("0 0 0 0 0\n0 0 0 0 0\n0 0 0 0 0\n");
  const std::vector<Case> cases = {
      // 3 frequencies + 5 header values + 1 density; one record would need 3 + 3 x 2e9.
      {plain, "3 2000000000\n0.08 0.1 0.12\n1 0 0 0.1 0\n0\n",
       "end of file encountered reading boundary spectrum\n  File: spectra.eng\n  Line: 4\n"
       "  The header's 3 frequencies, 2000000000 directions and 1 points ask for 6000000003 values; the file "
       "holds 9\n"},
      // One point of 8 header values and 15 densities; a record time would need 3 + 15 x 2e9.
      {nested, "3 5 2000000000 0\n0.08 0.1 0.12\n" + point_block,
       "end of file encountered reading boundary spectrum\n  File: spectra.eng\n  Line: 6\n"
       "  The header's 3 frequencies, 5 directions and 2000000000 points ask for 30000000003 values; the file "
       "holds 26\n"},
      {nested, "3 2000000000 2 0\n0.08 0.1 0.12\n" + point_block,
       "  The header's 3 frequencies, 2000000000 directions and 2 points ask for 12000000003 values; the file "
       "holds 26\n"},
      {nested, "2000000000 5 2 0\n0.08 0.1 0.12\n" + point_block,
       "QEL-Wave input error: the file ends before its 2000000000 frequencies are read\n  File: spectra.eng\n"
       "  Line: 1\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    qel::test::write_small_case(dir, c.options);
    dir.write("spectra.eng", c.spectra);
    const auto result = run_program(qel_program(), {"case.sim"}, "", dir.dir());
    EXPECT_EQ(result.exit_status, 1) << result.output;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
    EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find(c.message), std::string::npos);
  }
}

// A nested file whose first record time is complete runs as before: the
// check reads only what the header asks for.
TEST(WaveProgram, NestedSpectrumFileOfTwoPointsRuns) {
  TempDir dir;
  qel::test::write_small_case(dir, "1 0 0 0 0 1 0 0 0 0\n");
  const std::string rows = "0 0 0 0 0\n0 0 0 0 0\n0 0 0 0 0\n";
  dir.write("spectra.eng", "3 5 2 0\n0.08 0.1 0.12\n1 0 0 0.1 0 0 5 0.5\n" + rows + "1 0 0 0.1 0 0 35 0.5\n" + rows);
  const auto result = run_program(qel_program(), {"case.sim"}, "", dir.dir());
  EXPECT_EQ(result.exit_status, 0) << result.output;
  EXPECT_NE(result.output.find("  END OF SIMULATION "), std::string::npos) << result.output;
}

namespace {

// A wind file of three records over the 6 x 4 grid; record r blows at 4 + r m/s
// along the grid's x axis.
std::string three_winds() {
  std::string text = "6 4\n";
  for (int r = 1; r <= 3; ++r) {
    text += std::to_string(r) + "\n";
    std::string row;
    for (int i = 0; i < 6; ++i) row += std::to_string(4 + r) + " 0 ";
    for (int j = 0; j < 4; ++j) text += row + "\n";
  }
  return text;
}

}  // namespace

// The cycle file names the cycles already run: each condition passes over that
// many wind records (the file starting again at its end) and takes the next.
// A cycle number of two thousand million takes the record that 2e9 mod 3 + 1
// names without reading the file that many times; the largest integer, whose
// successor the run would write back, stops the run naming the cycle file.
TEST(WaveProgram, WindCycleFilePassesOverWholeRoundsOfRecords) {
  struct Case {
    std::string cycle;
    int status;
    std::string expected;
  };
  auto wind_line = [](int record) {
    return " Max internal-grid wind (m/sec, deg)=   " + std::to_string(4 + record) + ".000000      0.0000000E+00\n";
  };
  const std::vector<Case> cases = {
      {"7", 0, wind_line(7 % 3 + 1)},
      {"2000000000", 0, wind_line(2000000000 % 3 + 1)},
      {"2147483647", 1,
       "QEL-Wave input error: the cycle number is beyond the largest cycle, 2147483646\n  File: wind1.dat\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    qel::test::write_small_case(dir, "0 0 0 0 0 0 0 0 0 0\n");
    dir.write("wind.dat", three_winds());
    dir.write("wind1.dat", c.cycle + "\n");
    const auto result = run_program(qel_program(), {"case.sim"}, "", dir.dir());
    EXPECT_EQ(result.exit_status, c.status) << result.output;
    const auto first = result.output.find(" Max internal-grid wind");
    if (c.status == 0) {
      ASSERT_NE(first, std::string::npos) << result.output;
      EXPECT_EQ(result.output.substr(first, c.expected.size()), c.expected) << c.cycle;
    } else {
      EXPECT_NE(result.output.find(c.expected), std::string::npos) << result.output;
    }
  }
}
