// Inputs that no wave run can use, run through the program on a small beach:
// each stops the run at once with exit status 1, naming the file and what is
// wrong, and writes nothing but the diagnostic file. The warnings of inputs
// the model forces into shape are here too.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/run_helpers.h"
#include "support/run_program.h"
#include "wave/wave_fixture.h"

using qel::test::qel_program;
using qel::test::read_file;
using qel::test::run_program;
using qel::test::TempDir;

namespace {

// A 0.5 m swell from the beach normal: three frequencies, 35 direction bins,
// all the energy in bin 18 of 0.125 Hz.
std::string swell_spectrum(const std::string& record_header = "1 0.0 0.0 0.125 0.0", float density = 17.9f) {
  std::string text = "3 35\n0.115 0.125 0.135\n" + record_header + "\n";
  for (int f = 1; f <= 3; ++f) {
    for (int m = 1; m <= 35; ++m) text += f == 2 && m == 18 ? " " + std::to_string(density) : " 0";
    text += "\n";
  }
  return text;
}

// A plane beach of ni x nj cells of 10 m, 10 m to 2 m deep, uniform
// alongshore; `header_tail` follows the cell size on the header line and
// `after` follows the rows.
std::string beach_depths(int ni, int nj, const std::string& header_tail = "", const std::string& after = "") {
  return qel::test::depth_text(
             ni, nj, 10.0f, [ni](int i, int) { return ni > 1 ? 10.0f - 8.0f * (i - 1) / (ni - 1) : 10.0f; },
             header_tail) +
         after;
}

// The beach of 30 x 6 cells with the swell, options and simulation file.
void write_swell_beach(const TempDir& dir) {
  dir.write("case.sim", qel::test::sim_text({{"OPTS", "options.std"}, {"DEP", "depth.dat"}, {"SPEC", "spectra.eng"}}));
  dir.write("options.std", "1 0 0 0 0 0 0 0 0 0\n");
  dir.write("depth.dat", beach_depths(30, 6));
  dir.write("spectra.eng", swell_spectrum());
}

std::string repeat(const std::string& value, int n) {
  std::string text;
  for (int k = 0; k < n; ++k) text += " " + value;
  return text + "\n";
}

// The files a run left in its directory other than those the test wrote.
std::set<std::string> written_files(const TempDir& dir, const std::set<std::string>& inputs) {
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (!inputs.count(name)) files.insert(name);
  }
  return files;
}

}  // namespace

