// The boundaries through the qel program: an 8 x 4 telescoping grid with
// boundaries of the six kinds read from cards, ".bid", XMDF, XYS and TSD
// files gets through start-up, and the boundary section of the report shows
// the resolved strings, the converted flux, the derived directions and the
// series lengths; a missing string and a disordered series stop the run.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "bnd_file_fixture.h"
#include "support/run_helpers.h"
#include "support/run_program.h"

using qel::test::qel_program;
using qel::test::read_file;
using qel::test::run_program;

namespace {

// The lines of the boundary section of a report: "  Boundaries" and the
// indented lines after it.
std::string boundary_section(const std::string& text) {
  // The leading newline makes the heading match only as a whole line, so the same words inside a
  // longer line are passed over; `start` is the position of that newline.
  const size_t start = text.find("\n  Boundaries\n");
  // A report without the section gives an empty string, so the comparison with the expected text
  // fails instead of reading from a wrong place.
  if (start == std::string::npos) return {};
  // Skips the newline that was matched; without the + 1 the first getline would return an empty
  // line instead of the heading.
  std::istringstream in(text.substr(start + 1));
  std::string line, out;
  std::getline(in, line);
  // The loop below keeps lines while they begin with four spaces: rfind with position 0 can match
  // only at the start of the line. The first blank or less indented line ends the section and is
  // dropped.
  out = line + "\n";
  while (std::getline(in, line) && line.rfind("    ", 0) == 0) out += line + "\n";
  return out;
}

// The run's card file: the flow settings and the boundary cards.
std::string cards(const std::string& boundaries) {
  // END_PARAMETERS is joined straight on, so `boundaries` has to end with a newline. One hour in
  // steps of 600 s makes a run of 6 steps, long enough for start-up and cheap enough for a test.
  return "QEL_VERSION 1.0\nHYDRO_TIMESTEP 600 sec\nDURATION_RUN 1 hrs\n" + boundaries + "END_PARAMETERS\n";
}

// Wraps one boundary in its block. `string` is the whole card naming the cells, without indent or
// newline, since both are added here; `body` brings its own indents and must end with a newline,
// or BOUNDARY_END would run into its last card.
std::string block(const std::string& string, const std::string& body) {
  return "BOUNDARY_BEGIN\n  " + string + "\n" + body + "BOUNDARY_END\n";
}

// Grid, strings and series of the fixture in `dir`.
void write_fixture(const qel::test::TempDir& dir) {
  // Cells are numbered row by row from the south-west, 8 to a row: 9 and 17 are the west ends of
  // rows 2 and 3, 16 and 24 the east ends of the same rows, and 25 to 32 the north row.
  dir.write("run.tel", qel::test::tel_grid_text(8, 4));
  // Strings 1 flux (west), 2 tidal (south), 3 old-form tidal (south),
  // 4 single level (east), 5 levels and velocities (north), 6 cross-shore (north).
  dir.write("run.bid", qel::test::bid_text({{9, 17}, {2, 3, 4}, {5, 6, 7}, {16, 24}, {28, 29}, {30, 31}}));
  // Three points with rising times. Despite the file's name, the cards use it as the water level
  // curve of string 4, where the report counts 3 data points.
  dir.write("flux.xys", "XYS 1 3\n0 10.0\n1 20.0\n2 15.0\n");
  // The header's 3 and 2 are the columns, time included, and the rows: one level for each of the
  // two cells of string 5 at 0 and 3600. The row count is what the report prints as time steps.
  dir.write("levels.tsd", "TIME_SERIES\nWL \"north\" 3 2 \"01/01/2000 00:00:00\"\n0 0.1 0.2\n3600 0.3 0.4\n");
  // Four values beside the time, twice the two cells of string 5, in 3 rows. The row count differs
  // from that of the levels, so a report that mixed up the two series would show.
  dir.write("vel.tsd", "TIME_SERIES\nVEL \"north\" 5 3 \"01/01/2000 00:00:00\"\n0 1 2 3 4\n1800 1 2 3 4\n"
                       "3600 1 2 3 4\n");
  // One group serves two cards: QDRIVER_CELLSTRING and MULTI_HDRIVER_CELLSTRING both name
  // Strings/North, so it holds the cells, a flow series and the levels together.
  qel::test::XmdfGroupFixture north;
  north.group = "Strings/North";
  north.cells = {26, 27};
  // Each property below has one value for each of these four times, and the report prints 4 data
  // points for both boundaries. The level names end in the cell numbers, so a change to `cells`
  // needs the same change there.
  north.times = {0.0f, 0.5f, 1.0f, 1.5f};
  // The one-line flux card takes its series from the string's own group.
  north.properties = {{"Flow", {1, 2, 3, 4}}, {"WSE/WaterLevel_26", {0, 1, 2, 3}}, {"WSE/WaterLevel_27", {0, 1, 2, 3}}};
  qel::test::write_xmdf_groups(dir.file("strings.h5"), {north});
}

// Numbers in the report count within a kind, in card order: the flux block is Flux Boundary 1 and
// the later QDRIVER card Flux Boundary 2, printed ahead of the tidal ones. The old-form
// constituent S2 stands outside any block, before its TIDAL_CELLSTRING card, and must turn up in
// Tidal Boundary 2 only.
const std::string boundary_cards =
    "BOUNDARY_VELOCITY_DAMPING 2.5\n" +
    block("CELLSTRING run.bid 1", "  FLUX_BEGIN\n    FLUX_VALUE 1.5\n  FLUX_END\n") +
    block("CELLSTRING run.bid 2",
          "  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL\n    WSE_OFFSET 0.5\n  WSE_END\n"
          "  TIDAL_CONSTITUENTS_BEGIN\n    INCIDENT_DIRECTION 100\n    CONSTITUENT M2 0.50 30.0\n"
          "    CONSTITUENT K1 0.25 45.0\n  TIDAL_CONSTITUENTS_END\n") +
    "TIDAL_CONSTITUENTS_BEGIN\nTIDAL_CONSTITUENT_S2 0.1 20.0\nTIDAL_CONSTITUENTS_END\n"
    "TIDAL_CELLSTRING run.bid 3\n" +
    block("CELLSTRING run.bid 4", "  WSE_BEGIN\n    WSE_CURVE flux.xys\n    WSE_ADJUSTMENT OFF\n  WSE_END\n") +
    "QDRIVER_CELLSTRING strings.h5 Strings/North\n"
    "MULTI_HDRIVER_CELLSTRING strings.h5 Strings/North\n" +
    block("CELLSTRING run.bid 5",
          "  WSE_BEGIN\n    WSE_DATA levels.tsd\n  WSE_END\n  VEL_BEGIN\n    VEL_DATA vel.tsd\n  VEL_END\n") +
    "CROSS_SHORE_CELLSTRING run.bid 6\n";

}  // namespace

