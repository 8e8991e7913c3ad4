// Message writers: exact line layout on the console and in the diagnostic
// file, the opening rules of the shared handle, and the fatal stop.
#include <gtest/gtest.h>

#include "support/run_helpers.h"
#include "base/messages.h"

using qel::ConsoleCapture;
using qel::test::DiagFileScope;
using qel::test::run_expecting_stop;

// The console gets the key prompt as a last line but the diagnostic file does not, so the two
// expected texts differ by that line. The empty second text still takes a line of its own, and the
// fatal stop leaves the shared handle closed.
TEST(Messages, ErrorWritesLinesWaitsAndStopsWithStatus1) {
  DiagFileScope diag;
  ConsoleCapture console("");  // console input already at its end
  const int status = run_expecting_stop([] { DIAG_ERROR("x", "", "y"); });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(console.text(), "\nERROR: x\n\ny\n   Press any key to continue.\n");
  EXPECT_EQ(diag.text(), "\nERROR: x\n\ny\n");
  EXPECT_FALSE(RUN_DATA::diag_unit.is_open());
}

TEST(Messages, WarningSkipsAbsentTextsAndKeepsBlankOnes) {
  DiagFileScope diag;
  ConsoleCapture console;
  // An absent text (nullopt) adds no line at all, while a blank one would add an empty line.
  // Trailing blanks go, as after "cell 12", but the two leading blanks of the last text stay. Each
  // warning is framed by an empty line before and after it.
  DIAG_WARNING("No wind grid cell found for: ", "cell 12        ", std::nullopt, "  Using nearest neighbor");
  DIAG_WARNING("   ");
  const std::string expected =
      "\nWARNING: No wind grid cell found for:\ncell 12\n  Using nearest neighbor\n\n"
      "\nWARNING: \n\n";  // a blank first text keeps the blank after the colon
  EXPECT_EQ(console.text(), expected);
  EXPECT_EQ(diag.text(), expected);
}

TEST(Messages, MessageTrimsTrailingBlanksOnly) {
  DiagFileScope diag;
  ConsoleCapture console;
  std::string padded = std::string(50, 'a') + std::string(150, ' ');
  DIAG_MESSAGE("  lead", padded, "   ");
  // The 200-character text comes out as its 50 letters, and the all-blank third text as an empty
  // line rather than nothing.
  EXPECT_EQ(console.text(), "  lead\n" + std::string(50, 'a') + "\n\n");
}

TEST(Messages, HandleOpenedByASummaryStaysOpenUntilAFatalMessage) {
  DiagFileScope diag;
  ConsoleCapture console("answer\n");
  // Opens the shared handle the way a summary would. The message and the warning must write
  // through it and leave it open; the fatal message is the one that closes it.
  RUN_DATA::diag_unit.open(RUN_DATA::diag_file, qel::TextUnit::Mode::Append);
  RUN_DATA::diag_unit.write_line("summary line");
  DIAG_MESSAGE("one");
  DIAG_WARNING("two");
  EXPECT_TRUE(RUN_DATA::diag_unit.is_open());
  EXPECT_EQ(run_expecting_stop([] { DIAG_ERROR("three"); }), 1);
  EXPECT_FALSE(RUN_DATA::diag_unit.is_open());
  // The two empty lines before ERROR come from two writers: one closes the warning, the other
  // opens the error.
  EXPECT_EQ(diag.text(), "summary line\none\n\nWARNING: two\n\n\nERROR: three\n");
}

TEST(Messages, WritersAppendAndNeverTruncate) {
  DiagFileScope diag;
  ConsoleCapture console;
  diag.dir().write("QEL_DIAG.txt", "earlier\n");
  // With the handle closed beforehand, the writer opens the file itself, adds its line behind the
  // existing text and closes the file again.
  DIAG_MESSAGE("later");
  EXPECT_FALSE(RUN_DATA::diag_unit.is_open());
  EXPECT_EQ(diag.text(), "earlier\nlater\n");
}