TEST(WaveInputChecks, InputsNoRunCanUseStopTheRun) {
  struct Case {
    std::string what, file, text, message;
  };
  const std::string widths = repeat("10", 30);
  const std::vector<Case> cases = {
      // A density below zero would give a height of NaN.
      {"negative density", "spectra.eng", swell_spectrum("1 0.0 0.0 0.125 0.0", -17.9f),
       "QEL-Wave input error: value 18 of frequency 2 of an energy block is below zero: -17.9\n"
       "  File: spectra.eng\n  Line: 5\n"},
      // Cell widths that are not above zero.
      {"negative row width", "depth.dat", beach_depths(30, 6, " -5"),
       "QEL-Wave input error: the row width of the header is not above zero: -5\n  File: depth.dat\n  Line: 1\n"},
      {"rows of no width", "depth.dat", beach_depths(30, 6, " 999", widths + repeat("0", 6)),
       "QEL-Wave input error: the width of row 1 is not above zero: 0\n  File: depth.dat\n  Line: 9\n"},
      {"a negative column", "depth.dat", beach_depths(30, 6, " 999", " 10\n" + repeat("10", 28) + " -10\n" + repeat("10", 6)),
       "QEL-Wave input error: the width of column 30 is not above zero: -10\n  File: depth.dat\n  Line: 10\n"},
      // Coefficients below zero, on the positional line and in the named form.
      {"akap below zero", "options.std", "1 0 0 0 0 0 0 0 0 0 -3\n",
       "QEL-Wave input error: option akap must not be below zero: -3\n  File: options.std\n  Line: 1\n"},
      {"bf below zero", "options.std", "1 0 0 0 0 0 0 1 0 0 1.0 -0.1\n",
       "QEL-Wave input error: option bf must not be below zero: -0.1\n  File: options.std\n  Line: 1\n"},
      {"ark below zero", "options.std", "1 !iprp\n-0.5 !ark\n",
       "QEL-Wave input error: option ark must not be below zero: -0.5\n  File: options.std\n  Line: 2\n"},
      {"arkr below zero", "options.std", "1 !iprp\n0 !icur\n-1 !arkr\n",
       "QEL-Wave input error: option arkr must not be below zero: -1\n  File: options.std\n  Line: 3\n"},
      // No solver of that number.
      {"unknown solver", "options.std", "1 0 0 0 0 0 0 0 0 0 1.0 0.0 0.5 0.3 0 0 0 0 0 0 5\n",
       "QEL-Wave input error: option isolv must be 0, 1 or 2: 5\n  File: options.std\n  Line: 1\n"},
      {"named unknown solver", "options.std", "1 !iprp\n-1 !isolv\n",
       "QEL-Wave input error: option isolv must be 0, 1 or 2: -1\n  File: options.std\n  Line: 2\n"},
      // A march needs two rows and two columns; a record may turn the grid.
      {"one row", "depth.dat", beach_depths(30, 1),
       "QEL-Wave input error: the wave grid needs at least 2 columns and 2 rows\n  File: depth.dat\n"
       "  Grid: 30 columns, 1 rows\n"},
      {"one column", "depth.dat", beach_depths(1, 23),
       "QEL-Wave input error: the wave grid needs at least 2 columns and 2 rows\n  File: depth.dat\n"
       "  Grid: 1 columns, 23 rows\n"},
      // A typo in a record header.
      {"unreadable peak frequency", "spectra.eng", swell_spectrum("1 0.0 0.0 nan 0.0"),
       "QEL-Wave input error: cannot read the peak frequency of a record header\n  File: spectra.eng\n  Line: 3\n"},
      // The comma separates: the peak frequency reads 0, the level "125x".
      {"peak frequency with a comma and a letter", "spectra.eng", swell_spectrum("1 0.0 0.0 0,125x 0.0"),
       "QEL-Wave input error: cannot read the water level of a record header\n  File: spectra.eng\n  Line: 3\n"},
      {"unreadable wind speed", "spectra.eng", swell_spectrum("1 nan 0.0 0.125 0.0"),
       "QEL-Wave input error: cannot read the wind speed of a record header\n  File: spectra.eng\n  Line: 3\n"},
      {"unreadable water level", "spectra.eng", swell_spectrum("1 0.0 0.0 0.125 nan"),
       "QEL-Wave input error: cannot read the water level of a record header\n  File: spectra.eng\n  Line: 3\n"},
  };
  const std::set<std::string> inputs = {"case.sim", "options.std", "depth.dat", "spectra.eng"};
  for (const auto& c : cases) {
    TempDir dir;
    write_swell_beach(dir);
    dir.write(c.file, c.text);
    const auto result = run_program(qel_program(), {"case.sim"}, "", dir.dir());
    EXPECT_EQ(result.exit_status, 1) << c.what << "\n" << result.output;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << c.what << "\n" << result.output;
    EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find(c.message), std::string::npos) << c.what;
    // Nothing of a wave field: the output files opened at set-up hold their header line at most.
    for (const auto& name : written_files(dir, inputs)) {
      if (name != "QEL_DIAG.txt") {
        EXPECT_LE(qel::test::lines_of(read_file(dir.file(name))).size(), 1u) << c.what << ": " << name;
      }
    }
  }
}

