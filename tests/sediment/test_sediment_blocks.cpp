// Size-class and bed-layer blocks and the growth of their records.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "sediment/sediment_cards.h"
#include "sediment_card_fixture.h"

using namespace SED_DATA;
using qel::test::read_sediment_cards;
using qel::test::run_expecting_stop;
using ::testing::HasSubstr;

namespace {

// Feeds short card texts to the sediment card reader and checks the size-class and bed-layer
// records it leaves in the shared SED_DATA variables, along with the warnings and stop messages.
// Helpers wrap a body in its block cards, so each text line counts towards the line numbers
// expected in messages. The records outlive a read: a second read in the same test builds on the
// first unless fresh_sediment_module is called between them. The growth routines are also called
// directly, after setting the wanted count in nlay or nsed.
class SedimentBlocks : public qel::test::SedimentCardTest {};

// The body must end in a newline, or the END card would be glued to its last line. BEGIN is the
// first line of the block, so the body's first line is the block's second.
std::string size_class(const std::string& body) {
  return "SEDIMENT_SIZE_CLASS_BEGIN\n" + body + "SEDIMENT_SIZE_CLASS_END\n";
}

std::string bed_layer_block(const std::string& body) { return "BED_LAYER_BEGIN\n" + body + "BED_LAYER_END\n"; }

}  // namespace

// The blocks come as 0.5, 0.1 and 0.2 mm and must end up as 0.1, 0.2, 0.5. Each class sets a
// different mix of options, so a sort that moved the diameters without the rest of the record
// would show up here.
TEST_F(SedimentBlocks, ClassesAreSortedFineToCoarseKeepingTheirSettings) {
  const auto not_found = read_sediment_cards(
      size_class("  NAME coarse\n  DIAMETER 0.5\n  FALL_VELOCITY 0.02\n  CRITICAL_SHEAR_STRESS 0.4 Pa\n") +
      size_class("  NAME fine\n  DIAMETER 100 um\n  FALL_VELOCITY SOULSBY\n  SHIELDS_PARAMETER 0.05\n"
                 "  ! a comment line\n\n  COREY_SHAPE_FACTOR 0.6\n") +
      size_class("  NAME medium\n  CHARACTERISTIC_DIAMETER 0.2\n  FALL_VELOCITY WU\n  CRITICAL_SHEAR_FORMULA WU\n") +
      "CALC_SEDIMENT_TRANSPORT ON\n");
  EXPECT_TRUE(not_found.empty());
  EXPECT_TRUE(sed_on);  // the card after the blocks goes to the card reader
  ASSERT_EQ(nsed, 3);
  ASSERT_EQ(sed_class.size(), 3);
  // In ws, shields and tau, -1 means no value was given: a formula name sets ws_form and leaves ws
  // at -1, while a number gives form 1 and fills ws. Corey 0.7 is what a class keeps when its
  // block has no COREY_SHAPE_FACTOR.
  struct Want { const char* name; float d; int ws_form; float ws; int crit_form; float shields, tau, corey; };
  const Want want[] = {{"fine", 0.1f, 2, -1.0f, 1, 0.05f, -1.0f, 0.6f},
                       {"medium", 0.2f, 3, -1.0f, 4, -1.0f, -1.0f, 0.7f},
                       {"coarse", 0.5f, 1, 0.02f, 2, -1.0f, 0.4f, 0.7f}};
  for (int k = 1; k <= 3; ++k) {
    const Want& w = want[k - 1];
    SCOPED_TRACE(w.name);
    EXPECT_EQ(sed_class(k).name, w.name);
    EXPECT_FLOAT_EQ(sed_class(k).diameter, w.d);
    EXPECT_EQ(sed_class(k).diam_spec, 1);
    EXPECT_EQ(sed_class(k).ws_form, w.ws_form);
    EXPECT_EQ(sed_class(k).ws, w.ws);
    EXPECT_EQ(sed_class(k).crit_form, w.crit_form);
    EXPECT_EQ(sed_class(k).shields_crit, w.shields);
    EXPECT_FLOAT_EQ(sed_class(k).tau_crit, w.tau);
    EXPECT_EQ(sed_class(k).corey_sf, w.corey);
  }
}

TEST_F(SedimentBlocks, DiameterLimitsAndTheLastSpecificationWins) {
  // DIAMETER stands beside the limits because a block with limits alone stops the run. The later
  // card decides diam_spec: 2 for limits, 1 for a diameter.
  read_sediment_cards(size_class("  DIAMETER 0.2\n  DIAMETER_LIMITS 0.1 0.4\n"));
  EXPECT_EQ(sed_class(1).diam_spec, 2);
  EXPECT_EQ(sed_class(1).diam_lower, 0.1f);
  EXPECT_EQ(sed_class(1).diam_upper, 0.4f);
  // Without the fresh start the second block would be read on top of the class left by the first.
  qel::test::fresh_sediment_module();
  read_sediment_cards(size_class("  DIAMETER_BOUNDS 0.1 0.4\n  DIAMETER 0.2\n"));
  EXPECT_EQ(sed_class(1).diam_spec, 1);
}

