// Tidal-database boundaries through the qel program: a bay on a UTM grid with
// a LeProvost water-level boundary and an ADCIRC-format water-level and
// velocity boundary (databases written by the test, found beside the card
// file) gets through start-up: the default-projection warning, the
// inspection files beside the card file, the constituent tables of the
// summary. A water-level and velocity boundary on a LeProvost database stops
// before any database file is read; a file whose header asks for more than it
// holds stops before anything is sized; a start year without a row of the
// yearly table and a constituent listed twice are warned about.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "bnd_file_fixture.h"
#include "support/run_helpers.h"
#include "support/run_program.h"
#include "tdb_fixture.h"
#include "tide_reference.h"

using qel::test::qel_program;
using qel::test::read_file;
using qel::test::run_program;

namespace {

// 8 x 4 cells of 100 m from (500000, 4000000) in UTM zone 18 (NAD83): near
// 75 W, 36.1 N. String 1 the south row, string 2 the east column.
void write_bay(const qel::test::TempDir& dir, const std::string& boundaries,
               const std::string& start = "2011-07-21 00:00:00") {
  dir.write("run.tel", qel::test::tel_grid_text(8, 4));
  dir.write("run.bid", qel::test::bid_text({{2, 3, 4, 5, 6, 7}, {16, 24}}));
  dir.write("run.qelcards",
            "QEL_VERSION 1.0\nHYDRO_TIMESTEP 600 sec\nDURATION_RUN 1 hrs\nDURATION_RAMP 1 hrs\n"
            "STARTING_DATE_TIME " + start + "\n" +
                "GRID_ORIGIN_X 500000.0\nGRID_ORIGIN_Y 4000000.0\n"
            "HORIZONTAL_PROJECTION_BEGIN\n  HORIZONTAL_DATUM NAD83\n  COORDINATE_SYSTEM UTM\n"
            "  COORDINATE_ZONE 18\n  HORIZONTAL_UNITS METERS\nHORIZONTAL_PROJECTION_END\n" +
                boundaries + "END_PARAMETERS\n");
  // LeProvost files for 89 W .. 60 W, 30 N .. 40 N: M2 50 cm at 30 deg, K1
  // 20 cm at 60 deg everywhere.
  std::filesystem::create_directories(dir.file("db"));
  qel::test::TideGridFile g;
  g.lon0 = -89.0f;
  g.lat0 = 30.0f;
  g.nlat = 11;
  g.value = [](int, int) { return std::make_pair(50.0f, 30.0f); };
  dir.write("db/M2.legi", qel::test::tide_grid_text(g));
  g.value = [](int, int) { return std::make_pair(20.0f, 60.0f); };
  dir.write("db/K1.legi", qel::test::tide_grid_text(g));
  // An ADCIRC-format database over 76 W .. 74 W, 35 N .. 37 N.
  std::filesystem::create_directories(dir.file("adc"));
  qel::test::AdcircDatabase d = qel::test::adcirc_lattice({"M2", "S2"});
  d.value = [](int, int c, int comp) {
    return std::make_pair(comp == 0 ? 0.4f / c : 0.1f * comp, 10.0f * c + 20.0f * comp);
  };
  dir.write("adc/zembra.grd", qel::test::adcirc_grid_text(d));
  dir.write("adc/zembra.tdb", qel::test::adcirc_tdb_text(d));
}

std::string block(const std::string& string, const std::string& body) {
  return "BOUNDARY_BEGIN\n  CELLSTRING run.bid " + string + "\n" + body + "BOUNDARY_END\n";
}

const std::string wse_from_database = "  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL_DATABASE\n  WSE_END\n";
const std::string vel_from_database = "  VEL_BEGIN\n    VEL_CONSTITUENTS TIDAL_DATABASE\n  VEL_END\n";

}  // namespace