// A current no sea carries, in the current field of a wave-only run: a cell
// of 1000 m/s made wave energy from nothing downstream (heights +95 %), a
// field typed in cm/s (a uniform -50) wiped the waves out, and the run ended
// well. A speed above 20 m/s, of either component or both, stops the run at
// the record, naming the file, the line, the record, the cell and the value,
// with nothing of a wave field written; 3 m/s, and 20 m/s, still run.
TEST(WaveInputChecks, CurrentFasterThanAnySeaStopsTheRun) {
  struct Case {
    std::string what;
    std::vector<float> records;  // per record: the current u of every cell but (12, 4), then its (u, v)
    std::string message;         // empty: the run ends normally
  };
  auto refused = [](const std::string& speed, int line, int record, const std::string& cell) {
    return "QEL-Wave input error: a current faster than any sea carries (above 20 m/s): " + speed +
           " m/s\n  File: current.dat\n  Line: " + std::to_string(line) + "\n  Record: " + std::to_string(record) +
           "\n  Cell: " + cell + "\n";
  };
  const std::vector<Case> cases = {
      {"one cell of 1000 m/s", {0.5f, 1000.0f, 0.0f}, refused("1000", 5, 1, "column 12, row 4 (u 1000, v 0 m/s)")},
      {"one cell of 1e6 m/s", {0.5f, -1.0e6f, 0.0f}, refused("1e+06", 5, 1, "column 12, row 4 (u -1e+06, v 0 m/s)")},
      // The first cell read is the top row's first.
      {"a field in cm/s", {-50.0f, -50.0f, 0.0f}, refused("50", 3, 1, "column 1, row 6 (u -50, v 0 m/s)")},
      {"both components below 20 m/s", {0.0f, 15.0f, -15.0f}, refused("21.2132034", 5, 1, "column 12, row 4 (u 15, v -15 m/s)")},
      {"the second record", {0.5f, 0.5f, 0.0f, 0.5f, 1000.0f, 0.0f}, refused("1000", 12, 2, "column 12, row 4 (u 1000, v 0 m/s)")},
      {"3 m/s", {-3.0f, -3.0f, 0.0f}, ""},
      {"20 m/s in one cell", {1.0f, 0.0f, -20.0f}, ""},
  };
  const std::set<std::string> inputs = {"case.sim", "options.std", "depth.dat", "spectra.eng", "current.dat"};
  int n = 0;
  for (const auto& c : cases) {
    TempDir dir("current" + std::to_string(n++));
    write_swell_beach(dir);
    dir.write("case.sim", qel::test::sim_text({{"OPTS", "options.std"}, {"DEP", "depth.dat"}, {"CURR", "current.dat"},
                                               {"SPEC", "spectra.eng"}}));
    // Currents and the XMDF output.
    dir.write("options.std", "1 1 0 0 0 0 0 0 0 0 0.0 0.0 0.5 0.3 0 0 0 0 0 0 0 1 1 0 0\n");
    const std::size_t records = c.records.size() / 3;
    const std::string header = "3 35\n0.115 0.125 0.135\n";
    std::string spectra = header;
    for (std::size_t r = 1; r <= records; ++r) spectra += swell_spectrum().substr(header.size());
    dir.write("spectra.eng", spectra);
    std::string current = "30 6\n";
    for (std::size_t r = 0; r < records; ++r) {
      current += std::to_string(r + 1) + "\n";
      for (int jj = 6; jj >= 1; --jj) {
        for (int ii = 1; ii <= 30; ++ii) {
          const bool odd = ii == 12 && jj == 4;
          current += " " + std::to_string(odd ? c.records[3 * r + 1] : c.records[3 * r]) + " " +
                     std::to_string(odd ? c.records[3 * r + 2] : 0.0f);
        }
        current += "\n";
      }
    }
    dir.write("current.dat", current);
    const auto result = run_program(qel_program(), {"case.sim"}, "", dir.dir());
    if (c.message.empty()) {
      EXPECT_EQ(result.exit_status, 0) << c.what << "\n" << result.output;
      const auto height = qel::test::read_wave_dataset(dir.file("spectra_out.h5"), "Height");
      ASSERT_EQ(height.steps.size(), records) << c.what;
      EXPECT_GT(*std::max_element(height.steps[0].begin(), height.steps[0].end()), 0.3f) << c.what;
      continue;
    }
    EXPECT_EQ(result.exit_status, 1) << c.what << "\n" << result.output;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << c.what << "\n" << result.output;
    EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find(c.message), std::string::npos) << c.what;
    if (records > 1) continue;  // the first record's fields stand
    for (const auto& name : written_files(dir, inputs))
      if (name != "QEL_DIAG.txt") {
        EXPECT_LE(qel::test::lines_of(read_file(dir.file(name))).size(), 1u) << c.what << ": " << name;
      }
  }
}