// An unknown word is said once per word of the card file, naming its line.
TEST_F(SedimentBlocks, UnknownWordsWarnAndAreSkipped) {
  read_sediment_cards(size_class("  DIAMETER 0.2\n  COLOUR red\n") + bed_layer_block("  POROSITY 0.3\n") +
                      size_class("  COLOUR blue\n  DIAMETER 0.4\n"));
  const std::string text = diag.text();
  EXPECT_THAT(text, HasSubstr("WARNING: Invalid Card:\nCOLOUR\n  Found in block:\n    SEDIMENT_SIZE_CLASS_BEGIN\n"
                              "  Line 3 of the card file, in the SEDIMENT_SIZE_CLASS_BEGIN block of line 1\n"));
  EXPECT_THAT(text, HasSubstr("WARNING: Invalid Card:\n   POROSITY\n Found in block:\n   BED_LAYER_BEGIN\n"
                              "  Line 6 of the card file, in the BED_LAYER_BEGIN block of line 5\n"));
  // The first and last occurrence coincide when the word is printed once; the check above has
  // already shown that it is there.
  EXPECT_EQ(text.find("COLOUR"), text.rfind("COLOUR")) << text;
  // The layer counts as specified although its block held nothing but an unknown word.
  EXPECT_TRUE(bed_layer(1).specified);
}

TEST_F(SedimentBlocks, LayersAreNumberedInOrderOrByTheirOwnNumber) {
  // The first two blocks become layers 1 and 2. BED_LAYERS_NUMBER 3 then moves the count to 3, so
  // the last block becomes layer 4 and layer 3 stays unspecified.
  read_sediment_cards("SEDIMENT_SIZE_CLASS_DIAMETERS 3 0.1 0.2 0.4\n" +
                      bed_layer_block("  THICKNESS 0.1\n  FRACTIONS 3 2 1 1\n") +
                      bed_layer_block("  THICKNESS_DATASET bed.h5 Bed/Thick2\n  COMPOSITION D50_SIGMA\n  D50_DATASET Bed/D50\n  SIGMA 1.5\n") +
                      "BED_LAYERS_NUMBER 3\n" + bed_layer_block("  INITIAL_THICKNESS 20 cm\n"));
  ASSERT_EQ(nlay, 4);
  EXPECT_EQ(lay_count, 4);
  EXPECT_EQ(bed_layer(1).thick, 0.1f);
  EXPECT_EQ(bed_layer(1).thick_method, 1);
  EXPECT_EQ(bed_layer(1).comp_method, 4);
  ASSERT_EQ(bed_layer(1).fractions.size(), 3);
  // Fractions are divided by their sum: 2, 1, 1 add up to 4 and give 0.5, 0.25, 0.25.
  EXPECT_FLOAT_EQ(bed_layer(1).fractions(1), 0.5f);
  EXPECT_FLOAT_EQ(bed_layer(1).fractions(2), 0.25f);
  EXPECT_FLOAT_EQ(bed_layer(1).fractions(3), 0.25f);
  EXPECT_EQ(bed_layer(2).thick_method, 3);
  EXPECT_EQ(bed_layer(2).thick_file, "bed.h5");
  EXPECT_EQ(bed_layer(2).thick_path, "Bed/Thick2");
  EXPECT_EQ(bed_layer(2).comp_method, 1);
  EXPECT_FLOAT_EQ(bed_layer(2).sigma, 1.5f);
  EXPECT_TRUE(bed_layer(2).perc[7].given);   // D50: this layer only
  EXPECT_FALSE(bed_layer(1).perc[7].given);
  // A D50 dataset inside a block belongs to that layer and must not switch on the setting for the
  // whole bed.
  EXPECT_FALSE(d50_var_on);
  EXPECT_FALSE(bed_layer(3).specified);      // skipped by BED_LAYERS_NUMBER
  EXPECT_FLOAT_EQ(bed_layer(4).thick, 0.2f);
  EXPECT_TRUE(bed_layer(4).specified);
}

TEST_F(SedimentBlocks, ANumberedLayerFirstAndASecondDefinition) {
  // The layer's own number makes the records grow to 2, but lay_count still goes up by one for the
  // block. Layer 1 exists with its thickness unset, marked by -999.
  read_sediment_cards(bed_layer_block("  LAYER 2\n  THICKNESS 0.3\n"));
  EXPECT_EQ(nlay, 2);
  EXPECT_EQ(lay_count, 1);
  EXPECT_FALSE(bed_layer(1).specified);
  EXPECT_EQ(bed_layer(1).thick, -999.0f);
  EXPECT_EQ(bed_layer(2).thick, 0.3f);

  // No fresh start here: layer 2 from the read above must still be known for the second definition
  // to clash with it.
  EXPECT_EQ(run_expecting_stop([] { read_sediment_cards(bed_layer_block("  LAYER_ID 2\n")); }), 1);
  EXPECT_THAT(diag.text(), HasSubstr("ERROR: Problem specify sediment bed layers\n Bed layer            2 already specified\n"));
}

