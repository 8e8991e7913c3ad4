// The boundary cards: damping, the one-line cell-string cards, the old
// two-card form of tidal and harmonic boundaries with its pairing, the growth
// of the record arrays, and the completion of parent file names.
#include <gtest/gtest.h>

#include <string>

#include "BND_DATA.h"
#include "FLOW_DATA.h"
#include "bnd_card_fixture.h"
#include "boundary/bnd_add.h"
#include "boundary/bnd_block.h"
#include "boundary/bnd_init.h"

using namespace BND_DATA;
using qel::test::BoundaryCardTest;
using qel::test::run_expecting_stop;

namespace {

// Pi/180 in single precision. Cards give angles in degrees and the records hold radians, so the
// expected values below are converted in float too.
constexpr float deg2rad = 0.017453292f;

}  // namespace

using BoundaryCards = BoundaryCardTest;

// The damping value is held to the range 0 to 100: -5 becomes 0, 250 becomes 100, and 12.5 passes
// unchanged. Both spellings of the card write the same bnd_damping.
TEST_F(BoundaryCards, DampingIsClampedAndLowerCaseIsNoBoundaryCard) {
  const struct {
    const char* card;
    float damping;
  } cases[] = {{"BOUNDARY_VELOCITY_DAMPING -5", 0.0f}, {"VELOCITY_DAMPING 250", 100.0f},
               {"BOUNDARY_VELOCITY_DAMPING 12.5", 12.5f}};
  for (const auto& c : cases) {
    read_cards(c.card);
    EXPECT_EQ(bnd_damping, c.damping) << c.card;
  }
  // Starts true so that the check proves BND_CARD itself clears the flag for a word it does not
  // take.
  bool found = true;
  BND_CARD("boundary_begin", found);
  EXPECT_FALSE(found);
  // The card has no value on its own line, and the BOUNDARY_BEGIN after it must not be read as
  // one. Position 1 allows a single character ahead of the message.
  EXPECT_EQ(fatal_text("BOUNDARY_VELOCITY_DAMPING\nBOUNDARY_BEGIN\n").find(
                "ERROR: Could not read value of card:\nBOUNDARY_VELOCITY_DAMPING\n"),
            1u);
}

// Each kind of boundary has its own array and counter, so the two HDRIVER cards become wse_bnd 1
// and 2 although a QDRIVER card stands between them. MULTI_HVDRIVER and MULTI_VDRIVER share one
// array. The stray END cards on the last line must be accepted silently.
TEST_F(BoundaryCards, OneLineCellStringCardsMakeRecordsInCardOrder) {
  read_cards("HDRIVER_CELLSTRING strings.bid 2\n"
             "QDRIVER_CELLSTRING cells.h5 Strings/River#7\n"
             "HDRIVER_CELLSTRING series.h5 Levels(5)\n"
             "MULTI_HDRIVER_CELLSTRING strings.bid 4\n"
             "MULTI_HVDRIVER_CELLSTRING series.h5 Ocean\n"
             "MULTI_VDRIVER_CELLSTRING strings.bid 6\n"
             "CROSS-SHORE_CELLSTRING strings.bid 1\n"
             "CROSS_SHORE_CELLSTRING strings.bid 8\n"
             "TIDAL_CONSTITUENTS_END\nHARMONIC_END\nHARMONICS_END\nHARMONIC_COMPONENTS_END\n");
  EXPECT_EQ(console.text().find(" not found"), std::string::npos) << console.text();
  ASSERT_EQ(n_wse_bnd, 2);
  // The id is taken from the number in the reference: "2" gives 2, "Levels(5)" gives 5 and
  // "Strings/River#7" gives 7, while the path itself is kept as written.
  EXPECT_EQ(wse_bnd(1).id, 2);
  EXPECT_EQ(wse_bnd(1).wse_file, file("strings.bid"));
  EXPECT_EQ(wse_bnd(1).wse_path, "2");
  EXPECT_EQ(wse_bnd(1).interp_order, 2);
  EXPECT_EQ(wse_bnd(2).id, 5);
  EXPECT_EQ(wse_bnd(2).wse_path, "Levels(5)");
  ASSERT_EQ(n_flux_bnd, 1);
  const flux_bnd_rec& q = flux_bnd(1);
  EXPECT_EQ(q.id, 7);
  EXPECT_EQ(q.string_type, 1);
  // The card names only a file and a path, so flux_type 2 is the value a new flux record starts
  // with, the same one checked after BND_ADD_FLUX.
  EXPECT_EQ(q.flux_type, 2);
  EXPECT_EQ(q.interp_order, 1);
  EXPECT_EQ(q.flux_file, file("cells.h5"));
  EXPECT_EQ(q.flux_path, "Strings/River#7");
  ASSERT_EQ(n_mwse_bnd, 1);
  EXPECT_EQ(mwse_bnd(1).wse_path, "4");
  ASSERT_EQ(n_mwsevel_bnd, 2);
  EXPECT_EQ(mwsevel_bnd(1).id, 1);  // a reference without a number is string 1
  EXPECT_EQ(mwsevel_bnd(1).vel_file, file("series.h5"));
  EXPECT_EQ(mwsevel_bnd(1).vel_path, "Ocean");
  EXPECT_EQ(mwsevel_bnd(2).id, 6);
  // The hyphen and underscore spellings of the cross-shore card are one card and fill the same
  // array.
  ASSERT_EQ(n_cs_bnd, 2);
  EXPECT_EQ(cs_bnd(2).id, 8);
  EXPECT_EQ(cs_bnd(2).string_type, 1);
}