TEST(TidalDatabaseProgram, BayWithBothFamiliesStartsUp) {
  qel::test::TempDir dir;
  write_bay(dir, block("1", wse_from_database +
                                "  TIDAL_DATABASE_BEGIN\n    NAME LEPROVOST\n    PATH db\n"
                                "    CONSTITUENTS 2 M2 K1\n  TIDAL_DATABASE_END\n") +
                     block("2", wse_from_database + vel_from_database +
                                    "  TIDAL_DATABASE_BEGIN\n    NAME ZEMBRA\n    PATH adc\n  TIDAL_DATABASE_END\n"));
  const auto result = run_program(qel_program(), {dir.file("run.qelcards")});
  ASSERT_EQ(result.exit_status, 0) << result.output;
  const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
  const std::string warning =
      "WARNING: Tidal Database Horizontal Projection not specified\n Assuming Projection: Geographic, NAD83, degrees\n";
  const size_t first = diag.find(warning);
  ASSERT_NE(first, std::string::npos) << diag;
  EXPECT_NE(diag.find(warning, first + 1), std::string::npos);
  // Inspection files beside the card file, none in the working directory.
  for (const char* name : {"LEPROVOST_M2_Amp.xyz", "LEPROVOST_M2_Pha.xyz", "LEPROVOST_K1_Amp.xyz"})
    EXPECT_TRUE(std::filesystem::exists(dir.file(name))) << name;
  EXPECT_FALSE(std::filesystem::exists("LEPROVOST_M2_Amp.xyz"));
  // Progress lines on the console only.
  EXPECT_NE(result.output.find(" Reading Tidal Database: " + dir.dir() + "adc/zembra.tdb\n"), std::string::npos);
  EXPECT_EQ(diag.find("Reading Tidal Database"), std::string::npos);
  // The constituent tables: uniform databases give min = max = mean.
  for (const char* line :
       {"    Tidal Database Water Level Boundary:  1\n",
        "      Number of Constituents:    2\n      Summary of Water Level Constitients:\n",
        "       1  M2     28.98410  0.500 0.500 0.500   30.0  30.0  30.0 ",
        "       2  K1     15.04107  0.200 0.200 0.200   60.0  60.0  60.0 ",
        "    Tidal Database Water Level and Velocity Boundary:  1\n",
        "       2  S2     30.00000  0.200 0.200 0.200   20.0  20.0  20.0 ",
        "      Summary of U-Velocity Constitients:\n",
        "       1  M2     28.98410  0.100 0.100 0.100   30.0  30.0  30.0 ",
        "      Summary of V-Velocity Constitients:\n",
        "       2  S2     30.00000  0.200 0.200 0.200   60.0  60.0  60.0 "})
    EXPECT_NE(diag.find(line), std::string::npos) << line << "\n" << diag;
}

TEST(TidalDatabaseProgram, VelocityFromLeProvostStopsBeforeReading) {
  qel::test::TempDir dir;
  write_bay(dir, block("2", wse_from_database + vel_from_database +
                                "  TIDAL_DATABASE_BEGIN\n    NAME LEPROVOST\n    PATH db\n  TIDAL_DATABASE_END\n"));
  const auto result = run_program(qel_program(), {dir.file("run.qelcards")});
  EXPECT_EQ(result.exit_status, 1) << result.output;
  const std::string lines =
      "\nERROR: Invalid Boundary Specified\n  Cannot use the LEPROVOST, FES952 or FES2004 tidal databases\n"
      "  These databases do not contain velocities.\n  Either change the boundary condition or select\n"
      "  a the tidal database which contains current velocities\n  such as ZEMBRA or KORVALINE\n";
  EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find(lines), std::string::npos);
  EXPECT_NE(result.output.find(lines), std::string::npos);
  EXPECT_EQ(result.output.find("Reading in Tidal Database File(s)"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.file("LEPROVOST_M2_Amp.xyz")));
}

// A LeProvost boundary started in a year without a row of the yearly table,
// M2 listed twice: M2 is taken once, and the summary's nodal factors and
// arguments are those of 00:00 on 1 January of the start year, within the
// rounding of the table, against the astronomical reference.
TEST(TidalDatabaseProgram, StartYearWithoutARowAndANameListedTwice) {
  using namespace qel::test::tide_reference;
  qel::test::TempDir dir;
  write_bay(dir,
            block("1", wse_from_database +
                           "  TIDAL_DATABASE_BEGIN\n    NAME LEPROVOST\n    PATH db\n"
                           "    CONSTITUENTS 3 M2 K1 M2\n  TIDAL_DATABASE_END\n"),
            "2055-03-15 06:00:00");
  const auto result = run_program(qel_program(), {dir.file("run.qelcards")});
  ASSERT_EQ(result.exit_status, 0) << result.output;
  const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
  for (const char* line : {"WARNING: The tidal table has no row for the starting year 2055\n",
                           "WARNING: Tidal constituent named twice: M2\n", "      Number of Constituents:    2\n"})
    EXPECT_NE(diag.find(line), std::string::npos) << line << "\n" << diag;
  // Summary rows: ID, name, speed, three amplitudes, three phases, f, V0+u.
  const Reference r = reference_at(julian_date(2055, 1, 1));
  const struct {
    const char* head;
    double f, v;
  } rows[] = {{"       1  M2 ", r.f_m2, r.v_m2}, {"       2  K1 ", r.f_k1, r.v_k1}};
  for (const auto& row : rows) {
    const size_t at = diag.find(row.head);
    ASSERT_NE(at, std::string::npos) << row.head << "\n" << diag;
    std::istringstream line(diag.substr(at, diag.find('\n', at) - at));
    std::string id, name;
    double value[9];
    line >> id >> name;
    for (double& x : value) line >> x;
    ASSERT_TRUE(line) << row.head;
    EXPECT_NEAR(value[7], row.f, 0.002) << row.head;
    EXPECT_LT(std::fabs(std::remainder(value[8] - row.v, 360.0)), 0.06) << row.head;
  }
}

