// The sediment cards: every keyword family with its synonyms, value forms,
// clamps, order effects, warnings and fatal messages.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "sediment_card_fixture.h"

using namespace SED_DATA;
using qel::test::read_sediment_cards;
using qel::test::run_expecting_stop;
using ::testing::HasSubstr;

namespace {

// Adds nothing to the shared fixture; it gives these tests a suite name of their own, and all
// set-up comes from the base. Googletest runs that set-up once per TEST_F, not once per table row,
// so the tests that walk a table here must reset the module between rows.
class SedimentCards : public qel::test::SedimentCardTest {};

// One row of the settings table: a deck of cards and the check of what it leaves behind. A deck
// may hold several cards separated by "\n", and their order matters, because some cards override
// or depend on earlier ones. The pointer refers to a string literal, so the row owns no text.
struct CardCase {
  const char* cards;
  // Takes no argument because the results are module variables. The lambda reads them when it is
  // called, so it must run after the row's cards are read and before the next row resets them.
  std::function<void()> check;
};

// Applies the same expectations to each bed layer, for cards that set the whole bed at once.
// Layers count from 1 to size(), and an allocated array of size 0 makes no call to f.
void expect_every_layer(const std::function<void(const bed_layer_rec&)>& f) {
  // Keeps the loop away from an array that was not allocated. ASSERT_TRUE leaves only this helper,
  // so the rest of the calling lambda still runs after a failure here.
  ASSERT_TRUE(bed_layer.allocated());
  for (int l = 1; l <= bed_layer.size(); ++l) f(bed_layer(l));
}

}  // namespace

// Reads no card, so the values are those of a module in its fresh state. Other rows lean on these
// defaults: a check that a card leaves a flag false or an array unallocated means something only
// if it started that way.
TEST_F(SedimentCards, DefaultsAndPercentileIndex) {
  EXPECT_FALSE(sed_on);
  EXPECT_EQ(nsed, 0);
  EXPECT_EQ(nlay, 0);
  EXPECT_TRUE(single_size);
  EXPECT_FALSE(sed_class.allocated());
  EXPECT_FALSE(bed_layer.allocated());
  // The value -1 stands apart from what the cards can set. The formula cards in the table below
  // give 0 to 3, and the coefficient card limits its value to 0 to 10, so even
  // HIDING_EXPOSURE_COEFFICIENT -1 ends as 0. A -1 found after reading therefore means that no
  // card chose a value.
  EXPECT_EQ(hidexp_form, -1);
  EXPECT_EQ(bedslope_form, -1);
  EXPECT_EQ(hidexp_coef, -1.0f);
  // Maps a percentile number to its slot, counted from 1. The perc array of a layer counts from 0,
  // so the slot is one more than the array index: D50 has slot 8 here, and the D50_DATASET row
  // below finds its data in perc[7]. Inserting a percentile shifts the slots after it and the
  // indices used in those rows.
  EXPECT_EQ(perc_index[5], 1);
  EXPECT_EQ(perc_index[50], 8);
  EXPECT_EQ(perc_index[95], 13);
  // Slot 0 means that the percentile is not kept. This is why D25_DATASET counts as an unknown
  // word further down, and why a CUSTOM_DATASET path ending in D25 stops the run.
  EXPECT_EQ(perc_index[25], 0);
  // The name tables are indexed by the same numbers as the method variables: entry 5 here is WU,
  // and the row NET_TRANSPORT_CAPACITY WUX sets cap_form to 5. Reordering a table would change the
  // meaning of the stored numbers.
  EXPECT_EQ(cap_names(5), "WU");
  EXPECT_EQ(hidexp_names(0), "NONE");
  EXPECT_EQ(comp_names(6), "PERCENTILES");
  // The spelling is part of the input format: the row ADAPTATION_METHOD_BED DEPTH_DEPENDANT
  // expects it to select method 5, so a changed table entry would no longer match such a card.
  EXPECT_EQ(adapt_bed_names(5), "DEPTH_DEPENDANT");
  for (const char* w : {"CALC_SEDIMENT_TRANSPORT", "SEDIMENT_SIZE_CLASS_END", "FRACTIONS", "D84_DATASET"})
    EXPECT_TRUE(qel::is_card_word(w)) << w;
}

