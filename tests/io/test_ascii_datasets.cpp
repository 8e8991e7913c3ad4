// ASCII dataset files: blocks of both kinds into their lists in file order,
// time steps with and without status flags, defaults of the optional cards,
// and the stop on a block that cannot be read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/ascii_datasets.h"
#include "support/run_helpers.h"

using qel::ConsoleCapture;
using qel::test::DiagFileScope;
using qel::test::run_expecting_stop;

namespace {

// A scalar block of nd 4 and three steps (value = 10 * step + point), the
// first step's values spread over two lines, an OBJID card and a blank line
// inside.
const char* scalar_block =
    "BEGSCL\n"
    "OBJID 12\n"
    "ND 4\n"
    "NC 4\n"
    "NAME \"Water Elevation\"\n"
    "TS 0 0.0\n"
    "11 12\n"
    "13 14\n"
    "TS 0 1.5\n"
    "21 22 23 24\n"
    "\n"
    "TS 0 3.0\n"
    "31\n32\n33\n34\n"
    "ENDDS\n";

// A vector block of nd 2 with flags on its one step, reference date and time units.
const char* vector_block =
    "BEGVEC\n"
    "OBJTYPE 3\n"
    "ND 2\n"
    "NAME Current\n"
    "RT_JULIAN 2451545.25\n"
    "TIMEUNITS hours\n"
    "TS 1 6.0\n"
    "1 0\n"
    "0.5 -0.5\n"
    "1.5 -1.5\n"
    "ENDDS\n";

struct Lists {
  int nscal = -1, nvec = -1;
  qel::Array1<ascii_dataset_rec> scal;
  qel::Array1<ascii_vec_dataset_rec> vec;
  void read(const std::string& file) { READ_ASCII_DATASETS(file, nscal, scal, nvec, vec); }
};

}  // namespace

TEST(AsciiDatasets, ScalarBlockWithThreeSteps) {
  DiagFileScope diag;
  diag.dir().write("d.dat", std::string("DATASET\nOBJTYPE \"scat2d\"\n") + scalar_block);
  Lists l;
  l.read(diag.dir().file("d.dat"));
  ASSERT_EQ(l.nscal, 1);
  EXPECT_EQ(l.nvec, 0);
  const auto& d = l.scal(1);
  EXPECT_EQ(d.name, "Water Elevation");
  EXPECT_EQ(d.nd, 4);
  EXPECT_EQ(d.nc, 4);
  EXPECT_EQ(d.ntimes, 3);
  EXPECT_EQ(d.istat, 0);
  EXPECT_FALSE(d.flags.allocated());
  // The defaults of the cards that are missing.
  EXPECT_EQ(d.timeunits, "seconds");
  EXPECT_EQ(d.reftime, -1.0);
  EXPECT_FALSE(d.has_reftime);
  EXPECT_EQ(d.objtype, 0);
  ASSERT_EQ(d.times.size(), 3);
  EXPECT_EQ(d.times(2), 1.5f);
  ASSERT_EQ(d.values.size(1), 4);
  ASSERT_EQ(d.values.size(2), 3);
  for (int t = 1; t <= 3; ++t)
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(d.values(j, t), float(10 * t + j)) << j << "," << t;
}

TEST(AsciiDatasets, VectorBlockReadsFlagsThenPairs) {
  DiagFileScope diag;
  diag.dir().write("d.dat", vector_block);
  Lists l;
  l.read(diag.dir().file("d.dat"));
  ASSERT_EQ(l.nvec, 1);
  EXPECT_EQ(l.nscal, 0);
  const auto& d = l.vec(1);
  EXPECT_EQ(d.name, "Current");
  EXPECT_EQ(d.objtype, 3);
  EXPECT_TRUE(d.has_reftime);
  EXPECT_EQ(d.reftime, 2451545.25);  // a Julian date keeps its quarter day
  EXPECT_EQ(d.timeunits, "hours");
  EXPECT_EQ(d.istat, 1);
  ASSERT_EQ(d.flags.size(1), 2);
  EXPECT_EQ(d.flags(1, 1), 1);
  EXPECT_EQ(d.flags(2, 1), 0);
  EXPECT_EQ(d.values(1, 1, 1), 0.5f);
  EXPECT_EQ(d.values(1, 2, 1), -0.5f);
  EXPECT_EQ(d.values(2, 1, 1), 1.5f);
  EXPECT_EQ(d.values(2, 2, 1), -1.5f);
}