TEST_F(SedimentBlocks, CardsForEveryLayerMarkThemSpecified) {
  // These cards apply to both layers and leave them marked as specified, so the first block, which
  // would become layer 1, is refused as a second definition.
  read_sediment_cards("BED_LAYERS_MAX_NUMBER 2\nBED_COMPOSITION_INPUT PERCENTILES\n");
  EXPECT_EQ(run_expecting_stop([] { read_sediment_cards(bed_layer_block("  THICKNESS 0.1\n")); }), 1);
  EXPECT_THAT(diag.text(), HasSubstr("Bed layer            1 already specified"));
}

TEST_F(SedimentBlocks, GrowthKeepsEarlierRecordsAndDropsOnShrinking) {
  // A count of 0 is raised to 1, so at least one layer record exists after growing.
  nlay = 0;
  GROW_BED_LAYERS();
  EXPECT_EQ(nlay, 1);
  EXPECT_EQ(bed_layer.size(), 1);
  bed_layer(1).thick = 0.4f;
  // The fractions are an array held by the record, so growth has to carry over its contents as
  // well as the plain values.
  bed_layer(1).fractions.allocate(2);
  bed_layer(1).fractions(2) = 0.7f;
  nlay = 3;
  GROW_BED_LAYERS();
  EXPECT_EQ(bed_layer(1).thick, 0.4f);
  EXPECT_EQ(bed_layer(1).fractions(2), 0.7f);
  EXPECT_EQ(bed_layer(3).thick, -999.0f);
  EXPECT_EQ(bed_layer(3).sigma, -999.0f);
  EXPECT_FALSE(bed_layer(3).perc[12].given);

  nsed = 3;
  GROW_SIZE_CLASSES();
  sed_class(2).diameter = 0.3f;
  sed_class(3).diameter = 0.6f;
  // Shrinking to 2 and growing back to 3 shows that class 3 is built anew: its diameter is -1
  // again, not the 0.6 set above.
  nsed = 2;
  GROW_SIZE_CLASSES();
  EXPECT_EQ(sed_class.size(), 2);
  EXPECT_EQ(sed_class(2).diameter, 0.3f);
  nsed = 3;
  GROW_SIZE_CLASSES();
  EXPECT_EQ(sed_class(3).diameter, -1.0f);  // a new record, not the dropped one
  EXPECT_EQ(sed_class(3).corey_sf, 0.7f);
}

TEST_F(SedimentBlocks, FatalBlocks) {
  struct Case { std::string cards; std::vector<std::string> lines; };
  // Besides bad values, the cases cover blocks left open: an ordinary card or another BEGIN before
  // the END must stop the run, and the message names the line where the open block began.
  // Fractions 0 and 0 are refused because their sum leaves nothing to divide by.
  const Case cases[] = {
      {size_class("  DIAMETER_LIMITS 0.1 0.2\n"), {"ERROR: No characteristic grain size specified for sediment size class"}},
      {size_class("  DIAMETER -0.1\n"),
       {"ERROR: Invalid grain size: SEDIMENT_SIZE_CLASS_BEGIN: DIAMETER", "   Diameter (mm):  -0.1000000"}},
      {size_class("  DIAMETER_LIMITS 0.3 0.2\n"), {"ERROR: Invalid grain size limits: SEDIMENT_SIZE_CLASS_BEGIN: DIAMETER_LIMITS"}},
      {"SEDIMENT_SIZE_CLASS_BEGIN\n  DIAMETER 0.2\nCALC_SEDIMENT_TRANSPORT ON\n",
       {"ERROR: Missing card: SEDIMENT_SIZE_CLASS_END", "   Block opened on line           1 of the card file"}},
      {"CALC_SEDIMENT_TRANSPORT ON\nBED_LAYER_BEGIN\n  THICKNESS 0.1\nBED_LAYER_BEGIN\nBED_LAYER_END\n",
       {"ERROR: Missing card: BED_LAYER_END", "   Block opened on line           2 of the card file"}},
      {"SEDIMENT_SIZE_CLASS_DIAMETERS 2 0.1 0.2\n" + bed_layer_block("  FRACTIONS 3 1 1 1\n"),
       {"ERROR: Number of sediment classes is defined incorrectly", "Check card: SEDIMENT_SIZE_CLASS_DIAMETER",
        "   Card read: FRACTIONS on line           3"}},
      {"SEDIMENT_SIZE_CLASS_DIAMETERS 2 0.1 0.2\n" + bed_layer_block("  FRACTIONS 2 1 x\n"),
       {"ERROR: Could not read sediment size class fractions", "  for bed layer            1"}},
      {"SEDIMENT_SIZE_CLASS_DIAMETERS 2 0.1 0.2\n" + bed_layer_block("  FRACTIONS 2 0 0\n"),
       {"ERROR: Invalid size class fractions: FRACTIONS in bed layer 1"}},
  };
  for (const auto& c : cases) qel::test::expect_cards_stop_with(c.cards, c.lines);
}