// Start times without a unit are days and are stored as hours, so 2 becomes 48, while "6 hours"
// stays 6 and -3 is raised to 0. Exact comparison suits values stored as read or set to a limit.
// The looser float comparisons cover results that unit conversion may round, such as 5 cm becoming
// 0.05 m.
TEST_F(SedimentCards, EachKeywordFamilySetsItsSettings) {
  // Some rows fix how a value selects a method. For the total adaptation length, exactly -1 gives
  // method 5 and -2 gives method 6; -1.5 is neither, so it is a constant length raised to 0.1. For
  // the bed, -5 selects method 5 with a depth factor of 5, and a following 20 then changes that
  // factor to 20. The same 20 on its own selects method 1 with a length of 20. Iteration counts
  // below 5 become 5, so 3 gives 5 and 12 stays.
  const CardCase cases[] = {
      {"CALC_SEDIMENT_TRANSPORT ON", [] { EXPECT_TRUE(sed_on); }},
      {"SED_TRAN_FORMULATION EXNER", [] { EXPECT_EQ(sed_model, 3); EXPECT_EQ(cap_form, 1); }},
      {"SED_TRANS_FORMULATION WATANABE", [] { EXPECT_EQ(sed_model, 3); EXPECT_EQ(cap_form, 3); }},
      // The model name LUND_VRAX selects the van Rijn capacity, not LUND-VRAX.
      {"SED_TRAN_FORMULATION LUND_VRAX", [] { EXPECT_EQ(sed_model, 3); EXPECT_EQ(cap_form, 2); }},
      {"SED_TRAN_FORMULATION NETWORK", [] { EXPECT_EQ(sed_model, 1); }},  // three letters decide
      {"TRANSPORT_FORMULA SOULSBY", [] { EXPECT_EQ(cap_form, 4); }},
      {"NET_TRANSPORT_CAPACITY WUX", [] { EXPECT_EQ(cap_form, 5); }},  // two letters decide
      {"MORPH_ACCEL_FACTOR 1.0e-7", [] { EXPECT_FLOAT_EQ(morph_fac, 1.0e-7f); }},
      {"MORPH_ACCEL_FACTOR 0", [] { EXPECT_EQ(morph_fac, 0.0f); }},
      {"MORPH_ACCEL_FACTOR 10", [] { EXPECT_EQ(morph_fac, 10.0f); }},
      {"BED_CHANGE_START_TIME 2", [] { EXPECT_FLOAT_EQ(morph_start, 48.0f); }},
      {"MORPH_START_TIME -3", [] { EXPECT_EQ(morph_start, 0.0f); }},
      {"MORPH_START_TIME 6 hours", [] { EXPECT_FLOAT_EQ(morph_start, 6.0f); }},
      {"CALC_MORPH_DURING_RAMP OFF", [] { EXPECT_FALSE(morph_on); EXPECT_TRUE(morph_after_ramp); }},
      // A later start time cancels the ramp record; an earlier one is overridden.
      {"MORPH_DURING_RAMP_CALC OFF\nMORPH_START_TIME 1", [] { EXPECT_FALSE(morph_after_ramp); EXPECT_FLOAT_EQ(morph_start, 24.0f); }},
      {"MORPH_START_TIME 1\nCALC_MORPH_DURING_RAMP OFF", [] { EXPECT_TRUE(morph_after_ramp); }},
      {"BED_COMPOSITION_CALC OFF", [] { EXPECT_FALSE(bedcomp_on); }},
      {"BED_COMP_START_TIME 0.5", [] { EXPECT_FLOAT_EQ(bedcomp_start, 12.0f); }},
      {"GLOBAL_SEDIMENT_BALANCE ON", [] { EXPECT_TRUE(sed_balance_on); }},
      {"SEDIMENT_MAX_ITER 3", [] { EXPECT_EQ(sed_maxiter, 5); }},
      {"SEDIMENT_MAX_ITERATIONS 12", [] { EXPECT_EQ(sed_maxiter, 12); }},
      {"SEDIMENT_TRANSPORT_ITERATIONS 40", [] { EXPECT_EQ(FLOW_DATA::niter(4), 40); EXPECT_EQ(FLOW_DATA::niter_set(4), 40); }},
      {"SEDIMENT_CONCENTRATION_ITERATIONS 2", [] { EXPECT_EQ(FLOW_DATA::niter(4), 5); }},
      {"SEDIMENT_COUPLING OFF", [] { EXPECT_FALSE(sed_coupling); }},
      {"BED_LOAD_SCALE_FACTOR 0.5\nSUSP_LOAD_SCALE_FACTOR 2", [] { EXPECT_EQ(bedload_fac, 0.5f); EXPECT_EQ(suspload_fac, 2.0f); }},
      {"SEDIMENT_DENSITY 2.65 g/cm^3", [] { EXPECT_NEAR(rhosed, 2650.0f, 0.01f); }},
      {"SEDIMENT_DENSITY 2600", [] { EXPECT_EQ(rhosed, 2600.0f); }},
      {"SEDIMENT_POROSITY 0.35", [] { EXPECT_EQ(porosity, 0.35f); }},
      {"SEDIMENT_COREY_SHAPE_FACTOR 0.05", [] { EXPECT_EQ(corey, 0.1f); }},
      {"TOTAL_LOAD_CORR_FACTOR_CONSTANT 0.5", [] { EXPECT_EQ(btk_const, 0.5f); EXPECT_EQ(conc_profile, 0); }},
      {"CONCENTRATION_PROFILE ROUSE", [] { EXPECT_EQ(conc_profile_sel, 2); EXPECT_EQ(conc_profile, 2); }},
      {"CONCENTRATION_PROFILE LUND-VRAX", [] { EXPECT_EQ(conc_profile_sel, 3); EXPECT_EQ(conc_profile, 1); }},
      {"CONCENTRATION_PROFILE ROUSE\nCONCENTRATION_PROFILE PARABOLIC", [] { EXPECT_EQ(conc_profile_sel, 1); EXPECT_EQ(conc_profile, 1); }},
      // The later card wins between the constant factor and the profile.
      {"CONCENTRATION_PROFILE ROUSE\nTOTAL_LOAD_CORR_FACTOR_CONSTANT 0.4", [] { EXPECT_EQ(conc_profile, 0); }},
      {"TOTAL_LOAD_CORR_FACTOR_CONSTANT 0.4\nCONCENTRATION_PROFILE ROUSE", [] { EXPECT_EQ(conc_profile, 2); }},
      {"SEDIMENT_CONSTANT_MIX_COEFF 0.02", [] { EXPECT_EQ(mix_coef, 0.02f); EXPECT_TRUE(mix_const_on); }},
      {"SEDIMENT_CONSTANT_MIX_COEFF 0.02\nSCHMIDT_NUMBER 0.7", [] { EXPECT_EQ(schmidt, 0.7f); EXPECT_FALSE(mix_const_on); }},
      {"A_COEFFICIENT_WATANABE 0.3", [] { EXPECT_EQ(a_watanabe, 0.3f); }},
      {"HIDING_EXPOSURE_FORMULA EGIAZAROFF", [] { EXPECT_EQ(hidexp_form, 1); }},
      {"HIDING_EXPOSURE_FORMULATION PARKER", [] { EXPECT_EQ(hidexp_form, 2); }},
      {"HIDING_EXPOSURE_FORMULA WU", [] { EXPECT_EQ(hidexp_form, 3); }},
      {"HIDING_EXPOSURE_FORMULA HAYASHI", [] { EXPECT_EQ(hidexp_form, 0); }},
      {"HIDING_EXPOSURE_COEFF 12", [] { EXPECT_EQ(hidexp_coef, 10.0f); }},
      {"HIDING_EXPOSURE_COEFFICIENT -1", [] { EXPECT_EQ(hidexp_coef, 0.0f); }},
      {"SEDIMENT_FALL_VELOCITY 0.02", [] { EXPECT_EQ(nsed, 1); EXPECT_EQ(nlay, 1); EXPECT_EQ(sed_class(1).ws, 0.02f); EXPECT_EQ(sed_class(1).ws_form, 1); }},
      {"SEDIMENT_FALL_VELOCITIES 2 0.01 0.03", [] { EXPECT_EQ(nsed, 2); EXPECT_EQ(sed_class(2).ws, 0.03f); EXPECT_EQ(sed_class(1).ws_form, 1); }},
      // The formula card acts on the classes already made.
      {"FALL_VELOCITY_FORMULA SOULSBY", [] { EXPECT_FALSE(sed_class.allocated()); }},
      {"SEDIMENT_FALL_VELOCITIES 2 0.01 0.03\nSEDIMENT_FALL_VEL_FORM WU", [] { EXPECT_EQ(sed_class(1).ws_form, 3); EXPECT_EQ(sed_class(2).ws_form, 3); }},
      {"CONSTANT_GRAIN_SIZE 0.2", [] { EXPECT_EQ(nsed, 1); EXPECT_EQ(nlay, 1); EXPECT_TRUE(const_size_on); EXPECT_EQ(sed_class(1).diameter, 0.2f); EXPECT_EQ(bed_layer.size(), 1); }},
      {"SEDIMENT_GRAIN_SIZE 0.3 m", [] { EXPECT_FLOAT_EQ(sed_class(1).diameter, 300.0f); EXPECT_FALSE(d50_var_on); }},
      {"TRANSPORT_GRAIN_SIZE 0.25", [] { EXPECT_TRUE(d50_var_on); EXPECT_TRUE(trans_size_on); EXPECT_TRUE(single_size); }},
      {"SEDIMENT_SIZE_CLASS_NUMBER 0", [] { EXPECT_EQ(nsed, 1); EXPECT_FALSE(sed_class.allocated()); }},
      {"MULTIPLE_GRAIN_SIZES 3 0.5 0.1 0.2", [] {
         // The first number on the card is the count, not a size, so "3 0.5 0.1 0.2" makes three
         // classes.
         EXPECT_EQ(nsed, 3);
         // Classes are held in ascending order whatever the order on the card: 0.5 0.1 0.2 is
         // stored as 0.1, 0.2, 0.5. A class number therefore refers to the sorted position, not to
         // the place on the card.
         EXPECT_EQ(sed_class(1).diameter, 0.1f);
         EXPECT_EQ(sed_class(3).diameter, 0.5f);
         EXPECT_EQ(sed_class(2).diam_spec, 1);
         // Three classes end the single-size mode. A count above one is not the only thing that
         // does so: the bed composition and layer thickness input cards below also clear this
         // flag.
         EXPECT_FALSE(single_size);
       }},
      {"SEDIMENT_SIZE_CLASS_DIAMETERS 3 0.5 0.1 0.2", [] {
         // The input is unsorted on purpose, and each of its three sizes changes position, so a
         // reader that kept the card's order would fail on all of these checks.
         EXPECT_EQ(sed_class(1).diameter, 0.1f);
         EXPECT_EQ(sed_class(2).diameter, 0.2f);
         EXPECT_EQ(sed_class(3).diameter, 0.5f);
         EXPECT_EQ(sed_class(3).diam_spec, 1);
       }},
      {"SEDIMENT_SIZE_CLASS_LIMITS 4 1.0 0.0625 0.25 0.125", [] {
         // Limits are the edges of the classes, so four of them bound three classes. A single
         // limit bounds none, which is why the fatal table rejects a count of 1.
         EXPECT_EQ(nsed, 3);
         // The limits are sorted first, to 0.0625, 0.125, 0.25, 1.0, and class k then runs from
         // limit k to limit k + 1. Neighbours share an edge: 0.25 is the upper limit of class 2
         // and the lower limit of class 3. Two equal limits would give a class of no width, and
         // the fatal table expects them to stop the run.
         EXPECT_EQ(sed_class(1).diam_lower, 0.0625f);
         EXPECT_EQ(sed_class(1).diam_upper, 0.125f);
         EXPECT_EQ(sed_class(3).diam_lower, 0.25f);
         EXPECT_EQ(sed_class(3).diam_upper, 1.0f);
         // Records that the class came from limits; the cards that list diameters leave 1 here
         // instead.
         EXPECT_EQ(sed_class(2).diam_spec, 2);
       }},
      {"BED_LAYERS_MAX_NUMBER 3\nBED_COMPOSITION_INPUT D35_D50_D90", [] {
         // The composition method is held by each layer, so a card that names no layer has to
         // reach all three. The layer count card comes first in the deck for that reason.
         expect_every_layer([](const bed_layer_rec& l) { EXPECT_EQ(l.comp_method, 3); EXPECT_TRUE(l.specified); });
         EXPECT_FALSE(single_size);
       }},
      {"BED_LAYER_MAX_NUMBER 2\nBED_FRACTIONAL_COMPOSITION_DATASET frac.h5 Bed/Fractions", [] {
         // The file and path are kept once for the whole module, while the method number is stored
         // per layer. The thickness dataset card further down differs, as it stores its file name
         // in each layer.
         EXPECT_EQ(frac_file, "frac.h5");
         EXPECT_EQ(frac_path, "Bed/Fractions");
         expect_every_layer([](const bed_layer_rec& l) { EXPECT_EQ(l.comp_method, 5); });
       }},
      {"BED_LAYERS_MAX_NUMBER 2\nSEDIMENT_STANDARD_DEVIATION 20", [] {
         // The standard deviation is limited on both sides: 20 is lowered to 10 here, and the next
         // row expects 1.0 to be raised to 1.1.
         expect_every_layer([](const bed_layer_rec& l) { EXPECT_EQ(l.sigma, 10.0f); EXPECT_EQ(l.comp_method, 1); });
       }},
      {"SEDIMENT_STANDARD_DEVIATION 1.0", [] { EXPECT_FLOAT_EQ(bed_layer(1).sigma, 1.1f); }},
      {"SEDIMENT_SIZE_CLASS_DIAMETERS 3 0.1 0.2 0.4\nBED_LAYERS_MAX_NUMBER 2\nSEDIMENT_SIZE_CLASS_FRACTIONS 3 2 1 1", [] {
         // The weights 2, 1, 1 need not add up to 1. They do need a positive sum to be normalised,
         // so the fatal table rejects "0 0", and it rejects a negative weight such as -0.1 even
         // where the sum is positive.
         EXPECT_EQ(bed_layer(1).fractions(1), 2.0f);  // weights, normalised by the set-up
         EXPECT_EQ(bed_layer(1).fractions(3), 1.0f);
         expect_every_layer([](const bed_layer_rec& l) { EXPECT_EQ(l.comp_method, 4); EXPECT_TRUE(l.specified); });
       }},
      {"BED_LAYERS_MAX_NUMBER 2\nBED_LAYER_THICKNESS_INPUT LAYER_DATASET", [] {
         expect_every_layer([](const bed_layer_rec& l) { EXPECT_EQ(l.thick_method, 3); });
       }},
      {"BED_LAYERS_MAX_NUMBER 2\nBED_LAYER_THICKNESS_INPUT LAYER", [] {  // in full only
         // LAYER is only the start of LAYER_DATASET, so the method stays 0, where the full word in
         // the row above gives 3. The formulation cards are looser and accept NETWORK or WUX by
         // their first letters. Do not carry the matching rule of one card over to another.
         expect_every_layer([](const bed_layer_rec& l) { EXPECT_EQ(l.thick_method, 0); });
         // The flag is cleared even though the value matched no method, so this effect comes from
         // the card itself and not from the method chosen.
         EXPECT_FALSE(single_size);
       }},
      {"BED_LAYERS_MAX_NUMBER 3\nBED_LAYER_THICKNESS_DATASET thick.h5 Bed/Thick", [] {
         expect_every_layer([](const bed_layer_rec& l) { EXPECT_EQ(l.thick_file, "thick.h5"); EXPECT_EQ(l.thick_method, 3); });
       }},
      {"BED_LAYERS_NUMBER 4", [] { EXPECT_EQ(lay_count, 4); EXPECT_EQ(nlay, 0); }},
      {"BED_LAYER_MAX_NUMBER 2\nBED_LAYER_THICKNESS_CONSTANT 0.2", [] {
         expect_every_layer([](const bed_layer_rec& l) { EXPECT_EQ(l.thick, 0.2f); EXPECT_EQ(l.thick_method, 1); });
       }},
      {"BED_LAYERS_MAX_NUMBER 4\nBED_LAYER_THICKNESSES 2 0.1 0.3", [] {
         // The list length sets lay_count and leaves the maximum alone: two thicknesses on a bed
         // of up to four layers give lay_count 2 and nlay 4.
         EXPECT_EQ(lay_count, 2);
         EXPECT_EQ(nlay, 4);
         // The first layer takes its listed thickness but keeps method 0, unlike
         // BED_LAYER_THICKNESS_CONSTANT, which sets method 1 on each layer including this one.
         EXPECT_EQ(bed_layer(1).thick, 0.1f);
         EXPECT_EQ(bed_layer(1).thick_method, 0);
         // Layers beyond the list repeat its last value: with 0.1 and 0.3 given, layer 4 gets 0.3
         // and counts as having a constant thickness.
         EXPECT_EQ(bed_layer(4).thick, 0.3f);
         EXPECT_EQ(bed_layer(4).thick_method, 1);
       }},
      {"MIXING_LAYER_FORMULATION CONSTANT", [] { EXPECT_TRUE(mixlay_const); }},
      {"MIXING_LAYER_THICKNESS 5 cm", [] { EXPECT_FLOAT_EQ(mixlay_thick, 0.05f); EXPECT_TRUE(mixlay_const); }},
      {"BED_LAYER_MIN_THICKNESS 0.02\nBED_LAYERS_MAX_THICKNESS 0.8", [] { EXPECT_EQ(lay_thick_min, 0.02f); EXPECT_EQ(lay_thick_max, 0.8f); }},
      {"BED_LAYERS_MAX_NUMBER 2\nD16_DATASET Bed/D16", [] {
         expect_every_layer([](const bed_layer_rec& l) {
           // D16 belongs to index 2 of the array that counts from 0. The check runs on both
           // layers, because the card names a percentile but no layer.
           EXPECT_TRUE(l.perc[2].given);
           EXPECT_EQ(l.perc[2].path, "Bed/D16");
           // The card gives only a path, so the file must come from elsewhere. The expected name
           // has to agree with the grid file that the fixture sets up, and it changes with it.
           EXPECT_EQ(l.perc[2].file, "/runs/bay/bay_grid.h5");
         });
         // Only the median switches on a variable grain size: the D50_DATASET row that follows
         // expects true for the same flag.
         EXPECT_FALSE(d50_var_on);
       }},
      {"D50_DATASET Bed/D50", [] { EXPECT_TRUE(d50_var_on); EXPECT_EQ(nlay, 1); EXPECT_TRUE(bed_layer(1).perc[7].given); }},
      {"CUSTOM_DATASET Bed/Custom_D90", [] { EXPECT_TRUE(bed_layer(1).perc[11].given); }},
      {"ADAPTATION_METHOD_TOTAL CONSTANT_TIME", [] { EXPECT_EQ(adapt_tot_method, 2); }},
      {"ADAPTATION_METHOD_TOTAL CONSTANT", [] { EXPECT_EQ(adapt_tot_method, 1); }},  // in full only: unchanged
      {"ADAPTATION_LENGTH_TOTAL -1", [] { EXPECT_EQ(adapt_tot_method, 5); }},
      {"ADAPTATION_LENGTH_TOTAL -2", [] { EXPECT_EQ(adapt_tot_method, 6); }},
      {"ADAPTATION_LENGTH_TOTAL -1.5", [] { EXPECT_EQ(adapt_tot_method, 1); EXPECT_EQ(adapt_len_tot, 0.1f); }},
      {"ADAPTATION_LENGTH_TOTAL 0.05", [] { EXPECT_EQ(adapt_tot_method, 1); EXPECT_EQ(adapt_len_tot, 0.1f); }},
      {"ADAPTATION_LENGTH_TOTAL 25", [] { EXPECT_EQ(adapt_tot_method, 1); EXPECT_EQ(adapt_len_tot, 25.0f); }},
      {"ADAPTATION_TIME_TOTAL 1 min", [] { EXPECT_EQ(adapt_tot_method, 2); EXPECT_FLOAT_EQ(adapt_time_tot, 60.0f); }},
      {"ADAPTATION_EROS_LENGTH_TOTAL 7\nADAPTATION_DEPOS_LENGTH_TOTAL 3", [] { EXPECT_EQ(adapt_eros_len_tot, 7.0f); EXPECT_EQ(adapt_depo_len_tot, 3.0f); }},
      {"ADAPTATION_LENGTH_DATASET adapt.h5 Adapt/Length", [] { EXPECT_EQ(adapt_len_file, "adapt.h5"); EXPECT_EQ(adapt_len_path, "Adapt/Length"); }},
      {"ADAPTATION_METHOD_SUSPENDED GALLAPPATTI", [] { EXPECT_EQ(adapt_sus_method, 7); }},
      {"ADAPTATION_COEFF_SUSPENDED 2", [] { EXPECT_EQ(adapt_sus_method, 5); }},
      {"ADAPTATION_COEFF_METHOD_SUSP 1", [] { EXPECT_EQ(adapt_sus_method, 6); }},
      {"ADAPTATION_COEFF_SUSPENDED 3", [] { EXPECT_EQ(adapt_sus_method, 1); }},
      {"ADAPTATION_COEFFICIENT_SUSPENDED -4", [] { EXPECT_EQ(adapt_alpha, 0.0f); }},
      {"ADAPTATION_LENGTH_SUSPENDED 8\nADAPTATION_TIME_SUSPENDED 3\nADAPTATION_EROS_LENGTH_SUSPENDED 9\nADAPTATION_DEPO_LENGTH_SUSPENDED 4",
       [] { EXPECT_EQ(adapt_len_sus, 8.0f); EXPECT_EQ(adapt_time_sus, 3.0f); EXPECT_EQ(adapt_eros_len_sus, 9.0f); EXPECT_EQ(adapt_depo_len_sus, 4.0f); }},
      {"ADAPTATION_METHOD_BED DEPTH_DEPENDANT", [] { EXPECT_EQ(adapt_bed_method, 5); }},
      {"ADAPTATION_LENGTH_BED -5", [] { EXPECT_EQ(adapt_bed_method, 5); EXPECT_EQ(adapt_depth_fac, 5.0f); EXPECT_EQ(adapt_len_bed, 5.0f); }},
      {"ADAPTATION_LENGTH_BED -5\nADAPTATION_LENGTH_BED 20", [] { EXPECT_EQ(adapt_bed_method, 5); EXPECT_EQ(adapt_depth_fac, 20.0f); }},
      {"ADAPTATION_LENGTH_BED 20", [] { EXPECT_EQ(adapt_bed_method, 1); EXPECT_EQ(adapt_len_bed, 20.0f); }},
      {"ADAPTATION_DEPTH_FACTOR_BED -0.05", [] { EXPECT_EQ(adapt_bed_method, 5); EXPECT_EQ(adapt_depth_fac, 0.1f); }},
      {"ADAPTATION_TIME_BED 4\nADAPTATION_EROS_LENGTH_BED 6\nADAPTATION_DEPO_LENGTH_BED 2",
       [] { EXPECT_EQ(adapt_time_bed, 4.0f); EXPECT_EQ(adapt_eros_len_bed, 6.0f); EXPECT_EQ(adapt_depo_len_bed, 2.0f); }},
      {"USE_AVALANCHING ON", [] { EXPECT_TRUE(aval_on); }},
      {"USE_AVALANCHING ON\nREPOSE_ANGLE 90", [] { EXPECT_FALSE(aval_on); EXPECT_EQ(repose_angle, 90.0f); }},
      {"USE_AVALANCHING ON\nREPOSE_ANGLE 10", [] { EXPECT_TRUE(aval_on); EXPECT_EQ(repose_angle, 10.0f); }},
      {"AVALANCHE_CRITICAL_BEDSLOPE 30", [] { EXPECT_TRUE(aval_on); }},
      {"AVALANCHE_MAX_ITERATIONS 50\nAVALANCHE_RELAXATION_COEFFICIENT 0.3", [] { EXPECT_EQ(aval_maxiter, 50); EXPECT_EQ(aval_relax, 0.3f); }},
      {"BEDSLOPE_DIFFUSION_COEF 0.00001", [] { EXPECT_FALSE(bedslope_on); }},
      {"BEDSLOPE_DIFFUSION_COEF 0.00001\nSLOPE_COEFFICIENT 0.5", [] { EXPECT_FALSE(bedslope_on); EXPECT_EQ(bedslope_coef, 0.5f); }},
      {"BEDSLOPE_TRANSPORT_FORMULATION DEY", [] { EXPECT_EQ(bedslope_form, 1); }},
      {"BEDSLOPE_CAPACITY_FORMULATION BAILARD", [] { EXPECT_EQ(bedslope_form, 2); }},
      {"BEDSLOPE_TRANSPORT_FORMULATION WU", [] { EXPECT_EQ(bedslope_form, 3); }},
      {"BEDSLOPE_BEDLOAD_COEFFICIENT 7\nBEDSLOPE_SUSPENDED_COEFFICIENT -1", [] { EXPECT_EQ(bedslope_bl_coef, 4.0f); EXPECT_EQ(bedslope_sus_coef, 0.0f); }},
      {"HARDBOTTOM_DATASET Bed/Hard", [] { EXPECT_TRUE(hardbot_on); EXPECT_EQ(hardbot_path, "Bed/Hard"); }},
      {"HARDBOTTOM_DATASET Bed/Hard\nHARDBOTTOM_DATASET NONE", [] { EXPECT_FALSE(hardbot_on); }},
      {"SEDIMENT_INFLOW_BC CLEAR_WATER", [] { EXPECT_EQ(sed_inflow_type, 1); EXPECT_EQ(sed_inflow_fac, 0.0f); }},
      {"SEDIMENT_INFLOW_BC INFLOW_RATE\nSEDIMENT_INFLOW_TRANSPORT_RATE 0.3", [] { EXPECT_EQ(sed_inflow_type, 2); EXPECT_EQ(sed_inflow_rate, 0.3f); }},
      {"SEDIMENT_INFLOW_LOADING_FACTOR 0.6\nSEDIMENT_INFLOW_BC CAPACITY", [] { EXPECT_EQ(sed_inflow_type, 1); EXPECT_EQ(sed_inflow_fac, 0.6f); }},
      {"SEDIMENT_SOURCE_CELLSTRING a.h5 River\nSEDIMENT_SOURCE_CELLSTRING b.h5 Creek", [] {
         // Repeated cards add up in the count and in the list of names, in the order read, while
         // the file name is a single value that the last card replaces.
         EXPECT_EQ(n_source_cs, 2);
         EXPECT_EQ(source_cs_file, "b.h5");
         // The extra parentheses are needed because the preprocessor does not treat braces as
         // grouping. Without them the comma between the names would split the macro argument.
         EXPECT_EQ(source_cs_names, (std::vector<std::string>{"River", "Creek"}));
       }},
      {"SEDIMENT_FLUX_CELLSTRING c.h5 Inlet", [] { EXPECT_EQ(n_flux_cs, 1); EXPECT_EQ(flux_cs_names.at(0), "Inlet"); }},
      {"WAVE-INDUCED_SED_TRANS ON\nONSHORE_SED_TRANS_SCALE_FACTOR 0.5\nOFFSHORE_SED_TRANS_SCALE_FACTOR 0.6\n"
       "ROLLER_SED_TRANS_SCALE_FACTOR 0.7\nUNDERTOW_SED_TRANS_SCALE_FACTOR 0.8\nWAVE_ASYM_SED_TRANS_SCALE_FACTOR 0.9",
       [] {
         // The five factors have five different values, so a card that wrote to its neighbour's
         // variable would be noticed. With equal values such a mix-up would pass.
         EXPECT_TRUE(wave_sed_on);
         EXPECT_EQ(onshore_fac, 0.5f);
         EXPECT_EQ(offshore_fac, 0.6f);
         EXPECT_EQ(roller_fac, 0.7f);
         EXPECT_EQ(undertow_fac, 0.8f);
         EXPECT_EQ(asym_fac, 0.9f);
       }},
      {"CONSTANT_WAVE_HEIGHT 1.2\nCONSTANT_WAVE_PERIOD 8\nCONSTANT_WAVE_DIRECTION 45", [] {
         // The three wave cards are read together, so this shows that the flag is on after all of
         // them and not which one sets it.
         EXPECT_TRUE(const_wave_on);
         EXPECT_EQ(const_whgt, 1.2f);
         EXPECT_EQ(const_wper, 8.0f);
         EXPECT_EQ(const_wdir, 45.0f);
       }},
  };
  for (const auto& c : cases) {
    // Names the deck in the message of any failure below, including those raised inside the check,
    // which could not otherwise be told apart by row.
    SCOPED_TRACE(c.cards);
    // Rows must not see each other's classes, layers or flags. The row that expects
    // FALL_VELOCITY_FORMULA to leave sed_class unallocated would fail if classes from an earlier
    // row were still there.
    qel::test::fresh_sediment_module();
    // The sediment iteration cards write to niter(4), which belongs to the flow module, so the
    // array must exist before the cards are read. The test for an existing array avoids allocating
    // it again on later rows.
    if (!FLOW_DATA::niter.allocated()) FLOW_DATA::niter.allocate(5);
    // The reader returns the words it did not recognise, so an empty list shows that each card in
    // the row is known. This says nothing about warnings: a known card with a poor value also
    // returns an empty list.
    EXPECT_TRUE(read_sediment_cards(c.cards).empty());
    c.check();
  }
}

