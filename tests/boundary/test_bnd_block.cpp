// The boundary block and its sub-blocks: card text in, records out. The kind
// each combination of sub-blocks makes, the fields of every kind, the clamps,
// units and direction rules, the parent record shared by nested boundaries,
// and the fatal messages.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "BND_DATA.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "base/time_lib.h"
#include "bnd_card_fixture.h"
#include "boundary/bnd_block.h"
#include "boundary/bnd_init.h"

using namespace BND_DATA;
using qel::test::BoundaryCardTest;
using qel::test::run_expecting_stop;

namespace {

// Pi/180 in single precision. The cards and the tidal table give angles in degrees and speeds in
// degrees per hour, while the tide records hold radians, so the expected values below are
// multiplied by this.
constexpr float deg2rad = 0.017453292f;

// Counts of the ten kinds, in kind order.
std::vector<int> kind_counts() {
  // The place in this list is the kind's number less one, and one_of_kind and the table of
  // SubBlocksDecideTheKind rely on it. A counter inserted in the middle would shift the kinds
  // after it.
  return {n_flux_bnd,    n_tide_bnd,     n_wse_bnd,         n_mwse_bnd,    n_mwsevel_bnd,
          n_cs_bnd,      n_nest_wse_bnd, n_nest_wsevel_bnd, n_tdb_wse_bnd, n_tdb_wsevel_bnd};
}

// Expected counts when a block has made a single record of one kind: kind 4 gives 0 0 0 1 0 0 0 0
// 0 0. The kind must be 1 to 10; 0 would index before the start, so the caller builds the all-zero
// list for "no record" itself.
std::vector<int> one_of_kind(int kind) {
  std::vector<int> counts(10, 0);
  counts[static_cast<size_t>(kind - 1)] = 1;
  return counts;
}

}  // namespace

using BoundaryBlock = BoundaryCardTest;

