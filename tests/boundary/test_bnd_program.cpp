// The boundary cards through the qel program: a card file with a block of
// every kind, the one-line cards and an old-form tidal pair is read without a
// word left over; a bad block ends the run with exit status 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run_helpers.h"
#include "support/run_program.h"

using qel::test::qel_program;
using qel::test::read_file;
using qel::test::run_program;

namespace {

// The bundled bay example in `dir`, with `cards` before its END_PARAMETERS.
std::string bay_with_cards(const qel::test::TempDir& dir, const std::string& cards) {
  // The copy throws if the target already exists, so call this helper once per temporary
  // directory.
  std::filesystem::copy_file(std::string(QEL_SOURCE_DIR) + "/examples/bay/bay.tel", dir.file("bay.tel"));
  dir.write("bay.qelcards", "QEL_VERSION 1.0\n" + cards + "END_PARAMETERS\n");
  return dir.file("bay.qelcards");
}

// Adds the newline after the string card itself, but `body` must end with its own newline or
// BOUNDARY_END would be joined to its last card.
std::string block(const std::string& string, const std::string& body) {
  return "BOUNDARY_BEGIN\n  NAME boundary\n  " + string + "\n" + body + "BOUNDARY_END\n";
}

}  // namespace

// Ten blocks and then the one-line cards, with string numbers 1 to 16 each used once. The run is
// meant to get through the cards and the grid and then stop at the empty ID file, so an exit
// status of 1 is expected here and the messages tell how far it came.
TEST(BoundaryProgram, EveryBoundaryFormIsReadAsACard) {
  qel::test::TempDir dir;
  // The files exist but are empty: the cards need names to refer to, and no contents are used
  // before the boundary initialisation.
  for (const char* name : {"bay.bid", "series.h5", "flux.xys", "parent.qelcards", "parent_grid.h5"})
    dir.write(name, "");
  const std::string cards =
      "BOUNDARY_VELOCITY_DAMPING 10\n" +
      block("CELLSTRING bay.bid 1", "  FLUX_BEGIN\n    FLUX_CURVE flux.xys\n    FLUX_UNITS m^3/s\n  FLUX_END\n") +
      block("CELLSTRING bay.bid 2",
            "  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL\n  WSE_END\n"
            "  TIDAL_CONSTITUENTS_BEGIN\n    CONSTITUENT M2 0.5 10.0\n  TIDAL_CONSTITUENTS_END\n") +
      block("CELLSTRING bay.bid 3",
            "  HARMONIC_BEGIN\n    HARMONIC 28.9841 0.5 30.0\n  HARMONIC_END\n") +
      block("CELLSTRING bay.bid 4", "  WSE_BEGIN\n    WSE_CONSTANT 0.5 ft\n  WSE_END\n") +
      block("CELLSTRING series.h5 Strings/Ocean#5",
            "  WSE_BEGIN\n    WSE_DATASET series.h5 WL\n  WSE_END\n") +
      block("CELLSTRING series.h5 Strings/Ocean#6",
            "  WSE_BEGIN\n    WSE_DATASET series.h5 WL\n  WSE_END\n  VEL_BEGIN\n    VEL_DATASET series.h5 V\n"
            "  VEL_END\n") +
      block("CELLSTRING bay.bid 7",
            "  WSE_BEGIN\n    WSE_NEST\n  WSE_END\n  PARENT_BEGIN\n    GRID_FILE parent_grid.h5\n  PARENT_END\n") +
      block("CELLSTRING bay.bid 8",
            "  WSE_BEGIN\n    WSE_NEST\n  WSE_END\n  VEL_BEGIN\n    VEL_NEST\n  VEL_END\n"
            "  PARENT_BEGIN\n    CONTROL_FILE parent.qelcards\n  PARENT_END\n") +
      block("CELLSTRING bay.bid 9",
            "  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL_DATABASE\n  WSE_END\n"
            "  TIDAL_DATABASE_BEGIN\n    NAME LEPROVOST\n    PATH tides\n  TIDAL_DATABASE_END\n") +
      block("CELLSTRING bay.bid 10",
            "  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL_DATABASE\n  WSE_END\n  VEL_BEGIN\n"
            "    VEL_CONSTITUENTS TIDAL_DATABASE\n  VEL_END\n"
            "  TIDAL_DATABASE_BEGIN\n    NAME ZEMBRA\n  TIDAL_DATABASE_END\n") +
      "QDRIVER_CELLSTRING bay.bid 11\nHDRIVER_CELLSTRING bay.bid 12\nMULTI_HDRIVER_CELLSTRING bay.bid 13\n"
      "MULTI_HVDRIVER_CELLSTRING bay.bid 14\nCROSS-SHORE_CELLSTRING bay.bid 15\n"
      "TIDAL_CELLSTRING bay.bid 16\nTIDAL_CONSTITUENTS_BEGIN\nTIDAL_CONSTITUENT_M2 0.3 20.0\n"
      "TIDAL_CONSTITUENTS_END\nTIDAL_CORRECTIONS OFF\n";
  const auto result = run_program(
      qel_program(), {bay_with_cards(dir, "DURATION_RUN 0\nSTARTING_DATE_TIME 2011-07-21 00:00:00\n" + cards)});
  // Checked here on the console and below in the diagnostic file, since a card that was not
  // recognised could be reported in either.
  EXPECT_EQ(result.output.find(" not found"), std::string::npos) << result.output;
  // The ID file is empty: the boundary initialisation stops at the first string.
  EXPECT_EQ(result.exit_status, 1);
  // Exit status 1 alone would also fit a failure while reading cards. This message, with the grid
  // line checked next, ties the stop to the ID file after the cards have been passed.
  EXPECT_NE(result.output.find("ERROR: Could not read Boundary ID File:"), std::string::npos);
  EXPECT_NE(result.output.find(" Reading Grid\n"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find(" Tidal Constituents read\n"), std::string::npos);
  const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
  EXPECT_EQ(diag.find(" not found"), std::string::npos);
  EXPECT_EQ(diag.find("WARNING"), std::string::npos) << diag;
}

// The flux section is still open when BOUNDARY_END arrives. The message must name the missing
// card, the card that opened the section and both line numbers.
TEST(BoundaryProgram, BlockWithoutItsEndCardStops) {
  qel::test::TempDir dir;
  dir.write("bay.bid", "");
  const std::string cards = "BOUNDARY_BEGIN\n  CELLSTRING bay.bid 1\n  FLUX_BEGIN\n    FLUX_VALUE 3.0\n"
                            "BOUNDARY_END\n";
  const auto result = run_program(qel_program(), {bay_with_cards(dir, cards)});
  EXPECT_EQ(result.exit_status, 1) << result.output;
  const std::string lines =
      "\nERROR: Missing end card FLUX_END\n  for FLUX_BEGIN on line 4 of the card file\n"
      "  BOUNDARY_END found on line 6\n";
  // On the console the key prompt must follow the message directly; the diagnostic file is
  // searched for the message alone.
  EXPECT_NE(result.output.find(lines + "   Press any key to continue.\n"), std::string::npos) << result.output;
  EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find(lines), std::string::npos);
}