// Compares the section character by character, so a changed width or default fails here. No card
// gives an inflow direction: the 90 degrees of the west string and the 180 of the north one are
// derived from the side each lies on.
TEST(BoundarySetupProgram, BoundarySectionOfTheReport) {
  qel::test::TempDir dir;
  write_fixture(dir);
  dir.write("run.qelcards", cards(boundary_cards));
  const auto result = run_program(qel_program(), {dir.file("run.qelcards")});
  ASSERT_EQ(result.exit_status, 0) << result.output;
  // File names are appended directly, so this has to end with a separator. The cards give bare
  // names, and the report must show them with this folder in front.
  const std::string d = dir.dir();
  // Padding is part of the check and is not uniform: the smoothing counts, for instance, stand in
  // different columns for XMDF and TSD input.
  const std::string expected =
      "  Boundaries\n"
      "    Open WSE Boundary Velocity Damping:  0.250E+01\n"
      "    Flux Boundary:               1\n"
      "      Cellstring File:          " + d + "run.bid\n"
      "      Cellstring Path:          1\n"
      "      Boundary Cells:                2\n"
      "      Flux Value:                0.150E+01\n"
      "      Flux Input Units:          m^3/s/cell\n"
      "      Inflow Direction:           90.000 deg\n"
      "      Conveyance Coefficient:      0.667\n"
      "    Flux Boundary:               2\n"
      "      Cellstring File:          " + d + "strings.h5\n"
      "      Cellstring Path:          Strings/North\n"
      "      Boundary Cells:                2\n"
      "      Flux Data File:           " + d + "strings.h5\n"
      "      Flux Data Path:           Strings/North\n"
      "      Flux Data Points:              4\n"
      "      Flux Input Units:          m^3/s/cell\n"
      "      Inflow Direction:          180.000 deg\n"
      "      Conveyance Coefficient:      0.667\n"
      "    Tidal Boundary:             1\n"
      "      Cellstring File:          " + d + "run.bid\n"
      "      Cellstring Path:          2\n"
      "      Boundary Cells:              3\n"
      "      Water Level Offset:       0.500 m\n"
      "      Incident Direction:       100.000 deg\n"
      "      Number of Constituents:        2\n"
      "      ID  Name   Speed     Amplitude  Phase   Nodal Factor  Eq. Arg.\n"
      "                [deg/hr]      [m]     [deg]       [-]        [deg]\n"
      "       1  M2     28.98410    0.500     30.00     1.000        0.00\n"
      "       2  K1     15.04107    0.250     45.00     1.000        0.00\n"
      "    Tidal Boundary:             2\n"
      "      Cellstring File:          " + d + "run.bid\n"
      "      Cellstring Path:          3\n"
      "      Boundary Cells:              3\n"
      "      Water Level Offset:       0.000 m\n"
      "      Number of Constituents:        1\n"
      "      ID  Name   Speed     Amplitude  Phase   Nodal Factor  Eq. Arg.\n"
      "                [deg/hr]      [m]     [deg]       [-]        [deg]\n"
      "       1  S2     30.00000    0.100     20.00     1.000        0.00\n"
      "    Single Water Level Boundary:  1\n"
      "      Cellstring File:          " + d + "run.bid\n"
      "      Cellstring Path:          4\n"
      "      Boundary Cells:                2\n"
      "      Water Level Data File:    " + d + "flux.xys\n"
      "      Water Level Data Points:      3\n"
      "      Temporal Interp Order:     2\n"
      "      Water Level Offset:       0.000 m\n"
      "      WSE Forcing Correction:   OFF\n"
      "    Multiple Water Level Boundary:  1\n"
      "      Cellstring File:          " + d + "strings.h5\n"
      "      Cellstring Path:          Strings/North\n"
      "      Boundary Cells:                2\n"
      "      WSE Data:\n"
      "        File:                   " + d + "strings.h5\n"
      "        Path:                   Strings/North\n"
      "        Data Points:                 4\n"
      "        Temporal Smothing:\n"
      "          Iterations:               0\n"
      "          Width:                    0\n"
      "        Spatial Smothing:\n"
      "          Iterations:               0\n"
      "          Width:                    0\n"
      "    Multiple Water Level and Velocity Boundary:  1\n"
      "      Cellstring File:          " + d + "run.bid\n"
      "      Cellstring Path:          5\n"
      "      Boundary Cells:                2\n"
      "      WSE Data:\n"
      "        File:                   " + d + "levels.tsd\n"
      "        Time Steps:                2\n"
      "        Temporal Smothing:\n"
      "          Iterations:            0\n"
      "          Width:                 0\n"
      "        Spatial Smothing:\n"
      "          Iterations:            0\n"
      "          Width:                 0\n"
      "      Velocity Data:\n"
      "        File:                   " + d + "vel.tsd\n"
      "        Time Steps:                3\n"
      "        Temporal Smothing:\n"
      "          Iterations:            0\n"
      "          Width:                 0\n"
      "        Spatial Smothing:\n"
      "          Iterations:            0\n"
      "          Width:                 0\n"
      "    Cross-shore Boundary:        1\n"
      "      Cellstring File:          " + d + "run.bid\n"
      "      Cellstring Path:          6\n"
      "      Boundary Cells:                2\n";
  const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
  EXPECT_EQ(boundary_section(diag), expected);
  EXPECT_EQ(boundary_section(result.output), expected);
  // Looks for complaints about cards that were not recognised. The match also takes longer names
  // with the same ending, so "CELLSTRING not found" covers TIDAL_CELLSTRING as well.
  for (const char* word : {"BOUNDARY", "CELLSTRING", "TIDAL", "FLUX", "WSE", "VEL"})
    EXPECT_EQ(diag.find(std::string(word) + " not found"), std::string::npos) << word;
}