// The old form: a cell-string card and a constituent block pair up in either
// order; two cell strings in a row make two records.
TEST_F(BoundaryCards, OldFormPairing) {
  // Set once for the whole test: the start year has to outlast the BND_DEFAULT calls below, since
  // the nodal values at the end depend on it.
  FLOW_DATA::start_date[0] = 2050;
  const std::string tidal_block =
      "TIDAL_CONSTITUENTS_BEGIN\nTIDAL_CONSTITUENT_M2 0.5 30.0\nTIDAL_CONSTITUENT_K1 0.2 10.0\n"
      "TIDAL_CONSTITUENTS_END\n";
  // A block joins the cell string just before it, so in the third case string 3 stays empty and
  // string 4 gets both constituents. In the last case string 3 completes the waiting block, and
  // string 4 opens a second record with none.
  const struct {
    std::string cards;
    int records;
    int constituents_of_last;
  } cases[] = {
      {"TIDAL_CELLSTRING strings.bid 3\n" + tidal_block, 1, 2},
      {tidal_block + "TIDAL_CELLSTRING strings.bid 3\n", 1, 2},
      {"TIDAL_CELLSTRING strings.bid 3\nTIDAL_CELLSTRING strings.bid 4\n" + tidal_block, 2, 2},
      {tidal_block + tidal_block + "TIDAL_CELLSTRING strings.bid 4\n", 2, 2},
      {tidal_block + "TIDAL_CELLSTRING strings.bid 3\nTIDAL_CELLSTRING strings.bid 4\n", 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cards);
    // Clears the records and pending flags of the previous case; otherwise the counts would add up
    // from case to case and a leftover half could pair with the next card.
    BND_DEFAULT();
    read_cards(c.cards);
    EXPECT_EQ(console.text().find(" not found"), std::string::npos);
    ASSERT_EQ(n_tide_bnd, c.records);
    const tide_bnd_rec& r = tide_bnd(n_tide_bnd);
    EXPECT_EQ(r.nconst, c.constituents_of_last);
    EXPECT_TRUE(r.nodal);
    EXPECT_EQ(r.string_type, 1);
    // Either half may be left waiting, as string 4 is in the last case, but both waiting at once
    // would mean a pair was missed.
    EXPECT_FALSE(tide_const_pending && tide_str_pending);
  }
  // The pair of the first case, in full.
  BND_DEFAULT();
  read_cards("TIDAL_CELLSTRING strings.bid 3\n" + tidal_block);
  // The nodal corrections of the start year come once the cards are read.
  BND_NODAL_CORRECTIONS();
  const tide_bnd_rec& r = tide_bnd(1);
  EXPECT_EQ(r.id, 3);
  EXPECT_EQ(r.cname(1), "M2");
  EXPECT_EQ(r.cname(2), "K1");
  EXPECT_EQ(r.amplitude(2), 0.2f);
  EXPECT_NEAR(r.phase(1), 30.0f * deg2rad, 1e-7);
  // The speed is not on the card; it follows from the name. K1 moves 15.041069 degrees per hour,
  // stored as about 0.2625 radians per hour.
  EXPECT_NEAR(r.speed(2), 15.0410690f * deg2rad, 1e-7);
  // The nodal factor and the equilibrium argument belong to the start year 2050. The argument is
  // stored in radians: 18.982 degrees is about 0.3313.
  EXPECT_EQ(r.nodal_f(1), 1.020f);
  EXPECT_NEAR(r.eq_arg(2), 18.982f * deg2rad, 1e-6);
  EXPECT_FALSE(tide_str_pending);
  EXPECT_FALSE(tide_const_pending);
  EXPECT_NE(console.text().find(" Tidal Constituents read\n"), std::string::npos);
}