// Each word misses the percentile pattern in its own way: 25 has no slot, 5 has a slot but is
// written with one digit, X0 is not a number, and the last word has a letter too many.
TEST_F(SedimentCards, WordsThatAreNotSedimentCards) {
  const auto not_found =
      read_sediment_cards("SEDIMENT_NONSENSE 1\nD25_DATASET Bed/D25\nD5_DATASET Bed/D5\nDX0_DATASET a\nD50_DATASETS a\n");
  // The list keeps the order of the input, which also shows that reading goes on after an unknown
  // word.
  EXPECT_EQ(not_found, (std::vector<std::string>{"SEDIMENT_NONSENSE", "D25_DATASET", "D5_DATASET", "DX0_DATASET",
                                                 "D50_DATASETS"}));
  // A rejected word must leave no trace. A near miss such as D50_DATASETS may neither create
  // layers nor switch on the variable grain size, as the correct word would.
  EXPECT_FALSE(bed_layer.allocated());
  EXPECT_FALSE(d50_var_on);
}

// Warnings leave the run going and must appear with the same text in the diagnostic file and on
// the console.
TEST_F(SedimentCards, WarningsAreWrittenVerbatim) {
  struct Case { const char* cards; std::vector<std::string> lines; };
  // Spaces before a number are part of the expected text. Plain decimal values fill 12 characters,
  // so 0.2500000 has three spaces in front and 10.00000 has four. Rows that list only the first
  // line of a message do not check what follows it.
  const Case cases[] = {
      {"MORPH_ACCEL_FACTOR 50", {"WARNING: Morphologic acceleration factor set above", "   the recommended upper limit of 30"}},
      {"SEDIMENT_POROSITY 0.25",
       {"WARNING: Extremely low sediment porosity specified", "   Porosity:   0.2500000", "  Consider using a larger value",
        "  Note: The sediment porosity is not a calibration parameter"}},
      {"SEDIMENT_POROSITY 0.5",
       {"WARNING: Extremely high sediment porosity specified", "   Porosity:   0.5000000",
        "  Note: The sediment porosity is not a calibration parameter"}},
      {"SEDIMENT_COREY_SHAPE_FACTOR 0.2", {"WARNING: Relatively small Corey shape factor specified", "   Corey Shape Factor:   0.2000000"}},
      {"SEDIMENT_COREY_SHAPE_FACTOR 1.5", {"WARNING: Corey shape factor cannot be greater than 1.0", "  Setting to 1.0"}},
      {"TOTAL_LOAD_CORR_FACTOR_CONSTANT 2", {"WARNING: Total-load correction factor set larger than 1.0", "  Limiting to 1.0"}},
      {"TOTAL_LOAD_CORR_FACTOR_CONSTANT 0.001",
       {"WARNING: Total-load correction factor set to unrealistically", "  small value lower than 0.01", "  Limiting to 0.01"}},
      {"REPOSE_ANGLE 10", {"WARNING: Extremely small input avalanching bed-slope angle:", " Repose angle:    10.00000"}},
      {"SED_TRAN_CALC_INTERVAL 1", {"WARNING: Card has no effect: SED_TRAN_CALC_INTERVAL"}},
      {"MORPH_UPDATE_INTERVAL 1", {"WARNING: Card has no effect: MORPH_UPDATE_INTERVAL"}},
      {"BEDSLOPE_TRANSPORT_FORMULATION WU", {"WARNING: Bed-slope formulation WU selects no bed-slope correction of the transport"}},
      {"BEDSLOPE_TRANSPORT_FORMULATION STEEP", {"WARNING: Invalid value for card: BEDSLOPE_TRANSPORT_FORMULATION", "  Value: STEEP"}},
      {"ADAPTATION_METHOD_BED FAST", {"WARNING: Invalid value for card: ADAPTATION_METHOD_BED", "  Value: FAST"}},
      {"SEDIMENT_INFLOW_BC NONE", {"WARNING: Invalid value for card: SEDIMENT_INFLOW_BC"}},
      {"FALL_VELOCITY_FORMULA STOKES", {"WARNING: Invalid value for card: FALL_VELOCITY_FORMULA"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cards);
    // The file scope and the console capture are made anew for each row and before the cards are
    // read. Made outside the loop, they could let a warning from an earlier row satisfy a later
    // one; made after the reading, they would miss the text.
    qel::test::DiagFileScope scope;
    qel::ConsoleCapture capture;
    qel::test::fresh_sediment_module();
    read_sediment_cards(c.cards);
    std::string joined;
    // Joining the lines with line ends and searching once demands that they stand next to each
    // other, in order and with nothing after them on the line. Separate searches would accept them
    // scattered or reversed.
    for (const auto& l : c.lines) joined += l + "\n";
    EXPECT_THAT(scope.text(), HasSubstr(joined));
    EXPECT_THAT(capture.text(), HasSubstr(joined));
  }
}

// These inputs end the run, where milder ones are limited or only warned about. Porosity shows the
// steps: 0.25 and 0.5 give warnings, while -0.2, 1.0 and 1.5 stop.
TEST_F(SedimentCards, FatalInputEndsTheRunWithItsMessage) {
  struct Case { const char* cards; std::vector<std::string> lines; };
  // Messages name the card as the deck spells it, synonyms included, and show the value after unit
  // conversion: 1.5 m is reported as 1500.000 mm. The size 0.0009 appears as 8.9999998E-04 because
  // single precision cannot hold it exactly. The deck with three fall velocities announced and two
  // given has another card after it, which shows that a missing value is not taken from the next
  // line.
  const Case cases[] = {
      {"SED_TRAN_FORMULATION A-D", {"ERROR: A-D model is currently not supported in the inline model"}},
      {"SED_TRAN_FORMULATION NONSENSE", {"ERROR: Invalid value for card: SED_TRAN_FORMULATION", "  Unknown transport formula: NONSENSE"}},
      {"TRANSPORT_FORMULA XX", {"ERROR: Invalid value for card: TRANSPORT_FORMULA", "  Unknown transport formula: XX"}},
      {"MORPH_ACCEL_FACTOR 0.5", {"ERROR: Invalid value for morphologic acceleration factor", "  Must be larger than 1.0 or equal to 0.0"}},
      {"MORPH_ACCEL_FACTOR -1", {"ERROR: Invalid value for morphologic acceleration factor"}},
      {"SEDIMENT_FALL_VELOCITIES 2 0.01 0.02\nSEDIMENT_FALL_VELOCITY 0.02", {"ERROR: Use SEDIMENT_FALL_VELOCITIES for multiple sediment sizes"}},
      {"SEDIMENT_SIZE_CLASS_NUMBER 3\nSEDIMENT_SIZE_CLASS_DIAMETERS 2 0.1 0.2",
       {"ERROR: Number of sediment classes is defined incorrectly", "  Check card: SEDIMENT_SIZE_CLASS_DIAMETER",
        "   Card read: SEDIMENT_SIZE_CLASS_DIAMETERS on line           2"}},
      {"SEDIMENT_SIZE_CLASS_NUMBER 3\nSEDIMENT_SIZE_CLASS_FRACTIONS 2 0.5 0.5",
       {"ERROR: Number of sediment classes is defined incorrectly", "  Check card: SEDIMENT_SIZE_CLASS_DIAMETER",
        "   Card read: SEDIMENT_SIZE_CLASS_FRACTIONS on line           2"}},
      {"SEDIMENT_SIZE_CLASS_FRACTIONS 2 0 0", {"ERROR: Invalid size class fractions: SEDIMENT_SIZE_CLASS_FRACTIONS"}},
      {"SEDIMENT_SIZE_CLASS_FRACTIONS 2 0.5 -0.1", {"ERROR: Invalid size class fractions: SEDIMENT_SIZE_CLASS_FRACTIONS"}},
      {"SEDIMENT_GRAIN_SIZE -0.2", {"ERROR: Invalid grain size: SEDIMENT_GRAIN_SIZE", "   Diameter (mm):  -0.2000000"}},
      {"CONSTANT_GRAIN_SIZE 0", {"ERROR: Invalid grain size: CONSTANT_GRAIN_SIZE"}},
      {"TRANSPORT_GRAIN_SIZE -1", {"ERROR: Invalid grain size: TRANSPORT_GRAIN_SIZE"}},
      {"MULTIPLE_GRAIN_SIZES 2 0.1 -0.3", {"ERROR: Invalid grain size: MULTIPLE_GRAIN_SIZES"}},
      {"SEDIMENT_SIZE_CLASS_DIAMETERS 2 0.0 0.3", {"ERROR: Invalid grain size: SEDIMENT_SIZE_CLASS_DIAMETERS"}},
      {"SEDIMENT_SIZE_CLASS_LIMITS 3 0.1 0.2 0.2", {"ERROR: Invalid grain size limits: SEDIMENT_SIZE_CLASS_LIMITS"}},
      {"SEDIMENT_SIZE_CLASS_LIMITS 1 0.1", {"ERROR: Invalid count on card: SEDIMENT_SIZE_CLASS_LIMITS"}},
      {"MULTIPLE_GRAIN_SIZES 0", {"ERROR: Invalid count on card: MULTIPLE_GRAIN_SIZES"}},
      {"BED_LAYER_THICKNESS_LIST 0", {"ERROR: Invalid count on card: BED_LAYER_THICKNESS_LIST"}},
      {"SEDIMENT_FALL_VELOCITIES 3 0.01 0.02\nSEDIMENT_GRAIN_SIZE 0.2", {"ERROR: Could not read value of card:", "SEDIMENT_FALL_VELOCITIES"}},
      {"CUSTOM_DATASET Bed/Custom_D25", {"ERROR: Invalid percentile dataset on card: CUSTOM_DATASET", "  Path: Bed/Custom_D25"}},
      {"SEDIMENT_POROSITY\nSEDIMENT_DENSITY 2650", {"ERROR: Could not read value of card:", "SEDIMENT_POROSITY"}},
      {"SEDIMENT_POROSITY NaN", {"ERROR: Could not read value of card:", "SEDIMENT_POROSITY"}},
      {"ADAPTATION_LENGTH_DATASET adapt.h5", {"ERROR: Could not read value of card:", "ADAPTATION_LENGTH_DATASET"}},
      // A count far beyond the values given is missing its values; the list
      // is never sized from the count alone.
      {"MULTIPLE_GRAIN_SIZES 2000000000 0.1 0.2", {"ERROR: Could not read value of card:", "MULTIPLE_GRAIN_SIZES"}},
      {"BED_LAYER_THICKNESS_LIST 2000000000 1 2", {"ERROR: Could not read value of card:", "BED_LAYER_THICKNESS_LIST"}},
      // Grain sizes from clay to boulders, nothing finer or coarser.
      {"SEDIMENT_GRAIN_SIZE 0.0009", {"ERROR: Invalid grain size: SEDIMENT_GRAIN_SIZE", "   Diameter (mm):   8.9999998E-04"}},
      {"SEDIMENT_GRAIN_SIZE 1.5 m", {"ERROR: Invalid grain size: SEDIMENT_GRAIN_SIZE", "   Diameter (mm):    1500.000"}},
      {"MULTIPLE_GRAIN_SIZES 2 0.2 2000", {"ERROR: Invalid grain size: MULTIPLE_GRAIN_SIZES"}},
      {"SEDIMENT_SIZE_CLASS_BEGIN\n  DIAMETER 1e-5\nSEDIMENT_SIZE_CLASS_END", {"ERROR: Invalid grain size: SEDIMENT_SIZE_CLASS_BEGIN: DIAMETER"}},
      // Values the equations cannot use: each names the card and the value.
      {"REPOSE_ANGLE -10", {"ERROR: Invalid value for card: REPOSE_ANGLE", "   Value:   -10.00000", "  Must be larger than 0"}},
      {"AVALANCHE_CRITICAL_BEDSLOPE 0", {"ERROR: Invalid value for card: AVALANCHE_CRITICAL_BEDSLOPE", "   Value:   0.0000000E+00"}},
      {"SEDIMENT_POROSITY 1.5", {"ERROR: Invalid value for card: SEDIMENT_POROSITY", "   Value:    1.500000", "  Must lie in 0 <= porosity < 1"}},
      {"SEDIMENT_POROSITY 1.0", {"ERROR: Invalid value for card: SEDIMENT_POROSITY"}},
      {"SEDIMENT_POROSITY -0.2", {"ERROR: Invalid value for card: SEDIMENT_POROSITY"}},
      {"SCHMIDT_NUMBER 0", {"ERROR: Invalid value for card: SCHMIDT_NUMBER", "   Value:   0.0000000E+00", "  Must be larger than 0"}},
      {"SCHMIDT_NUMBER -0.5", {"ERROR: Invalid value for card: SCHMIDT_NUMBER"}},
      {"SEDIMENT_CONSTANT_MIX_COEFF -1", {"ERROR: Invalid value for card: SEDIMENT_CONSTANT_MIX_COEFF", "   Value:   -1.000000", "  Must not be negative"}},
      {"CONSTANT_WAVE_PERIOD 0", {"ERROR: Invalid value for card: CONSTANT_WAVE_PERIOD", "   Value:   0.0000000E+00", "  Must be larger than 0"}},
      {"CONSTANT_WAVE_HEIGHT -0.5", {"ERROR: Invalid value for card: CONSTANT_WAVE_HEIGHT", "   Value:  -0.5000000", "  Must not be negative"}},
      {"BED_LOAD_SCALE_FACTOR -1", {"ERROR: Invalid value for card: BED_LOAD_SCALE_FACTOR"}},
      {"SUSP_LOAD_SCALE_FACTOR -1", {"ERROR: Invalid value for card: SUSP_LOAD_SCALE_FACTOR"}},
      {"BED_LAYERS_MIN_THICKNESS -0.05", {"ERROR: Invalid value for card: BED_LAYERS_MIN_THICKNESS"}},
      {"BED_LAYER_MAX_THICKNESS -1", {"ERROR: Invalid value for card: BED_LAYER_MAX_THICKNESS"}},
      {"SEDIMENT_INFLOW_LOADING_FACTOR -5", {"ERROR: Invalid value for card: SEDIMENT_INFLOW_LOADING_FACTOR"}},
      {"SEDIMENT_INFLOW_TRANSPORT_RATE -0.1", {"ERROR: Invalid value for card: SEDIMENT_INFLOW_TRANSPORT_RATE"}},
      // Adaptation lengths and times divide the coefficient: finite and
      // larger than 0 (the total length's selectors -1 and -2 and the bed
      // length's depth multiples stay).
      {"ADAPTATION_TIME_TOTAL 0", {"ERROR: Invalid value for card: ADAPTATION_TIME_TOTAL", "   Value:   0.0000000E+00", "  An adaptation length or time must be finite and larger than 0"}},
      {"ADAPTATION_TIME_SUSPENDED -3", {"ERROR: Invalid value for card: ADAPTATION_TIME_SUSPENDED"}},
      {"ADAPTATION_TIME_BED 0", {"ERROR: Invalid value for card: ADAPTATION_TIME_BED"}},
      {"ADAPTATION_LENGTH_SUSPENDED 0", {"ERROR: Invalid value for card: ADAPTATION_LENGTH_SUSPENDED"}},
      {"ADAPTATION_EROS_LENGTH_TOTAL -7", {"ERROR: Invalid value for card: ADAPTATION_EROS_LENGTH_TOTAL"}},
      {"ADAPTATION_DEPOS_LENGTH_TOTAL 0", {"ERROR: Invalid value for card: ADAPTATION_DEPOS_LENGTH_TOTAL"}},
      {"ADAPTATION_EROS_LENGTH_SUSPENDED 0", {"ERROR: Invalid value for card: ADAPTATION_EROS_LENGTH_SUSPENDED"}},
      {"ADAPTATION_DEPO_LENGTH_SUSPENDED -1", {"ERROR: Invalid value for card: ADAPTATION_DEPO_LENGTH_SUSPENDED"}},
      {"ADAPTATION_EROS_LENGTH_BED 0", {"ERROR: Invalid value for card: ADAPTATION_EROS_LENGTH_BED"}},
      {"ADAPTATION_DEPO_LENGTH_BED -2", {"ERROR: Invalid value for card: ADAPTATION_DEPO_LENGTH_BED"}},
      {"ADAPTATION_LENGTH_BED 0", {"ERROR: Invalid value for card: ADAPTATION_LENGTH_BED"}},
  };
  // Hands each deck and its lines to the shared helper. This loop has no reset, capture or trace
  // of its own, so how a stop is caught and compared is decided there for all rows.
  for (const auto& c : cases) qel::test::expect_cards_stop_with(c.cards, c.lines);
}