// Each case must end with status 1 and give its message both in the diagnostic file and on the
// console.
TEST(BoundarySetupProgram, MissingStringAndDisorderedSeriesStop) {
  const struct {
    // The fixture's run.bid holds six strings, so 7 is the first number past the end.
    std::string cards;
    // Starts with a newline so that the message has to begin on a line of its own.
    std::string lines;
  } cases[] = {
      {block("CELLSTRING run.bid 7", "  WSE_BEGIN\n    WSE_CONSTANT 0.1\n  WSE_END\n"),
       "\nERROR: Boundary ID number is larger than the number of\n  strings in the Boundary ID File:\n"},
      {block("CELLSTRING run.bid 1", "  FLUX_BEGIN\n    FLUX_CURVE back.xys\n  FLUX_END\n"),
       "\nERROR: Boundary time series times must increase\n"},
  };
  for (const auto& c : cases) {
    // A new folder for each case keeps the diagnostic file of the one before from satisfying the
    // search.
    qel::test::TempDir dir;
    write_fixture(dir);
    // The times run 0, 2, 1, so the third point steps back. The file is written for both cases,
    // but only the second names it.
    dir.write("back.xys", "XYS 1 3\n0 1.0\n2 2.0\n1 3.0\n");
    dir.write("run.qelcards", cards(c.cards));
    const auto result = run_program(qel_program(), {dir.file("run.qelcards")});
    EXPECT_EQ(result.exit_status, 1) << result.output;
    EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find(c.lines), std::string::npos) << result.output;
    EXPECT_NE(result.output.find(c.lines), std::string::npos);
  }
}