// A LeProvost file whose header asks for more values than it holds (24 GB of
// grid for 30000 x 100000 points) stops before anything is sized, naming the
// file, the counts and what it holds.
TEST(TidalDatabaseProgram, HeaderCountsBeyondTheFileStop) {
  qel::test::TempDir dir;
  write_bay(dir, block("1", wse_from_database +
                                "  TIDAL_DATABASE_BEGIN\n    NAME LEPROVOST\n    PATH db\n"
                                "    CONSTITUENTS 1 M2\n  TIDAL_DATABASE_END\n"));
  std::string text = read_file(dir.file("db/M2.legi"));
  size_t line4 = 0;
  for (int k = 0; k < 3; ++k) line4 = text.find('\n', line4) + 1;
  text.replace(line4, text.find('\n', line4) - line4, "30000 100000");
  dir.write("db/M2.legi", text);
  const auto result = run_program(qel_program(), {dir.file("run.qelcards")});
  EXPECT_EQ(result.exit_status, 1) << result.output;
  const std::string lines = "ERROR: Problem reading tidal database file:\n" + dir.dir() +
                            "db/M2.legi\n  Columns: 30000, rows: 100000 ask for 6000000000 amplitudes and phases\n"
                            "  The file holds ";
  EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find(lines), std::string::npos) << read_file(dir.file("QEL_DIAG.txt"));
}