// Which kind a block makes: the last sub-block decides, a parent or a tidal
// database overrides, and a block whose sub-blocks decide nothing makes none.
TEST_F(BoundaryBlock, SubBlocksDecideTheKind) {
  // Several rows differ only in the order or presence of a sub-block. A WSE dataset followed by a
  // VEL dataset makes kind 5, the same two in reverse make kind 4, and a curve followed by a
  // dataset in one WSE sub-block makes kind 4. Keep such pairs together when adding rows, since
  // they pin the precedence. Kind 6 has no row here.
  const struct {
    std::string body;
    int kind;  // 0: no record
  } cases[] = {
      {"FLUX_BEGIN\nFLUX_VALUE 10.0\nFLUX_END", 1},
      {"FLUX_BEGIN\nFLUX_CURVE flux.tsd\nFLUX_END", 1},
      {"TIDAL_CONSTITUENTS_BEGIN\nCONSTITUENT M2 0.5 10.0\nTIDAL_CONSTITUENTS_END", 2},
      {"HARMONIC_BEGIN\nHARMONIC 28.9841 0.5 30.0\nHARMONIC_END", 2},
      {"WSE_BEGIN\nWSE_CONSTITUENTS HARMONIC\nWSE_END", 2},
      {"WSE_BEGIN\nWSE_CONSTANT 1.0\nWSE_END", 3},
      {"WSE_BEGIN\nWSE_CURVE wse.xys\nWSE_END", 3},
      {"WSE_BEGIN\nWSE_DATASET series.h5 WL\nWSE_END", 4},
      {"WSE_BEGIN\nWSE_CURVE wse.xys\nWSE_DATASET series.h5 WL\nWSE_END", 4},
      {"WSE_BEGIN\nWSE_DATASET series.h5 WL\nWSE_END\nVEL_BEGIN\nVEL_DATASET series.h5 V\nVEL_END", 5},
      {"VEL_BEGIN\nVEL_DATASET series.h5 V\nVEL_END\nWSE_BEGIN\nWSE_DATASET series.h5 WL\nWSE_END", 4},
      {"WSE_BEGIN\nWSE_NEST\nWSE_END\nPARENT_BEGIN\nCONTROL_FILE parent.qelcards\nPARENT_END", 7},
      {"WSE_BEGIN\nWSE_NEST\nWSE_END\nVEL_BEGIN\nVEL_NEST\nVEL_END\n"
       "PARENT_BEGIN\nGRID_FILE parent_grid.h5\nPARENT_END",
       8},
      {"WSE_BEGIN\nWSE_CONSTITUENTS TIDAL_DATABASE\nWSE_END\nTIDAL_DATABASE_BEGIN\nNAME LEPROVOST\n"
       "TIDAL_DATABASE_END",
       9},
      {"WSE_BEGIN\nWSE_CONSTITUENTS TIDAL_DATABASE\nWSE_END\nVEL_BEGIN\nVEL_CONSTITUENTS TIDAL_DATABASE\nVEL_END\n"
       "DATABASE_BEGIN\nNAME ZEMBRA\nDATABASE_END",
       10},
      // The database wins over the parent; the parent record is made all the same.
      {"WSE_BEGIN\nWSE_NEST\nWSE_END\nPARENT_BEGIN\nCONTROL_FILE parent.qelcards\nPARENT_END\n"
       "TIDAL_DATABASE_BEGIN\nNAME FES2004\nTIDAL_DATABASE_END",
       9},
      {"NAME Ocean side", 0},
      {"WSE_BEGIN\nWSE_OFFSET 0.1\nWSE_END", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    // The counts are compared as totals, so the records of the previous body have to be gone
    // before the next one is read.
    BND_DEFAULT();
    read_cards(block(c.body));
    // Comparing all ten counts also catches a record made in addition to the expected one, for
    // example a nested boundary left beside the tidal database that overrides it. Parent records
    // are not among the ten kinds and do not enter.
    EXPECT_EQ(kind_counts(), c.kind ? one_of_kind(c.kind) : std::vector<int>(10, 0));
    if (c.kind == 0) {
      EXPECT_NE(console.text().find("WARNING: Boundary block specifies no boundary condition"), std::string::npos);
    }
  }
  // Looked up once after the loop, over the console text of the bodies together: none of them may
  // draw a message such as the one for an unknown constituent, which would mean that a row tests
  // less than it seems to.
  EXPECT_EQ(console.text().find(" not found"), std::string::npos) << console.text();
}

// Three flux blocks are read in one go and become records 1 to 3 in card order. The first gives a
// constant with values beyond the limits, the second a curve in a dataset, the third a curve file
// with units on their own card.
TEST_F(BoundaryBlock, FluxBlockFillsItsRecord) {
  // A grid angle other than 0 is needed here: if the direction were turned into the grid frame
  // while reading, the stored 30 degrees would change.
  GRID_DATA::grid_angle = 100.0f;
  read_cards(block("FLUX_BEGIN\n  FLUX_VALUE 100.0 ft^3/s\n  INFLOW_DIRECTION 30\n  CONVEYANCE 0.2\n"
                   "  ORDER 7\n  TIME_SMOOTH_ITER 7\n  TIME_SMOOTH_WIDTH 12\nFLUX_END") +
             block("FLUX_BEGIN\n  FLUX_CURVE series.h5 Flows/Q\n  CONVEYANCE_COEF 3\nFLUX_END",
                   "CELLSTRING cells.h5 Strings/Cellstring#4") +
             block("FLUX_BEGIN\n  FLUX_CURVE flux.tsd\n  UNITS CUBIC_FEET_PER_SECOND_PER_CELL\nFLUX_END"));
  ASSERT_EQ(n_flux_bnd, 3);
  const flux_bnd_rec& a = flux_bnd(1);
  EXPECT_EQ(a.bid_file, file("strings.bid"));
  EXPECT_EQ(a.bid_path, "3");
  // The number of the string is taken from the ID text: "3" gives 3, and "Strings/Cellstring#4" of
  // the second block gives the 4 after the number sign.
  EXPECT_EQ(a.id, 3);
  EXPECT_EQ(a.string_type, 1);
  // Type 1 is a constant flux, type 2 a flux read from a curve.
  EXPECT_EQ(a.flux_type, 1);
  // The 100 is stored as given, in cubic feet per second; the unit code beside it is what tells
  // that it still needs converting.
  EXPECT_EQ(a.qconst, 100.0f);
  EXPECT_EQ(a.units, 2);
  EXPECT_TRUE(a.angle_is_given);
  EXPECT_EQ(a.angle_given, 30.0f);  // as given: turned into the grid frame at the initialisation
  // The conveyance coefficient is held within 0.5 and 1: the 0.2 given here is raised to 0.5, and
  // the 3 of the second block comes down to 1.
  EXPECT_EQ(a.conv_coef, 0.5f);
  EXPECT_EQ(a.interp_order, 3);
  // Flux smoothing passes stop at 3, so 7 becomes 3. The limit belongs to the kind: the
  // water-level blocks further down keep 7 passes.
  EXPECT_EQ(a.tsmooth_iter, 3);
  // The smoothing width given as 12 is cut to 9.
  EXPECT_EQ(a.tsmooth_width, 9);
  EXPECT_TRUE(a.flux_file.empty());
  const flux_bnd_rec& b = flux_bnd(2);
  EXPECT_EQ(b.id, 4);
  EXPECT_EQ(b.flux_type, 2);
  EXPECT_EQ(b.flux_file, file("series.h5"));
  EXPECT_EQ(b.flux_path, "Flows/Q");
  EXPECT_EQ(b.conv_coef, 1.0f);
  EXPECT_FALSE(b.angle_is_given);
  // Without a unit the code is 0, cubic metres per second for each cell.
  EXPECT_EQ(b.units, 0);
  EXPECT_EQ(flux_bnd(3).units, 3);
  EXPECT_EQ(flux_bnd(3).flux_file, file("flux.tsd"));
}

TEST_F(BoundaryBlock, FluxUnitWordsAreExact) {
  // Two choices make the code: metres or feet, and per cell or for the whole string. That gives 0
  // for metric per cell, 1 for metric per string, 2 for feet per string and 3 for feet per cell.
  // The "!" row puts a comment mark where the unit would stand, and the default 0 applies.
  const struct {
    const char* units;
    int code;
  } cases[] = {{"m^3/s/cell", 0},    {"!", 0},          {"m^3/sec/cell", 0},
               {"m^3/s", 1},         {"m^3/sec/boundary", 1}, {"CUBIC_METERS_PER_SECOND_PER_BOUNDARY", 1},
               {"ft^3/s", 2},        {"ft^3/sec", 2},   {"ft^3/s/cell", 3}};
  for (const auto& c : cases) {
    BND_DEFAULT();
    read_cards(block(std::string("FLUX_BEGIN\nFLUX_VALUE 5.0 ") + c.units + "\nFLUX_END"));
    ASSERT_EQ(n_flux_bnd, 1) << c.units;
    EXPECT_EQ(flux_bnd(1).units, c.code) << c.units;
  }
  // Near misses in spelling or in upper and lower case stop the run instead of falling back to the
  // default unit, which would change the flux silently. Here the word stands on a FLUX_UNITS card,
  // whereas the loop above puts it behind the value.
  for (const char* units : {"cfs", "FT^3/S", "m3/s"}) {
    EXPECT_EQ(run_expecting_stop([&] { read_cards(block(std::string("FLUX_BEGIN\nFLUX_UNITS ") + units +
                                                       "\nFLUX_VALUE 5.0\nFLUX_END")); }),
              1)
        << units;
    EXPECT_NE(diag.text().find("ERROR: Unrecognized Flux Units\n Optional units are:\n"
                               "  CUBIC_METERS_PER_SECOND_PER_CELL\n  CUBIC_METERS_PER_SECOND_PER_BOUNDARY\n"
                               "  CUBIC_FEET_PER_SECOND_PER_BOUNDARY\n"),
              std::string::npos);
  }
}

// Directions and gradients are kept as the cards give them, whatever the
// grid angle when the card is read: the boundary initialisation turns them.
TEST_F(BoundaryBlock, DirectionsAndGradientsAreKeptAsGiven) {
  // The values include angles outside 0 to 360, which must not be wrapped, and -999, which is also
  // the mark of an angle not yet set. A given -999 can be told from a missing one only by the
  // angle_is_given flag.
  for (const float value : {0.0f, 30.0f, -300.0f, 500.0f, -999.0f}) {
    SCOPED_TRACE(value);
    BND_DEFAULT();
    GRID_DATA::grid_angle = 100.0f;
    // Written with six decimals, these values read back as exactly the same floats, so the
    // comparisons below can be exact.
    const std::string text = std::to_string(value);
    read_cards(block("FLUX_BEGIN\nFLUX_VALUE 1.0\nINFLOW_DIRECTION " + text + "\nFLUX_END") +
               block("TIDAL_BEGIN\nINCIDENT_DIRECTION " + text + "\nCONSTITUENT M2 1.0 0.0\nTIDAL_END") +
               block("HARMONIC_BEGIN\nINCIDENT_ANGLE " + text + "\nHARMONIC 28.9841 0.5 30.0\nHARMONIC_END"));
    // Tidal and harmonic blocks make the same kind of record, so the second block is tide_bnd(1)
    // and the third tide_bnd(2).
    EXPECT_TRUE(flux_bnd(1).angle_is_given && tide_bnd(1).angle_is_given && tide_bnd(2).angle_is_given);
    EXPECT_EQ(flux_bnd(1).angle_given, value);
    EXPECT_EQ(tide_bnd(1).angle_given, value);
    EXPECT_EQ(tide_bnd(2).angle_given, value);
    // The working angle, as opposed to the given one, keeps its unset mark after reading; filling
    // it is left to the initialisation, which knows the grid angle.
    EXPECT_EQ(flux_bnd(1).angle, -999.0f);
  }
}

TEST_F(BoundaryBlock, WaterLevelBlockFillsItsRecord) {
  GRID_DATA::grid_angle = 90.0f;
  // Five blocks of three kinds: a constant and a curve, one dataset per cell, and two with levels
  // and velocities. Each kind numbers its own records from 1, so the fourth and fifth blocks are
  // mwsevel_bnd(1) and mwsevel_bnd(2).
  read_cards(block("WSE_BEGIN\n  WSE_CONSTANT 2.0 feet\n  WSE_OFFSET 10 cm\n  WSE_GRADIENTS 1.0e-4 0.0\n"
                   "  TIME_SMOOTH_ITER 7\n  TIME_SMOOTH_WIDTH 12\n  CORRECTION OFF\nWSE_END") +
             block("WSE_BEGIN\n  WSE_CURVE wse.xys\n  TIME_INTERP_ORDER 0\nWSE_END") +
             block("WSE_BEGIN\n  DATASET series.h5 Levels/WL\n  SMOOTHING_WIDTH 5\n  SMOOTH_ITERATIONS 4\n"
                   "  TIME_SMOOTH_ITER 12\nWSE_END") +
             block("WSE_BEGIN\n  WSE_DATASET series.h5 Levels/WL\n  SPACAIAL_SMOOTHING_WIDTH -3\nWSE_END\n"
                   "VEL_BEGIN\n  CURVES series.h5 Levels/V\n  ORDER_INTERP -2\n  SMOOTH_WIDTH 4\n"
                   "  SMOOTHING_ITER 2\n  TIME_SMOOTH_ITER 7\nVEL_END") +
             block("WSE_BEGIN\n  WSE_DATASET series.h5 Levels/WL\nWSE_END\nVEL_BEGIN\n  VEL_DATA wse.xys\nVEL_END",
                   "NODESTRING mesh.2dm 2"));
  ASSERT_EQ(n_wse_bnd, 2);
  const wse_bnd_rec& c = wse_bnd(1);
  // Units behind a value are converted on reading: 2 ft times 0.3048 is 0.6096 m, and the offset
  // of 10 cm becomes 0.1 m.
  EXPECT_NEAR(c.wse_const, 0.6096f, 1e-6);
  EXPECT_NEAR(c.offset, 0.1f, 1e-7);
  // East-north gradient (1e-4, 0) kept as given.
  EXPECT_EQ(c.dwse_east, 1.0e-4f);
  EXPECT_EQ(c.dwse_north, 0.0f);
  // The constant keeps order 0. The curve of the second block asks for order 0 as well, but its
  // record gets 1.
  EXPECT_EQ(c.interp_order, 0);
  // Seven passes stay as they are, since this kind allows more than the flux record does; the
  // width is cut from 12 to 9 as there.
  EXPECT_EQ(c.tsmooth_iter, 7);
  EXPECT_EQ(c.tsmooth_width, 9);
  // CORRECTION OFF clears the wind correction; the second record, without that card, shows that it
  // is on by default.
  EXPECT_FALSE(c.wind_corr);
  EXPECT_TRUE(c.wse_file.empty());
  EXPECT_EQ(wse_bnd(2).wse_file, file("wse.xys"));
  EXPECT_EQ(wse_bnd(2).interp_order, 1);
  EXPECT_TRUE(wse_bnd(2).wind_corr);

  ASSERT_EQ(n_mwse_bnd, 1);
  const mwse_bnd_rec& m = mwse_bnd(1);
  EXPECT_EQ(m.wse_file, file("series.h5"));
  EXPECT_EQ(m.wse_path, "Levels/WL");
  // Odd widths of the smoothing along the string go up to the next even number: 5 becomes 6, the
  // -3 of the fourth block becomes -2, and an even 4 stays 4.
  EXPECT_EQ(m.ssmooth_width, 6);
  EXPECT_EQ(m.ssmooth_iter, 4);
  // Twelve passes in time are cut to 10, the limit for a dataset per cell.
  EXPECT_EQ(m.tsmooth_iter, 10);
  // No order card was given; 2 is the default of this kind.
  EXPECT_EQ(m.interp_order, 2);

  ASSERT_EQ(n_mwsevel_bnd, 2);
  const mwsevel_bnd_rec& v = mwsevel_bnd(1);
  EXPECT_EQ(v.ssmooth_width, -2);
  EXPECT_EQ(v.vel_file, file("series.h5"));
  EXPECT_EQ(v.vel_path, "Levels/V");
  // The velocity has its own order and smoothing, set by the VEL sub-block. An order of -2 is
  // raised to 1.
  EXPECT_EQ(v.vel_interp_order, 1);
  EXPECT_EQ(v.vel_ssmooth_width, 4);
  EXPECT_EQ(v.vel_ssmooth_iter, 2);
  EXPECT_EQ(v.vel_tsmooth_iter, 7);
  // A NODESTRING card gives string type 2, where a CELLSTRING card gives 1.
  EXPECT_EQ(mwsevel_bnd(2).string_type, 2);
  EXPECT_EQ(mwsevel_bnd(2).id, 2);
  // A lone name is the file here, whereas the lone V in MultiLevelSeriesDefaultToTheIdFile is a
  // path within the model-parameters file.
  EXPECT_EQ(mwsevel_bnd(2).vel_file, file("wse.xys"));
}

// Per-cell series files left blank are the boundary ID file under the ID
// text; a dataset without a file is a path in the model-parameters file.
TEST_F(BoundaryBlock, MultiLevelSeriesDefaultToTheIdFile) {
  // With a VEL sub-block and no WSE one the record is still of the level-and-velocity kind, so its
  // level source has to come from the defaults.
  read_cards(block("VEL_BEGIN\nVEL_DATASET V\nVEL_END", "CELLSTRING cells.h5 Strings/Ocean#2"));
  ASSERT_EQ(n_mwsevel_bnd, 1);
  EXPECT_EQ(mwsevel_bnd(1).wse_file, file("cells.h5"));
  EXPECT_EQ(mwsevel_bnd(1).wse_path, "Strings/Ocean#2");
  EXPECT_EQ(mwsevel_bnd(1).vel_file, RUN_DATA::params_file);
  EXPECT_EQ(mwsevel_bnd(1).vel_path, "V");
  EXPECT_EQ(mwsevel_bnd(1).id, 2);
}

// The lines give names, speeds and values; a constituent named twice is
// listed once, at its first place, with the values of its last line.
TEST_F(BoundaryBlock, ConstituentLinesAndANameGivenTwice) {
  // Four lines leave two constituents. The lower-case m2 is not a known name and is dropped with a
  // warning; the second M2 overwrites the first in place, so M2 stays ahead of S2 with 60 cm and 2
  // rad.
  read_cards(block("WSE_BEGIN\n  WSE_OFFSET 0.25\nWSE_END\n"
                   "TIDAL_CONSTITUENTS_BEGIN\n  AMPLITUDE_UNITS cm\n  PHASE_UNITS rad\n"
                   "  CONSTITUENT M2 50.0 1.0\n  CONSTITUENT m2 1.0 1.0\n  CONSTITUENT S2 20.0 0.5\n"
                   "  CONSTITUENT M2 60.0 2.0\nTIDAL_CONSTITUENTS_END"));
  ASSERT_EQ(n_tide_bnd, 1);
  const tide_bnd_rec& r = tide_bnd(1);
  EXPECT_TRUE(r.nodal);
  ASSERT_EQ(r.nconst, 2);
  const char* names[] = {"M2", "S2"};
  const float amp[] = {0.6f, 0.2f}, phase[] = {2.0f, 0.5f};
  const float speed[] = {28.9841042f, 30.0f};
  for (int k = 1; k <= 2; ++k) {
    EXPECT_EQ(r.cname(k), names[k - 1]);
    EXPECT_NEAR(r.amplitude(k), amp[k - 1], 1e-6);
    EXPECT_NEAR(r.phase(k), phase[k - 1], 1e-6);
    // The speed does not come from the line but from the tidal table, in degrees per hour, and is
    // stored in radians per hour.
    EXPECT_NEAR(r.speed(k), speed[k - 1] * deg2rad, 1e-6);
  }
  // The offset is read in the WSE sub-block and still reaches the tide record that the later
  // sub-block makes.
  EXPECT_EQ(r.offset, 0.25f);
  EXPECT_NE(console.text().find("WARNING: Tidal constituent not found: m2"), std::string::npos);
  EXPECT_NE(console.text().find("WARNING: Tidal constituent named twice: M2\n  on line 12"
                                " of the card file\n  The values of this line replace those of the earlier line\n"),
            std::string::npos)
      << console.text();
}

// The nodal corrections are those of the run's start year once the cards are
// read, wherever the start-date card stands: the year's row; for a year
// without a row, the routine's values for 00:00 on 1 January of that year and
// a warning naming it; without a start date none, with a warning. Old-form
// records take them too; a record that asks for none keeps none.
TEST_F(BoundaryBlock, NodalCorrectionsOfTheStartYear) {
  // Year 0 stands for a run without a start date. 2055 and 1849 lie after and before the rows of
  // the table, so both ends of its range are tried.
  const struct {
    int year;
    const char* warning;  // "" none
  } cases[] = {
      {2000, ""},
      {0, "WARNING: No starting date given for the tidal boundaries\n"
          "  The tidal constituents are forced without nodal corrections\n"},
      {2055, "WARNING: The tidal table has no row for the starting year 2055\n"
             "  Nodal factors and equilibrium arguments are computed for 00:00 on 1 January 2055\n"},
      {1849, "WARNING: The tidal table has no row for the starting year 1849\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.year);
    BND_DEFAULT();
    // The console text grows from case to case; remembering its length here lets the warning
    // checks at the end look at this case alone.
    const size_t from = console.text().size();
    // No start year is known while the cards are read, so the corrections checked below can only
    // come from the later call of BND_NODAL_CORRECTIONS.
    FLOW_DATA::start_date[0] = 0;
    // This makes three tide records: a block with M2 and K1, an old-form string with O1, and an
    // old-form string with M2. The closing TIDAL_CORRECTIONS OFF takes the corrections from the
    // third and leaves those of the second.
    read_cards(block("TIDAL_BEGIN\n  AMPLITUDE_UNITS cm\n  CONSTITUENT M2 50.0 90.0\n  CONSTITUENT K1 10.0 0.0\n"
                     "TIDAL_END") +
               "TIDAL_CELLSTRING strings.bid 2\nTIDAL_CONSTITUENTS_BEGIN\nTIDAL_CONSTITUENT_O1 0.1 20.0\n"
               "TIDAL_CONSTITUENTS_END\nTIDAL_CELLSTRING strings.bid 3\nTIDAL_CONSTITUENTS_BEGIN\n"
               "TIDAL_CONSTITUENT_M2 0.1 20.0\nTIDAL_CONSTITUENTS_END\nTIDAL_CORRECTIONS OFF\n");
    ASSERT_EQ(n_tide_bnd, 3);
    EXPECT_NEAR(tide_bnd(1).amplitude(1), 0.5f, 1e-7);
    EXPECT_NEAR(tide_bnd(1).phase(1), 1.5707964f, 1e-6);
    // The start-date card read after the blocks.
    FLOW_DATA::start_date[0] = c.year;
    BND_NODAL_CORRECTIONS();
    std::array<std::string, ntide_const> names;
    std::array<float, ntide_const> speeds{}, f{}, v{};
    std::array<int, ntide_const> species{};
    TIDAL_CONSTITUENT_TABLE(c.year, names, speeds, species, f, v);
    // For a year outside the table the expected factors are computed for the start of that year.
    // The table call must come first, because it fills the speeds that TIDE_FACTORS is given. Year
    // 0 is left out: it means no date, not an early year.
    if ((c.year < tide_first_year && c.year != 0) || c.year >= tide_first_year + ntide_years)
      TIDE_FACTORS(c.year, 1, 1, 0.0f, 0.0f, tide_factor_names(), speeds, f, v);
    // Places of the constituents in the tidal table, counted from 0, while the records count
    // theirs from 1. In record 1, K1 is therefore number 2 although its table index is 3.
    const int m2 = 0, k1 = 3, o1 = 5;
    EXPECT_EQ(tide_bnd(1).nodal_f(1), f[m2]);
    EXPECT_FLOAT_EQ(tide_bnd(1).eq_arg(1), v[m2] * deg2rad);
    EXPECT_EQ(tide_bnd(1).nodal_f(2), f[k1]);
    EXPECT_FLOAT_EQ(tide_bnd(1).eq_arg(2), v[k1] * deg2rad);
    EXPECT_EQ(tide_bnd(2).nodal_f(1), f[o1]);
    EXPECT_FLOAT_EQ(tide_bnd(2).eq_arg(1), v[o1] * deg2rad);
    EXPECT_FALSE(tide_bnd(3).nodal);
    // A factor of 1 and an argument of 0 leave amplitude and phase unchanged, which is how a
    // record without corrections is stored.
    EXPECT_EQ(tide_bnd(3).nodal_f(1), 1.0f);
    EXPECT_EQ(tide_bnd(3).eq_arg(1), 0.0f);
    if (c.year != 0) {
      // Guards the comparisons above: were the expected factor 1, a record that had received no
      // correction would match it too.
      EXPECT_NE(f[m2], 1.0f);
    }
    const std::string text = console.text().substr(from);
    if (*c.warning == '\0') {
      EXPECT_EQ(text.find("WARNING"), std::string::npos) << text;
    } else {
      const size_t at = text.find(c.warning);
      EXPECT_NE(at, std::string::npos) << text;
      // Starting one character past the expected warning skips its own word, so a further hit
      // would be a second message. Two of the three records ask for corrections, yet the run is
      // warned once.
      EXPECT_EQ(text.find("WARNING", at + 1), std::string::npos) << "one warning for the run";
    }
  }
}

TEST_F(BoundaryBlock, HarmonicComponentsKeepTheirSpeeds) {
  // SPEED_UNITS and AMPLITUDE_UNITS stand after the first component on purpose, to show that they
  // reach back to it. In a harmonic sub-block a CONSTITUENT line starts with a speed where a tidal
  // one has a name.
  read_cards(block("HARMONIC_CONSTITUENTS_BEGIN\n  ! comment\n  HARMONIC 28.9841 0.5 30.0\n"
                   "  SPEED_UNITS rad\n  AMPLITUDE_UNITS ft\n  CONSTITUENT 0.5 1.0 0.0\n"
                   "HARMONIC_CONSTITUENTS_END"));
  ASSERT_EQ(n_tide_bnd, 1);
  const tide_bnd_rec& r = tide_bnd(1);
  EXPECT_FALSE(r.nodal);
  ASSERT_EQ(r.nconst, 2);
  // The units named anywhere in the sub-block apply to all its components.
  EXPECT_NEAR(r.speed(1), 28.9841f, 1e-5);
  // Half a foot is 0.1524 m. The phase has no unit card, so its 30 degrees become 0.5235988 rad.
  EXPECT_NEAR(r.amplitude(1), 0.5f * 0.3048f, 1e-6);
  EXPECT_NEAR(r.phase(1), 0.5235988f, 1e-6);
  EXPECT_NEAR(r.speed(2), 0.5f, 1e-7);
}

TEST_F(BoundaryBlock, HarmonicDefaultUnits) {
  read_cards(block("HARMONIC_BEGIN\n  HARMONIC 28.9841 0.5 30.0\nHARMONIC_END"));
  ASSERT_EQ(n_tide_bnd, 1);
  // With no unit cards the speed is taken in degrees per hour: 28.9841 times pi/180 is 0.50587 rad
  // per hour. The amplitude is taken in metres and the phase in degrees.
  EXPECT_NEAR(tide_bnd(1).speed(1), 0.50587f, 1e-5);
  EXPECT_NEAR(tide_bnd(1).amplitude(1), 0.5f, 1e-7);
  EXPECT_NEAR(tide_bnd(1).phase(1), 0.5236f, 1e-4);
}

// Components given by speed have no nodal factors: a block that asks for
// tidal constituents after them keeps them harmonic, with a warning.
TEST_F(BoundaryBlock, HarmonicComponentsNeverTakeNodalCorrections) {
  // The harmonic sub-block has to come first, so that the components already exist when the WSE
  // sub-block asks for tidal ones. Both sub-blocks end up in one record.
  read_cards(block("HARMONIC_BEGIN\nHARMONIC 28.9841 0.5 30.0\nHARMONIC_END\n"
                   "WSE_BEGIN\nWSE_CONSTITUENTS TIDAL\nWSE_END"));
  ASSERT_EQ(n_tide_bnd, 1);
  EXPECT_FALSE(tide_bnd(1).nodal);
  EXPECT_NE(console.text().find("WARNING: Tidal constituents requested for harmonic components"),
            std::string::npos);
}

TEST_F(BoundaryBlock, NestedBoundariesShareTheirParentRun) {
  // The parent's start is worked out relative to this run's start, so that has to be set before
  // the cards are read.
  FLOW_DATA::startjdate = time_cal2jul(2010, 1, 1, 0, 0, 0);
  const std::string parent = file("parent.qelcards");
  // The first block names the parent by its control file, the second by its grid file. The control
  // file leads to the same parent_grid.h5, and boundaries with the same parent grid share one
  // parent record.
  read_cards(block("WSE_BEGIN\n  WSE_NEST\n  WSE_OUTPUT ON\nWSE_END\n"
                   "VEL_BEGIN\n  VEL_NEST\n  VEL_OUTPUT ON\n  ORDER 2\nVEL_END\n"
                   "PARENT_BEGIN\n  CONTROL_FILE " + parent + "\n  SOL_FILE " + file("sol.h5") +
                       "\n  VEL_FILE " + file("vel.h5") + "\n  RELATIVE_START_TIME 48\n  ORDER 3\nPARENT_END",
                   "CELLSTRING strings.bid 12") +
             block("WSE_BEGIN\n  WSE_NEST\n  WSE_OUTPUT_FILE out/nest.tsd\nWSE_END\n"
                   "PARENT_BEGIN\n  GRID_FILE " + file("parent_grid.h5") +
                       "\n  STARTING_DATE_TIME 2010-01-02 06:00:00\nPARENT_END"));
  ASSERT_EQ(n_parent_sim, 1);
  ASSERT_EQ(n_nest_wse_bnd, 1);
  ASSERT_EQ(n_nest_wsevel_bnd, 1);
  const parent_sim_rec& p = parent_sim(1);
  EXPECT_EQ(p.grid_file, file("parent_grid.h5"));
  EXPECT_EQ(p.ctl_file, parent);
  EXPECT_EQ(p.wse_interp_order, 3);  // the larger of 3 and 2
  EXPECT_EQ(p.vel_interp_order, 2);
  EXPECT_TRUE(p.has_vel);            // the second, water-level-only boundary does not reset it
  // The second block names no solution files: the first block's stay.
  EXPECT_EQ(p.wse_file, file("sol.h5"));
  EXPECT_EQ(p.vel_file, file("vel.h5"));
  // The second block's start card replaces the first one's.
  EXPECT_DOUBLE_EQ(p.start_day, FLOW_DATA::startjdate + 1.25);
  // From 00:00 on 1 January to 06:00 on 2 January is 30 hours, or 1.25 days; the 48 hours of the
  // first block are gone.
  EXPECT_FLOAT_EQ(p.start_hrs, 30.0f);

  const nest_wsevel_bnd_rec& a = nest_wsevel_bnd(1);
  EXPECT_EQ(a.parent, 1);
  // The level order is the 3 of the PARENT sub-block; the velocity order is the 2 given within
  // VEL.
  EXPECT_EQ(a.interp_order, 3);
  EXPECT_EQ(a.vel_interp_order, 2);
  // Output switched on without a file name gets a default name built from the string's number,
  // here 12.
  EXPECT_EQ(a.wse_out_file, file("Nest_bnd_wse12.tsd"));
  EXPECT_EQ(a.vel_out_file, file("Nest_bnd_vel12.tsd"));
  const nest_wse_bnd_rec& b = nest_wse_bnd(1);
  EXPECT_EQ(b.parent, 1);
  EXPECT_EQ(b.interp_order, 2);  // the block's working order, not the record default 1
  // Naming an output file is enough to switch the output on; this block has no WSE_OUTPUT card.
  EXPECT_TRUE(b.wse_out);
  EXPECT_EQ(b.wse_out_file, file("out/nest.tsd"));
}

TEST_F(BoundaryBlock, ParentStartCards) {
  FLOW_DATA::startjdate = time_cal2jul(2010, 1, 1, 0, 0, 0);
  // Other spellings of the nesting cards are read here: SIMULATION for the nested level and
  // CTL_FILE for the control file. The date alone would put the parent's start 12 hours before
  // this run's; the 2 days on the next card replace that with 48 hours after it.
  read_cards(block("WSE_BEGIN\nSIMULATION\nWSE_END\nPARENT_BEGIN\nCTL_FILE " + file("parent.qelcards") +
                   "\nPARENT_STARTING_DATE_TIME 2009-12-31 12:00:00\nREFERENCE_TIME 2 days\nPARENT_END"));
  ASSERT_EQ(n_parent_sim, 1);
  // The card read last decides both values.
  EXPECT_FLOAT_EQ(parent_sim(1).start_hrs, 48.0f);
  EXPECT_DOUBLE_EQ(parent_sim(1).start_day, FLOW_DATA::startjdate + 2.0);
}

TEST_F(BoundaryBlock, DifferentParentGridsMakeTwoParents) {
  read_cards(block("WSE_BEGIN\nWSE_NEST\nWSE_END\nPARENT_BEGIN\nCONTROL_FILE " + file("parent.qelcards") +
                   "\nPARENT_END") +
             block("WSE_BEGIN\nWSE_NEST\nWSE_END\nPARENT_BEGIN\nCONTROL_FILE " + file("adc.15") +
                   "\nPARENT_END"));
  ASSERT_EQ(n_parent_sim, 2);
  EXPECT_EQ(parent_sim(1).grid_file, file("parent_grid.h5"));
  // For a ".15" control file the grid is the ".grd" file of the same name.
  EXPECT_EQ(parent_sim(2).grid_file, file("adc.grd"));
  EXPECT_FALSE(parent_sim(1).has_vel);
  // The parent field is the number of the parent record, counted from 1.
  EXPECT_EQ(nest_wse_bnd(2).parent, 2);
}

TEST_F(BoundaryBlock, TidalDatabaseBlockFillsItsRecord) {
  // The first block lists its constituents and closes with an empty projection block, whose end
  // card must not be taken for that of the database sub-block. The second block has no list, and
  // its VEL sub-block holds just an output card, which is enough to make a boundary with
  // velocities.
  read_cards(block("WSE_BEGIN\n  WSE_CONSTITUENTS TIDAL_DATABASE\n  WSE_OFFSET 0.5\n  WSE_OUTPUT ON\nWSE_END\n"
                   "TIDAL_DATABASE_BEGIN\n  CONSTITUENTS 3 M2 S2 LAMBDA2\n  TIDAL_DATABASE_NAME LEPROVOST\n"
                   "  TIDAL_DATABASE_PATH C:\\data\n  SMOOTHING_WIDTH 5\n  SMOOTH_ITERATIONS 2\n"
                   "  HORIZONTAL_PROJECTION_BEGIN\n  HORIZONTAL_PROJECTION_END\nTIDAL_DATABASE_END") +
             block("WSE_BEGIN\nWSE_CONSTITUENTS TIDAL_DATABASE\nWSE_END\nVEL_BEGIN\nVEL_OUTPUT ON\nVEL_END\n"
                   "DATABASE_BEGIN\n  DATABASE_NAME ZEMBRA_LONG_NAME\n  PATH /data/tides\nDATABASE_END"));
  ASSERT_EQ(n_tdb_wse_bnd, 1);
  const tdb_wse_bnd_rec& a = tdb_wse_bnd(1);
  EXPECT_EQ(a.db_name, "LEPROVOST");
  EXPECT_EQ(a.db_path, "C:\\data\\");
  ASSERT_EQ(a.nconst, 3);
  EXPECT_EQ(a.cname(1), "M2");
  // Constituent names are cut to six characters, so LAMBDA2 is stored as LAMBDA; database names
  // are cut to ten, which makes ZEMBRA_LONG_NAME into ZEMBRA_LON.
  EXPECT_EQ(a.cname(3), "LAMBDA");
  EXPECT_EQ(a.ssmooth_width, 6);
  EXPECT_EQ(a.ssmooth_iter, 2);
  EXPECT_EQ(a.offset, 0.5f);
  EXPECT_TRUE(a.wse_out);
  EXPECT_TRUE(a.wind_corr);
  EXPECT_EQ(a.proj.hdatum, 2);  // the default projection: local
  EXPECT_EQ(console.text().find("WARNING"), std::string::npos);
  ASSERT_EQ(n_tdb_wsevel_bnd, 1);
  const tdb_wsevel_bnd_rec& b = tdb_wsevel_bnd(1);
  EXPECT_EQ(b.db_name, "ZEMBRA_LON");
  EXPECT_EQ(b.db_path, "/data/tides/");
  // No CONSTITUENTS card leaves the list empty, and the smoothing fields keep -999, the mark of a
  // value not given.
  EXPECT_EQ(b.nconst, 0);
  EXPECT_EQ(b.ssmooth_iter, -999);
  EXPECT_EQ(b.ssmooth_width, -999);
  EXPECT_TRUE(b.vel_out);
}

// A database constituent listed twice is taken once, at its first place.
TEST_F(BoundaryBlock, DatabaseConstituentListedTwiceIsTakenOnce) {
  // The 4 counts the names on the line, repeats included; the record's own count falls to 2 once
  // the repeats are dropped.
  read_cards(block("WSE_BEGIN\nWSE_CONSTITUENTS TIDAL_DATABASE\nWSE_END\n"
                   "TIDAL_DATABASE_BEGIN\n  NAME LEPROVOST\n  CONSTITUENTS 4 M2 K1 M2 K1\nTIDAL_DATABASE_END"));
  ASSERT_EQ(n_tdb_wse_bnd, 1);
  ASSERT_EQ(tdb_wse_bnd(1).nconst, 2);
  EXPECT_EQ(tdb_wse_bnd(1).cname(1), "M2");
  EXPECT_EQ(tdb_wse_bnd(1).cname(2), "K1");
  const std::string text = console.text();
  EXPECT_NE(text.find("WARNING: Tidal constituent named twice: M2\n  on line "), std::string::npos) << text;
  EXPECT_NE(text.find("WARNING: Tidal constituent named twice: K1\n"), std::string::npos) << text;
}

TEST_F(BoundaryBlock, DatabasePathsEndInASeparator) {
  // The separator added follows the path: a backslash for a path with backslashes alone, a forward
  // slash for one that holds a forward slash or no separator at all. A path that already ends in
  // one is left as it is, so none is doubled.
  const struct {
    const char* given;
    const char* stored;
  } cases[] = {{"C:\\data", "C:\\data\\"}, {"C:\\data\\", "C:\\data\\"}, {"/data", "/data/"},
               {"/data/", "/data/"},       {"C:\\tides/fes", "C:\\tides/fes/"}, {"tides", "tides/"}};
  for (const auto& c : cases) {
    BND_DEFAULT();
    // The database sub-block by itself is enough for a water-level record; no WSE sub-block is
    // needed.
    read_cards(block(std::string("TIDAL_DATABASE_BEGIN\nPATH ") + c.given + "\nTIDAL_DATABASE_END"));
    ASSERT_EQ(n_tdb_wse_bnd, 1);
    EXPECT_EQ(tdb_wse_bnd(1).db_path, c.stored) << c.given;
  }
}

// Salinity lines of a boundary and unknown words are lines of the block, and
// a block and sub-block are read to their end card however long they are.
TEST_F(BoundaryBlock, LongBlocksAreReadToTheirEnd) {
  std::string tidal = "TIDAL_BEGIN\n";
  const char* names[] = {"M2", "S2", "N2", "K1", "O1", "M4", "K2", "P1", "Q1", "MF", "MM", "SA"};
  // Each constituent follows a comment line, so the sub-block holds 24 lines between its begin and
  // end cards for 12 constituents.
  for (const char* n : names) tidal += "  ! " + std::string(n) + "\n  CONSTITUENT " + n + " 0.1 10.0\n";
  tidal += "TIDAL_END\n";
  std::string filler;
  // Seventy lines that set nothing checked here push the tidal sub-block far down the boundary
  // block; a reader that gave up after a fixed number of lines would miss it.
  for (int i = 0; i < 70; ++i) filler += "SALINITY_VALUE 30.0\n";
  read_cards(block("SALINITY_BLOCK\n" + filler + tidal) + "BOUNDARY_VELOCITY_DAMPING 5\n");
  ASSERT_EQ(n_tide_bnd, 1);
  EXPECT_EQ(tide_bnd(1).nconst, 12);
  EXPECT_EQ(tide_bnd(1).cname(12), "SA");
  // The card behind the block is read as well, which shows that the reader stopped exactly at the
  // end card and did not run past it.
  EXPECT_EQ(bnd_damping, 5.0f);
}

TEST_F(BoundaryBlock, FatalCombinationsAndValues) {
  // Each row is a card text and the start of the message it must stop with. The rows cover a
  // missing string, sub-blocks that exclude each other, values that are absent or not numbers, and
  // a constituent count that is negative or larger than the names listed. The messages are matched
  // letter for letter, so a change of wording in the model has to be made here too.
  const struct {
    std::string cards;
    std::string lines;
  } cases[] = {
      {"BOUNDARY_BEGIN\nWSE_BEGIN\nWSE_CONSTANT 1.0\nWSE_END\nBOUNDARY_END\n", "ERROR: Missing Boundary ID file\n"},
      {block("FLUX_BEGIN\nFLUX_VALUE 1.0\nFLUX_END\nWSE_BEGIN\nWSE_CONSTANT 1.0\nWSE_END"),
       "ERROR: Invalid boundary specification\n  Cannot specify both flux and wse/vel conditions\n"
       "  at the same boundary\n"},
      {block("FLUX_BEGIN\nFLUX_VALUE 1.0\nFLUX_END\nVEL_BEGIN\nVEL_NEST\nVEL_END"),
       "ERROR: Invalid boundary specification\n"},
      {block("PARENT_BEGIN\nCONTROL_FILE parent.qelcards\nPARENT_END"),
       "ERROR: Found conflicing boundary specifications\n"
       "  Parent block specification conflicts with the boundary type\n"},
      {block("WSE_BEGIN\nWSE_CONSTANT 1.0\nWSE_END\nPARENT_BEGIN\nPARENT_END"),
       "ERROR: Found conflicing boundary specifications\n"},
      {block("FLUX_BEGIN\nCONVEYANCE 0.7\nFLUX_END"), "ERROR: Input flux data must be specified for flux block\n"},
      {block("WSE_BEGIN\nWSE_NEST\nWSE_GRADIENTS 0.1 0.2\nWSE_END"),
       "ERROR: Cannot specify wse gradients for\n   nested boundary conditions\n"},
      {block("WSE_BEGIN\nWSE_CONSTITUENTS TIDES\nWSE_END"),
       "ERROR: Invalid value for card WSE_CONSTITUENTS\n  Valid options are:\n    TIDAL_CONSTITUENTS\n"
       "    HARMONIC_CONSTITUENTS\n    TIDAL_DATABASE\n"},
      {block("VEL_BEGIN\nVEL_CONSTITUENTS TIDAL\nVEL_END"),
       "ERROR: Invalid value for card VEL_CONSTITUENTS\n  Only valid options is:\n    TIDAL_DATABASE\n"},
      {block("FLUX_BEGIN\nCONVEYANCE\nFLUX_VALUE 1.0\nFLUX_END"), "ERROR: Could not read value of card:\nCONVEYANCE\n"},
      {block("WSE_BEGIN\nWSE_GRADIENTS 0.1\nWSE_END"), "ERROR: Could not read value of card:\nWSE_GRADIENTS\n"},
      {block("TIDAL_BEGIN\nCONSTITUENT M2 0.5 x\nTIDAL_END"), "ERROR: Could not read value of card:\nCONSTITUENT\n"},
      {block("TIDAL_DATABASE_BEGIN\nCONSTITUENTS 3 M2 S2\nTIDAL_DATABASE_END"),
       "ERROR: Could not read value of card:\nCONSTITUENTS\n"},
      {block("TIDAL_DATABASE_BEGIN\nCONSTITUENTS -1\nTIDAL_DATABASE_END"),
       "ERROR: Could not read value of card:\nCONSTITUENTS\n"},
      {block("WSE_BEGIN\nWSE_NEST\nWSE_END\nPARENT_BEGIN\nPARENT_END"),
       "ERROR: Must specify at the parent grid or control file\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cards);
    const std::string text = fatal_text(c.cards);
    // The newline put in front requires the message to begin a line of its own. The same text must
    // also have reached the console.
    EXPECT_NE(text.find("\n" + c.lines), std::string::npos) << text;
    EXPECT_NE(console.text().find("\n" + c.lines), std::string::npos);
  }
}

TEST_F(BoundaryBlock, MissingEndCardsAreFatal) {
  const struct {
    std::string cards;
    std::string lines;
  } cases[] = {
      {"! a comment\nBOUNDARY_BEGIN\nCELLSTRING strings.bid 3\nWSE_BEGIN\nWSE_CONSTANT 1.0\nWSE_END\n",
       "ERROR: Missing end card BOUNDARY_END\n  for BOUNDARY_BEGIN on line 2 of the card file\n"
       "  The card file ends first\n"},
      {"BOUNDARY_BEGIN\nCELLSTRING strings.bid 3\nFLUX_BOUNDARY_BEGIN\nFLUX_VALUE 1.0\nBOUNDARY_END\n",
       "ERROR: Missing end card FLUX_BOUNDARY_END\n  for FLUX_BOUNDARY_BEGIN on line 3 of the card file\n"
       "  BOUNDARY_END found on line 5\n"},
      {"BOUNDARY_BEGIN\nCELLSTRING strings.bid 3\nTIDAL_CONSTITUENTS_BEGIN\nCONSTITUENT M2 1.0 0.0\n",
       "ERROR: Missing end card TIDAL_CONSTITUENTS_END\n  for TIDAL_CONSTITUENTS_BEGIN on line 3 of the card file\n"
       "  The card file ends first\n"},
      {"TIDAL_CONSTITUENTS_BEGIN\nTIDAL_CONSTITUENT_M2 1.0 0.0\nHARMONIC_END\n",
       "ERROR: Missing end card TIDAL_CONSTITUENTS_END\n  for TIDAL_CONSTITUENTS_BEGIN on line 1 of the card file\n"},
      {"HARMONICS_BEGIN\nCOMPONENT 1.0 2.0 3.0\n", "ERROR: Missing end card HARMONICS_END\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cards);
    const std::string text = fatal_text(c.cards);
    EXPECT_NE(text.find("\n" + c.lines), std::string::npos) << text;
  }
}