TEST_F(BoundaryCards, OldFormTidalLines) {
  std::string lines;
  // 38 constituent lines: the block is read to its end.
  for (int i = 0; i < 19; ++i) lines += "TIDAL_CONSTITUENT_M2 0.1 1.0\nTIDAL_CONSTITUENT_S2 0.2 2.0\n";
  read_cards("TIDAL_CONSTITUENTS_BEGIN\n" + lines +
             "SHORT_WORD 1.0 2.0\n! TIDAL_CONSTITUENT_M2 9.0 9.0\nTIDAL_CONSTITUENT_XX 1.0 2.0\n"
             "TIDAL_CONSTITUENT_M2 0.7 3.0\nTIDAL_CONSTITUENTS_END\nTIDAL_CELLSTRING strings.bid 1\n");
  ASSERT_EQ(n_tide_bnd, 1);
  const tide_bnd_rec& r = tide_bnd(1);
  // A constituent named again keeps its first place and the values of its
  // last line, with a warning for each repeat.
  ASSERT_EQ(r.nconst, 2);
  EXPECT_NEAR(r.amplitude(1), 0.7f, 1e-7);
  EXPECT_NEAR(r.amplitude(2), 0.2f, 1e-7);
  EXPECT_NE(console.text().find("WARNING: Tidal constituent named twice: M2\n  on line 43 of the card file\n"),
            std::string::npos)
      << console.text();
  // A word too short to name a constituent is said, with its line.
  EXPECT_NE(console.text().find("WARNING: Card SHORT_WORD not found\n"
                                "  Line 40 of the card file, in the TIDAL_CONSTITUENTS_BEGIN block of line 1\n"),
            std::string::npos)
      << console.text();
  // Year 0 (no start date read): neutral factors and arguments.
  EXPECT_EQ(r.nodal_f(1), 1.0f);
  EXPECT_EQ(r.eq_arg(1), 0.0f);
  // An unknown constituent is reported and takes no place in the arrays, which is why nconst stays
  // 2.
  EXPECT_NE(console.text().find("WARNING: Tidal constituent not found: XX"), std::string::npos);
}

// The two line forms order their numbers differently: HARM lines give amplitude, phase, speed,
// while COMPONENT lines give speed, amplitude, phase. The first block follows its cell string and
// the second waits for one, so both pairing orders are covered.
TEST_F(BoundaryCards, OldFormHarmonicLines) {
  read_cards("HARMONIC_CELLSTRING strings.bid 2\nHARMONIC_BEGIN\n"
             "HARMONIC 0.5 30.0 0.1\n! a comment\nCOMPONENT 28.9841 0.5 30.0\nHARMONIC_END\n"
             "HARMONICS_BEGIN\nHARM_1 1.0 0.0 0.05\nNOT_A_COMPONENT\nCOMPONENT 1.0 1.0 1.0\nHARMONICS_END\n"
             "TIDAL_CELLSTRING strings.bid 4\n");
  ASSERT_EQ(n_tide_bnd, 2);
  const tide_bnd_rec& a = tide_bnd(1);
  EXPECT_FALSE(a.nodal);
  ASSERT_EQ(a.nconst, 2);
  EXPECT_NEAR(a.amplitude(1), 0.5f, 1e-7);
  EXPECT_NEAR(a.phase(1), 30.0f * deg2rad, 1e-7);
  // The third number, 0.1, becomes 0.1 x 180 = 18 degrees before the conversion to radians.
  EXPECT_NEAR(a.speed(1), 18.0f * deg2rad, 1e-6);  // "HARM" lines: speed x 180
  EXPECT_NEAR(a.speed(2), 28.9841f * deg2rad, 1e-6);
  EXPECT_NEAR(a.amplitude(2), 0.5f, 1e-7);
  // Harmonic records carry no nodal factors at all, so code that reads nodal_f has to look at
  // nodal first.
  EXPECT_FALSE(a.nodal_f.allocated());
  // A line that is no component ends the block there; the rest of its lines
  // are cards of the card loop.
  const tide_bnd_rec& b = tide_bnd(2);
  EXPECT_EQ(b.nconst, 1);
  EXPECT_FALSE(b.nodal);  // a tidal cell string paired with harmonic components stays harmonic
  EXPECT_EQ(b.id, 4);
  EXPECT_NE(console.text().find("WARNING: TIDAL_CELLSTRING paired with harmonic components"), std::string::npos);
  // The leading space matters: without it the text would also match a message about
  // NOT_A_COMPONENT.
  EXPECT_NE(console.text().find(" COMPONENT not found\n"), std::string::npos);
  EXPECT_NE(console.text().find(" Harmonic components read\n"), std::string::npos);
}