// The nested form and the second spectrum file name the unreadable value of
// a record header in the same way.
TEST(WaveInputChecks, UnreadableHeaderValuesOfNestedAndSecondFiles) {
  struct Case {
    std::string what, options, file, text, message;
  };
  const std::string rows = std::string(" 0 0 0 0 0\n") + " 0 0 0 0 0\n" + " 0 0 0 0 0\n";
  const std::string nested = "1 0 0 0 0 1 0 0 0 0\n";
  const std::vector<Case> cases = {
      {"nested first point", nested, "spectra.eng", "3 5 2 0\n0.08 0.1 0.12\n1 0 0 0.1 0 0 5 x\n" + rows +
           "1 0 0 0.1 0 0 35 0.5\n" + rows,
       "QEL-Wave input error: cannot read the wave height of a record header\n  File: spectra.eng\n  Line: 3\n"},
      {"nested second point", nested, "spectra.eng", "3 5 2 0\n0.08 0.1 0.12\n1 0 0 0.1 0 0 5 0.5\n" + rows +
           "1 0 0 0.1 0 y 35 0.5\n" + rows,
       "QEL-Wave input error: cannot read the x of a record header\n  File: spectra.eng\n  Line: 7\n"},
      // Both half planes (iview 2) with a second spectrum file: its record header is read in pass 2.
      {"second file", "0 0 0 0 0 0 0 0 0 0 1.0 0.0 0.5 0.3 0 0 0 0 0 0 0 0 1 2 0\n", "spec2.eng", "3 5\n0.08 0.1 0.12\n1 0 10O 0.1 0\n" + rows,
       "QEL-Wave input error: cannot read the wind direction of a record header\n  File: spec2.eng\n  Line: 3\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    qel::test::write_small_case(dir, c.options);
    dir.write("case.sim", qel::test::sim_text({{"OPTS", "options.std"}, {"DEP", "depth.dat"}, {"SPEC", "spectra.eng"},
                                               {"SPEC2", "spec2.eng"}}));
    dir.write("spectra.eng", "3 5\n0.08 0.1 0.12\n1 0 0 0.1 0\n" + rows);
    dir.write(c.file, c.text);
    const auto result = run_program(qel_program(), {"case.sim"}, "", dir.dir());
    EXPECT_EQ(result.exit_status, 1) << c.what << "\n" << result.output;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << c.what << "\n" << result.output;
  }
}

// A wind speed or a peak frequency below zero in a record header is a sign
// typo: -12 m/s turned a 12 m/s wind into a calm without a word. It stops the
// run, naming the file, the line, the value and what it is, in the plain and
// nested forms and in the second spectrum file. Zero is valid: calm records
// carry wind 0, wind-only records a peak frequency of 0.
TEST(WaveInputChecks, NegativeWindSpeedOrPeakFrequencyOfARecordStopsTheRun) {
  struct Case {
    std::string what, options, file, text, message;  // no message: the run ends normally
  };
  // The 30 x 6 beach and a calm spectrum of three frequencies and 35 bins.
  auto calm = [](const std::string& header) { return "3 35\n0.115 0.125 0.135\n" + header + "\n" + repeat("0", 35 * 3); };
  const std::string plain = "1 0 0 0 0 0 0 0 0 0\n", nested = "1 0 0 0 0 1 0 0 0 0\n";
  // Both half planes with the second spectrum file, read in pass 2.
  const std::string both = "0 0 0 0 0 0 0 0 0 0 1.0 0.0 0.5 0.3 0 0 0 0 0 0 0 0 1 2 0\n";
  const std::string rows = repeat("0", 35 * 3);
  auto nested_file = [&](const std::string& first, const std::string& second) {
    return "3 35 2 0\n0.115 0.125 0.135\n" + first + "\n" + rows + second + "\n" + rows;
  };
  auto below_zero = [](const std::string& what, const std::string& value, const std::string& file, int line) {
    return "QEL-Wave input error: the " + what + " of a record header is below zero: " + value + "\n  File: " + file +
           "\n  Line: " + std::to_string(line) + "\n";
  };
  const std::vector<Case> cases = {
      {"plain wind", plain, "spectra.eng", calm("1 -12.0 0.0 0.0 0.0"), below_zero("wind speed", "-12", "spectra.eng", 3)},
      {"plain peak frequency", plain, "spectra.eng", calm("1 12.0 0.0 -0.125 0.0"),
       below_zero("peak frequency", "-0.125", "spectra.eng", 3)},
      {"nested wind", nested, "spectra.eng",
       nested_file("1 -12.0 0 0.1 0 0 5 0.5", "1 0 0 0.1 0 0 35 0.5"), below_zero("wind speed", "-12", "spectra.eng", 3)},
      {"nested peak frequency of the second point", nested, "spectra.eng",
       nested_file("1 0 0 0.1 0 0 5 0.5", "1 0 0 -0.125 0 0 35 0.5"),
       below_zero("peak frequency", "-0.125", "spectra.eng", 5)},
      {"second file wind", both, "spec2.eng", calm("1 -12.0 0.0 0.125 0.0"), below_zero("wind speed", "-12", "spec2.eng", 3)},
      {"second file peak frequency", both, "spec2.eng", calm("1 12.0 0.0 -0.125 0.0"),
       below_zero("peak frequency", "-0.125", "spec2.eng", 3)},
      {"calm", plain, "spectra.eng", calm("1 0.0 0.0 0.0 0.0"), ""},
      {"wind only", plain, "spectra.eng", calm("1 12.0 0.0 0.0 0.0"), ""},
      {"second file calm", both, "spec2.eng", calm("1 0.0 0.0 0.0 0.0"), ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    TempDir dir(std::to_string(n++));
    write_swell_beach(dir);
    dir.write("case.sim", qel::test::sim_text({{"OPTS", "options.std"}, {"DEP", "depth.dat"}, {"SPEC", "spectra.eng"},
                                               {"SPEC2", "spec2.eng"}}));
    dir.write("options.std", c.options);
    dir.write("spectra.eng", calm("1 0.0 0.0 0.125 0.0"));
    dir.write("spec2.eng", calm("1 0.0 0.0 0.125 0.0"));
    dir.write(c.file, c.text);
    const auto result = run_program(qel_program(), {"case.sim"}, "", dir.dir());
    if (c.message.empty()) {
      EXPECT_EQ(result.exit_status, 0) << c.what << "\n" << result.output;
      continue;
    }
    EXPECT_EQ(result.exit_status, 1) << c.what << "\n" << result.output;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << c.what << "\n" << result.output;
    EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find(c.message), std::string::npos) << c.what;
    // Nothing of a wave field: the output files opened at set-up hold their header line at most.
    for (const auto& name : written_files(dir, {"case.sim", "options.std", "depth.dat", "spectra.eng", "spec2.eng"}))
      if (name != "QEL_DIAG.txt") {
        EXPECT_LE(qel::test::lines_of(read_file(dir.file(name))).size(), 1u) << c.what << ": " << name;
      }
  }
}

// A header asking for 200 million directions, with its frequencies and no
// record, sizes the spectral storage beyond any machine: under a limit of
// 4 GB the run stops through its fatal path instead of aborting.
TEST(WaveInputChecks, StorageBeyondTheMachineStopsTheRun) {
  TempDir dir;
  write_swell_beach(dir);
  dir.write("spectra.eng", "3 200000000\n0.115 0.125 0.135\n");
  qel::test::ProgramResult result;
  {
    qel::test::AddressSpaceLimit limit(4ULL << 30);
    result = run_program(qel_program(), {"case.sim"}, "", dir.dir());
  }
  EXPECT_EQ(result.exit_status, 1) << result.output;
  const std::string message =
      "QEL-Wave input error: the storage of the spectra cannot be had\n  File: spectra.eng\n"
      "  Frequencies: 3, directions: 200000000, points: 1\n  Grid: 30 columns, 6 rows\n";
  EXPECT_NE(result.output.find(message), std::string::npos) << result.output;
  EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find(message), std::string::npos);
}