// A modeller holding a real copy of a database learns from one stop every
// file the block asks for that is not there, where they were looked for and
// the cards that named them; a name that is no database names its card. Each
// case's neighbour, the same block with the files it names, runs.
TEST(TidalDatabaseProgram, MissingFilesAndUnknownNamesNameTheBlockAndItsCards) {
  using Line = std::function<std::string(const char*)>;  // the line of a card in the case's card file
  struct Case {
    std::string name;
    std::string database;  // the lines of the tidal-database block
    std::function<std::vector<std::string>(const qel::test::TempDir&, const Line&)> lines;
    std::string neighbour;  // the block as it runs
  };
  const std::string leprovost_set = "M2.legi S2.legi N2.legi K1.legi O1.legi NU2.legi MU2.legi 2N2.legi Q1.legi "
                                    "T2.legi P1.legi L2.legi K2.legi";
  const auto looked_for = [](const qel::test::TempDir& dir, const std::string& sub) {
    return "  Looked for in " + (sub.empty() ? "the working directory" : sub + " from the working directory") +
           ", then in " + dir.dir() + sub + " beside the card file";
  };
  const auto in_block = [](const Line& line, const char* card) {
    return "  " + std::string(card) + " on line " + line(card) +
           " of the card file, in the TIDAL_DATABASE_BEGIN block of line " + line("TIDAL_DATABASE_BEGIN");
  };
  const auto boundary = [](const Line& line) {
    return "  Boundary: Tidal Database Water Level Boundary 1, card file line " + line("BOUNDARY_BEGIN");
  };
  const std::string per_constituent = " holds one file per constituent: the path, the constituent's name (its first 3 "
                                      "letters), ";
  const std::string known = "  Known databases: LEPROVOST, FES952, FES2004, ZEMBRA, KORVALINE";
  const std::vector<Case> cases = {
      {"LeProvost's whole set, the path a folder without it", "    NAME LEPROVOST\n    PATH nodb\n",
       [&](const auto& dir, const auto& line) -> std::vector<std::string> {
         return {"Could not find tidal database file:", dir.dir() + "nodb/M2.legi",
                 "  Files missing: 13 of the 13 LEPROVOST reads: " + leprovost_set, looked_for(dir, "nodb/"),
                 in_block(line, "PATH"), boundary(line), "  LEPROVOST" + per_constituent + ".legi"};
       },
       "    NAME LEPROVOST\n    PATH db\n    CONSTITUENTS 2 M2 K1\n"},
      {"a listed constituent without its file", "    NAME LEPROVOST\n    PATH db/\n    CONSTITUENTS 3 M2 S2 K1\n",
       [&](const auto& dir, const auto& line) -> std::vector<std::string> {
         return {"Could not find tidal database file:", dir.dir() + "db/S2.legi",
                 "  Files missing: 1 of the 3 LEPROVOST reads: S2.legi", looked_for(dir, "db/"),
                 in_block(line, "PATH")};
       },
       "    NAME LEPROVOST\n    PATH db/\n    CONSTITUENTS 2 M2 K1\n"},
      {"FES2004 without a path card", "    NAME FES2004\n    CONSTITUENTS 1 M2\n",
       [&](const auto& dir, const auto& line) -> std::vector<std::string> {
         return {"Could not find tidal database file:", dir.dir() + "M2_fes2004.asc",
                 "  Files missing: 1 of the 1 FES2004 reads: M2_fes2004.asc", looked_for(dir, ""),
                 "  No TIDAL_DATABASE_PATH card in the TIDAL_DATABASE_BEGIN block of line " +
                     line("TIDAL_DATABASE_BEGIN"),
                 boundary(line), "  FES2004" + per_constituent + "_fes2004.asc"};
       },
       "    NAME LEPROVOST\n    PATH db\n    CONSTITUENTS 1 M2\n"},
      {"ZEMBRA's two files in another folder", "    NAME ZEMBRA\n    TIDAL_DATABASE_PATH db\n",
       [&](const auto& dir, const auto& line) -> std::vector<std::string> {
         return {"Could not find ADCIRC grid file:", dir.dir() + "db/zembra.grd",
                 "  Files missing: 2 of the 2 ZEMBRA reads: zembra.grd zembra.tdb", looked_for(dir, "db/"),
                 in_block(line, "TIDAL_DATABASE_PATH"), boundary(line),
                 "  ZEMBRA is two files: zembra.grd (its triangle grid) and zembra.tdb (its constituents at the "
                 "grid's nodes)"};
       },
       "    NAME ZEMBRA\n    TIDAL_DATABASE_PATH adc\n"},
      {"a name of no database", "    DATABASE_NAME LEPROVOS\n    PATH db\n",
       [&](const auto&, const auto& line) -> std::vector<std::string> {
         return {"Invalid Tidal Database Name", "  Name: LEPROVOS", known, in_block(line, "DATABASE_NAME"),
                 boundary(line)};
       },
       "    DATABASE_NAME LEPROVOST\n    PATH db\n    CONSTITUENTS 1 M2\n"},
      {"no name", "    PATH db\n",
       [&](const auto&, const auto& line) -> std::vector<std::string> {
         return {"Invalid Tidal Database Name", "  Name:", known,
                 "  No TIDAL_DATABASE_NAME card in the TIDAL_DATABASE_BEGIN block of line " +
                     line("TIDAL_DATABASE_BEGIN")};
       },
       "    NAME LEPROVOST\n    PATH db\n    CONSTITUENTS 1 M2\n"},
  };
  const auto cards = [](const std::string& database) {
    return block("1", wse_from_database + "  TIDAL_DATABASE_BEGIN\n" + database + "  TIDAL_DATABASE_END\n");
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      qel::test::TempDir dir;
      write_bay(dir, cards(c.database));
      std::filesystem::create_directories(dir.file("nodb"));
      const std::string card_text = read_file(dir.file("run.qelcards"));
      const auto line = [&](const char* word) {
        std::istringstream in(card_text);
        int n = 0;
        for (std::string text; std::getline(in, text);) {
          ++n;
          std::istringstream words(text);
          std::string first;
          words >> first;
          if (first == word) return std::to_string(n);
        }
        ADD_FAILURE() << "no card " << word;
        return std::string("?");
      };
      const auto result = run_program(qel_program(), {dir.file("run.qelcards")});
      EXPECT_EQ(result.exit_status, 1) << result.output;
      std::string expected = "\nERROR: ";
      for (const std::string& l : c.lines(dir, line)) expected += l + "\n";
      EXPECT_NE(result.output.find(expected), std::string::npos) << "expected:" << expected << "\nrun:\n"
                                                                 << result.output;
      EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find(expected), std::string::npos);
      // Nothing of the database was read before the stop.
      EXPECT_FALSE(std::filesystem::exists(dir.file("LEPROVOST_M2_Amp.xyz")));
    }
    {
      qel::test::TempDir dir;
      write_bay(dir, cards(c.neighbour));
      const auto result = run_program(qel_program(), {dir.file("run.qelcards")});
      EXPECT_EQ(result.exit_status, 0) << result.output;
    }
  }
}