// TIDAL_CORRECTIONS acts on a boundary that already exists, so its place among the cards counts.
// The three read_cards calls build on each other without a reset in between.
TEST_F(BoundaryCards, TidalCorrections) {
  read_cards("TIDAL_CORRECTIONS OFF\n");
  EXPECT_NE(console.text().find("WARNING: TIDAL_CORRECTIONS ignored: no tidal boundary is defined before it"),
            std::string::npos);
  EXPECT_EQ(n_tide_bnd, 0);
  read_cards("TIDAL_CELLSTRING strings.bid 1\nTIDAL_CONSTITUENTS_BEGIN\nTIDAL_CONSTITUENT_M2 0.5 30.0\n"
             "TIDAL_CONSTITUENTS_END\nTIDAL_CORRECTIONS OFF\n");
  EXPECT_FALSE(tide_bnd(1).nodal);
  // The first ON comes while record 1 is the only one and switches its nodal flag back on. The
  // second comes after the harmonic record 2, which must refuse it with a warning.
  read_cards("TIDAL_CORRECTIONS ON\nHARMONIC_BEGIN\nCOMPONENT 28.9841 0.5 30.0\nHARMONIC_END\n"
             "HARMONIC_CELLSTRING strings.bid 2\nTIDAL_CORRECTIONS ON\n");
  EXPECT_TRUE(tide_bnd(1).nodal);
  EXPECT_FALSE(tide_bnd(2).nodal);
  EXPECT_NE(console.text().find("WARNING: TIDAL_CORRECTIONS ON for harmonic components"), std::string::npos);
}

// Growth by one keeps every earlier record at its index with its arrays.
TEST_F(BoundaryCards, GrowthKeepsEarlierRecordsAndTheirArrays) {
  for (int n = 1; n <= 3; ++n) {
    BND_ADD_TIDAL();
    // Taken anew after every add, because growing the array can leave an older reference pointing
    // at storage no longer in use.
    tide_bnd_rec& r = tide_bnd(n_tide_bnd);
    EXPECT_TRUE(r.nodal);
    EXPECT_EQ(r.angle, -999.0f);
    EXPECT_TRUE(r.wind_corr);
    // The record before it already holds arrays by now, so this catches a new record that inherits
    // them.
    EXPECT_FALSE(r.amplitude.allocated());
    r.nconst = n;
    r.amplitude.allocate(n);
    r.cname.allocate(n);
    r.phase_lag.allocate(2, n);
    for (int k = 1; k <= n; ++k) {
      // The values encode record and element, so a mix-up shows at once: record 3, element 2 holds
      // 32, is named "C32" and has phase_lag -6. The lengths differ by record as well.
      r.amplitude(k) = 10.0f * n + k;
      r.cname(k) = "C" + std::to_string(n) + std::to_string(k);
      r.phase_lag(2, k) = -1.0f * n * k;
    }
  }
  ASSERT_EQ(n_tide_bnd, 3);
  // Checked only after the last add, so record 1 has been through two further growths.
  for (int n = 1; n <= 3; ++n) {
    const tide_bnd_rec& r = tide_bnd(n);
    ASSERT_EQ(r.amplitude.size(), n);
    for (int k = 1; k <= n; ++k) {
      EXPECT_EQ(r.amplitude(k), 10.0f * n + k);
      EXPECT_EQ(r.cname(k), "C" + std::to_string(n) + std::to_string(k));
      EXPECT_EQ(r.phase_lag(2, k), -1.0f * n * k);
    }
  }
  // New-record values of every kind.
  BND_ADD_FLUX();
  EXPECT_EQ(flux_bnd(1).flux_type, 2);
  EXPECT_EQ(flux_bnd(1).itime, 1);
  EXPECT_EQ(flux_bnd(1).conv_coef, 0.667f);
  EXPECT_EQ(flux_bnd(1).angle, -999.0f);
  BND_ADD_WSE();
  EXPECT_EQ(wse_bnd(1).interp_order, 2);
  BND_ADD_MULTI_WSEVEL();
  EXPECT_EQ(mwsevel_bnd(1).vel_interp_order, 2);
  EXPECT_EQ(mwsevel_bnd(1).vel_itime, 1);
  BND_ADD_PARENT();
  EXPECT_EQ(parent_sim(1).start_day, -999.0);
  EXPECT_EQ(parent_sim(1).start_hrs, -999.0f);
  EXPECT_EQ(parent_sim(1).proj.hsystem, 22);  // the default projection: local
  BND_ADD_NEST_WSEVEL();
  // Nested levels start at interpolation order 1, unlike the order 2 of BND_ADD_WSE.
  EXPECT_EQ(nest_wsevel_bnd(1).interp_order, 1);
  BND_ADD_TDB_WSEVEL();
  EXPECT_TRUE(tdb_wsevel_bnd(1).wind_corr);
  EXPECT_EQ(tdb_wsevel_bnd(1).proj.hunits, 2);
}