TEST(AsciiDatasets, BlocksOfBothKindsKeepFileOrder) {
  DiagFileScope diag;
  auto named = [](std::string block, const std::string& from, const std::string& to) {
    return block.replace(block.find(from), from.size(), to);
  };
  diag.dir().write("d.dat", named(vector_block, "Current", "V1") + named(scalar_block, "\"Water Elevation\"", "S1") +
                                named(scalar_block, "\"Water Elevation\"", "S2") +
                                named(vector_block, "Current", "V2"));
  Lists l;
  l.read(diag.dir().file("d.dat"));
  ASSERT_EQ(l.nscal, 2);
  ASSERT_EQ(l.nvec, 2);
  EXPECT_EQ(l.scal(1).name, "S1");
  EXPECT_EQ(l.scal(2).name, "S2");
  EXPECT_EQ(l.vec(1).name, "V1");
  EXPECT_EQ(l.vec(2).name, "V2");
  // Earlier records survive the growth of their list whole.
  EXPECT_EQ(l.scal(1).values(4, 3), 34.0f);
  EXPECT_EQ(l.vec(1).values(2, 2, 1), -1.5f);

  // The one-list reader: the same blocks in file order with their component counts.
  int n = 0;
  qel::Array1<ascii_comp_dataset_rec> list;
  READ_ASCII_DATASET_LIST(diag.dir().file("d.dat"), n, list);
  ASSERT_EQ(n, 4);
  const char* names[] = {"V1", "S1", "S2", "V2"};
  const int ncomp[] = {2, 1, 1, 2};
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(list(i).name, names[i - 1]);
    EXPECT_EQ(list(i).ncomp, ncomp[i - 1]);
    EXPECT_EQ(list(i).values.size(2), ncomp[i - 1]);
  }
  EXPECT_EQ(list(2).values(3, 1, 2), 23.0f);
  EXPECT_EQ(list(4).values(1, 2, 1), -0.5f);
}

TEST(AsciiDatasets, StepsWithoutFlagsInAFlaggedDatasetCountAsActive) {
  DiagFileScope diag;
  diag.dir().write("d.dat",
                   "BEGSCL\nND 2\nNAME Mixed\n"
                   "TS 0 0\n1 2\n"
                   "TS 1 1\n0 1\n3 4\n"
                   "TS 0 2\n5 6\n"
                   "ENDDS\n");
  Lists l;
  l.read(diag.dir().file("d.dat"));
  const auto& d = l.scal(1);
  ASSERT_EQ(d.ntimes, 3);
  EXPECT_EQ(d.istat, 0);  // the switch of the latest step
  ASSERT_EQ(d.flags.size(2), 3);
  const int expected_flags[3][2] = {{1, 1}, {0, 1}, {1, 1}};
  for (int t = 1; t <= 3; ++t)
    for (int j = 1; j <= 2; ++j) EXPECT_EQ(d.flags(j, t), expected_flags[t - 1][j - 1]) << j << "," << t;
  EXPECT_EQ(d.values(1, 2), 3.0f);
  EXPECT_EQ(d.values(2, 3), 6.0f);
}

TEST(AsciiDatasets, UnreadableBlocksStopTheRun) {
  struct Case {
    const char* text;  // nullptr: no file
    std::vector<std::string> lines;
  } cases[] = {
      {nullptr, {"ERROR:  Could not find file: "}},
      // Cut off by the end of the file: the message names the dataset as read
      // so far, the file and the last line read.
      {"BEGSCL\nND 2\nNAME Cut\nTS 0 0\n1 2\n",
       {"ERROR: Problem reading scalar dataset:\nCut\n  File: @\n  Line:            5\n"}},
      {"BEGVEC\nND 2\nTS 0 0\n1 2 3\n",
       {"ERROR: Problem reading vector dataset:\n\n  File: @\n  Line:            4\n"}},
      {"BEGSCL\nNAME Short\nND 3\nTS 0 0\n1 2\nENDDS\n",
       {"ERROR: Problem reading scalar dataset:\nShort\n  File: @\n  Line:            6\n"}},
      {"BEGSCL\nND x\nENDDS\n", {"ERROR: Problem reading scalar dataset:\n\n  File: @\n  Line:            2\n"}},
      {"BEGSCL\nND 1\nTS 0\n1\nENDDS\n",  // TS without its time
       {"ERROR: Problem reading scalar dataset:\n\n  File: @\n  Line:            3\n"}},
      {"BEGSCL\nND 2\nTS 1 0\n1 x\n1 2\nENDDS\n",  // a flag that is not a number
       {"ERROR: Problem reading scalar dataset:\n\n  File: @\n  Line:            4\n"}},
      {"BEGSCL\nND -2\nENDDS\n", {"ERROR: Problem reading scalar dataset:\n", "ND:", "  File: "}},
      {"BEGSCL\nNAME Grow\nND 1\nTS 0 0\n1\nND 2\nENDDS\n",
       {"ERROR: Problem reading scalar dataset:\nGrow\n", "  File: "}},
      {"BEGSCL\nND 2000000000\nTS 0 0\n1 2\nENDDS\n", {"ERROR: Problem reading scalar dataset:\n"}},
  };
  for (const auto& c : cases) {
    DiagFileScope diag;
    const std::string file = diag.dir().file("d.dat");
    if (c.text) diag.dir().write("d.dat", c.text);
    ConsoleCapture console;
    Lists l;
    EXPECT_EQ(run_expecting_stop([&] { l.read(file); }), 1) << (c.text ? c.text : "missing");
    const std::string text = diag.text();
    for (std::string line : c.lines) {
      if (const auto at = line.find('@'); at != std::string::npos) line.replace(at, 1, file);
      EXPECT_NE(text.find(line), std::string::npos) << line << "\n---\n" << text;
    }
  }
}