TEST(Messages, MissingDatasetReport) {
  DiagFileScope diag;
  ConsoleCapture console;
  const int status = run_expecting_stop(
      [] { REPORT_MISSING_DATASET("bay_mp.h5   ", "PROPERTIES/Model Params/Eta   ", "Water Elevation  "); });
  EXPECT_EQ(status, 1);
  // Unlike DIAG_ERROR, this report starts without an empty line. The padding of all three
  // arguments is trimmed, since it would otherwise end up inside the lines.
  const std::string lines =
      " ERROR: Dataset Water Elevation not found\n  File: bay_mp.h5\n  Path: PROPERTIES/Model Params/Eta\n";
  EXPECT_EQ(console.text(), lines + "  Press any key to continue.\n");
  EXPECT_EQ(diag.text(), lines);
}

TEST(Messages, ConcurrentWritersNeverInterleaveLines) {
  DiagFileScope diag;
  ConsoleCapture console;
#pragma omp parallel for num_threads(4) schedule(static)
  for (int i = 0; i < 200; ++i) DIAG_WARNING("w", "line two");
  // All 200 warnings are identical, so the order in which the four threads get their turn cannot
  // matter. A message split by another one, or lost, would break the match with 200 whole copies.
  const std::string one = "\nWARNING: w\nline two\n\n";
  std::string expected;
  for (int i = 0; i < 200; ++i) expected += one;
  EXPECT_EQ(diag.text(), expected);
  EXPECT_EQ(console.text(), expected);
}

TEST(Messages, ConsoleStopWritesNothingToTheDiagnosticFile) {
  DiagFileScope diag;
  ConsoleCapture console;
  EXPECT_EQ(run_expecting_stop([] { qel::console_stop({"ERROR: bay.qelcards does not exist", " Press any key to continue."}); }), 1);
  EXPECT_EQ(console.text(), "ERROR: bay.qelcards does not exist\n Press any key to continue.\n");
  EXPECT_FALSE(std::filesystem::exists(RUN_DATA::diag_file));
}

TEST(Messages, BlockStopWritesTheOpenDiagnosticFileAndAsksForNoKey) {
  DiagFileScope diag;
  {
    // Closed diagnostic file: the console only, and no console line is read.
    ConsoleCapture console("never read\n");
    EXPECT_EQ(run_expecting_stop([] { qel::block_stop({"first   ", "second"}); }), 1);
    EXPECT_EQ(console.text(), "first\nsecond\n");
    EXPECT_FALSE(std::filesystem::exists(RUN_DATA::diag_file));
  }
  // The first capture ended with its block, so this one holds the second stop alone. With the
  // handle open, the same two lines must reach both the console and the file.
  ConsoleCapture console;
  ASSERT_TRUE(RUN_DATA::diag_unit.open(RUN_DATA::diag_file, qel::TextUnit::Mode::Append));
  EXPECT_EQ(run_expecting_stop([] { qel::block_stop({"first", "second"}); }), 1);
  RUN_DATA::diag_unit.close();
  EXPECT_EQ(console.text(), "first\nsecond\n");
  EXPECT_EQ(diag.text(), "first\nsecond\n");
}

TEST(Messages, UnopenableDiagnosticFileIsToldOnceAndMessagesStillReachTheConsole) {
  DiagFileScope diag;
  // The directory does not exist, so each attempt to open the file fails.
  RUN_DATA::diag_file = diag.dir().file("no_such_dir/QEL_DIAG.txt");
  ConsoleCapture console;
  // The fatal dataset report opens the file on its own path; it tells too.
  EXPECT_EQ(run_expecting_stop([] { REPORT_MISSING_DATASET("f.h5", "p", "Water Elevation"); }), 1);
  DIAG_MESSAGE("after");
  // The notice comes first, ahead of the dataset report, and is not repeated for the later
  // DIAG_MESSAGE.
  EXPECT_EQ(console.text(), " Could not open the diagnostic file " + RUN_DATA::diag_file +
                                "\n ERROR: Dataset Water Elevation not found\n  File: f.h5\n  Path: p\n"
                                "  Press any key to continue.\nafter\n");
  EXPECT_FALSE(RUN_DATA::diag_unit.is_open());
}