// Completion of the parent names: the missing one is derived from the other.
TEST_F(BoundaryCards, ParentFileNamesComplete) {
  const std::string d = diag.dir().dir();
  // The files are empty because only their presence is of interest. There is no fort.14 here,
  // which makes the search fall back to fort.grd.
  diag.dir().write("run.qelcards", "");
  diag.dir().write("run_grid.h5", "");
  diag.dir().write("adc.14", "");
  diag.dir().write("fort.ctl", "");
  diag.dir().write("fort.grd", "");
  diag.dir().write("lone.14", "");
  // For the .qelcards form the grid name gains "_grid" and loses it on the way back: run.qelcards
  // gives run_grid.h5 and the reverse. When both names are given, neither is touched, even with
  // different stems.
  const struct {
    std::string grid, ctl, grid_out, ctl_out;
  } cases[] = {
      {"", d + "adc.15", d + "adc.14", d + "adc.15"},        // ".14" beside ".15"
      {"", d + "fort.ctl", d + "fort.grd", d + "fort.ctl"},  // no ".14": ".grd"
      {"", d + "run.qelcards", d + "run_grid.h5", d + "run.qelcards"},
      {d + "adc.grd", "", d + "adc.grd", d + "adc.15"},
      {d + "fort.grd", "", d + "fort.grd", d + "fort.ctl"},  // no ".15": ".ctl"
      {d + "parent_grid.h5", "", d + "parent_grid.h5", d + "parent.qelcards"},
      {d + "run_grid.h5", "", d + "run_grid.h5", d + "run.qelcards"},
      {d + "adc.grd", d + "run.qelcards", d + "adc.grd", d + "run.qelcards"},
  };
  for (const auto& c : cases) {
    // Working copies, since BND_PARENT_FILES writes the completed names back into its arguments.
    std::string grid = c.grid, ctl = c.ctl;
    BND_PARENT_FILES(grid, ctl);
    EXPECT_EQ(grid, c.grid_out) << c.grid << " | " << c.ctl;
    EXPECT_EQ(ctl, c.ctl_out) << c.grid << " | " << c.ctl;
  }
  // Each failure stops the run with code 1. A wrong extension is rejected even if the file exists,
  // as run.qelcards does when given as a grid. For lone.14 the message names lone.ctl, the
  // fallback control name.
  const struct {
    std::string grid, ctl, lines;
  } failures[] = {
      {"", "", "ERROR: Must specify at the parent grid or control file\n"},
      {"", d + "run.txt", "ERROR: Invalid Parent Control File Name:\n" + d + "run.txt\n"},
      {"", d + "none.qelcards", "ERROR: Could not find Parent Grid File:\n" + d + "none_grid.h5\n"},
      {d + "run.qelcards", "", "ERROR: Invalid Parent Grid File Name\n" + d + "run.qelcards\n"},
      {d + "lone.14", "", "ERROR: Could not find Parent Control File:\n" + d + "lone.ctl\n"},
  };
  for (const auto& f : failures) {
    // Removes the text of the previous failure, so that a match can only come from the present
    // case.
    std::filesystem::remove(RUN_DATA::diag_file);
    std::string grid = f.grid, ctl = f.ctl;
    EXPECT_EQ(run_expecting_stop([&] { BND_PARENT_FILES(grid, ctl); }), 1);
    EXPECT_NE(diag.text().find("\n" + f.lines), std::string::npos) << diag.text();
  }
}