// The offshore column is forced wet so that the record can enter; when none
// of its cells was wet the run says so once for the record, naming it. A
// record without boundary waves (wind only) has nothing to enter: the march
// starts at the upwind side, which for a wind from land is land by design,
// and no warning is written; a record whose swell the wind's turn drops
// (propagation mode 2) still warns.
TEST(WaveInputChecks, DryOffshoreColumnIsReported) {
  struct Case {
    std::string what, depth, record_header, expected;
    float density = 17.9f;
    std::string options = "1 0 0 0 0 0 0 0 0 0\n";
  };
  const std::string warning = "WARNING: QEL-Wave: no cell of the offshore column is wet; it is taken as 0.01 m deep\n";
  // The beach from 10 m down to 2 m above the water.
  const std::string to_land =
      qel::test::depth_text(30, 6, 10.0f, [](int i, int) { return 10.0f - 12.0f * (i - 1) / 29.0f; });
  const std::vector<Case> cases = {
      {"dry beach", qel::test::depth_text(30, 6, 10.0f, [](int, int) { return -1.0f; }), "1 0.0 0.0 0.125 0.0",
       warning + "  Record: 1\n  Water level: 0 m\n"},
      {"level far below", beach_depths(30, 6), "2024031506 0.0 0.0 0.125 -50.0",
       warning + "  Record: 2024031506\n  Water level: -50 m\n"},
      {"wet beach", beach_depths(30, 6), "1 0.0 0.0 0.125 0.0", ""},
      {"wind from land", to_land, "1 12.0 180.0 0.0 0.0", "", 0.0f, "0 0 0 0 0 0 0 0 0 0\n"},
      {"wind from land over a swell", to_land, "3 12.0 180.0 0.125 0.0", warning + "  Record: 3\n  Water level: 0 m\n",
       17.9f, "2 0 0 0 0 0 0 0 0 0\n"},
  };
  for (const auto& c : cases) {
    TempDir dir(c.what.substr(0, 4) + std::to_string(c.what.size()));
    write_swell_beach(dir);
    dir.write("depth.dat", c.depth);
    dir.write("options.std", c.options);
    dir.write("spectra.eng", swell_spectrum(c.record_header, c.density));
    const auto result = run_program(qel_program(), {"case.sim"}, "", dir.dir());
    EXPECT_EQ(result.exit_status, 0) << c.what << "\n" << result.output;
    const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
    const std::string label = "no cell of the offshore column is wet";
    if (c.expected.empty()) {
      EXPECT_EQ(diag.find(label), std::string::npos) << c.what;
      EXPECT_EQ(result.output.find(label), std::string::npos) << c.what;
      continue;
    }
    EXPECT_NE(diag.find(c.expected), std::string::npos) << c.what << "\n" << diag;
    EXPECT_EQ(diag.find(label), diag.rfind(label)) << c.what << ": one warning for the record";
  }
}
