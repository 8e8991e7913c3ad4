// sediment_cards.cpp - READ_SEDIMENT_CARD: the sediment module's cards.
//
// A card word is compared exactly, case-sensitively, with each keyword; a
// percentile dataset card "Dnn_DATASET" is tried after every named keyword.
// Values are read from the card's own line (lists may go on to the next
// lines, never onto a card). Name values are matched against the module's
// name tables by their first two or three letters or in full, as each card
// says. Grain diameters are held in mm, sediment times in hours.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "SED_DATA.h"
#include "base/card_values.h"
#include "base/input_bounds.h"
#include "base/messages.h"
#include "base/math_lib.h"
#include "base/strings.h"
#include "base/text_format.h"
#include "base/text_lines.h"
#include "base/text_list.h"
#include "base/unitconv.h"
#include "sediment/sediment.h"
#include "sediment/sediment_cards.h"

using namespace SED_DATA;
using qel::text::free_line;
using sedcards::match_name;
using sedcards::name_value;
using sedcards::refuse_value;

using qel::read_card_unit_value;

namespace {

// ---- Value forms ------------------------------------------------------------------------

bool on_off(bool& flag) {
  int status = 0;
  READ_ON_OFF_CARD(qel::card_unit(), flag, status);
  return status == 0;
}

float real_value(std::string_view card) {
  float v = 0.0f;
  qel::read_card_value(card, v);
  return v;
}

int int_value(std::string_view card) {
  int v = 0;
  qel::read_card_value(card, v);
  return v;
}

void dataset(std::string& file, std::string& path) {
  READ_DATASET_CARD(qel::card_unit(), GRID_DATA::grid_file, RUN_DATA::flow_path, file, path);
}

// The count of a list card, refused below `least`.
int list_count(std::string_view card, int least) {
  const int n = int_value(card);
  if (n < least)
    DIAG_ERROR("Invalid count on card: " + std::string(card), free_line({"  Count: ", n}),
               free_line({"  At least", least, " values are needed"}));
  return n;
}

// The n values of a list card (word, count, values). The list grows with
// the values read, so that a count beyond the values given stops the run
// instead of sizing a list from the count alone.
std::vector<float> list_values(std::string_view card, int n) {
  qel::text::LineFile& unit = qel::card_unit();
  unit.backspace();
  qel::text::ListCursor cursor(unit);
  std::string word;
  int count = 0;
  std::vector<float> values;
  qel::text::ListStatus s = cursor.read_all(word, count);
  for (int k = 0; k < n && s == qel::text::ListStatus::ok; ++k) {
    float v = 0.0f;
    s = cursor.read(v);
    values.push_back(v);
  }
  if (s != qel::text::ListStatus::ok) qel::card_value_missing(card);
  return values;
}

// A name card whose word matches nothing keeps its setting and says so.
void unknown_name(std::string_view card, std::string_view word) {
  DIAG_WARNING("Invalid value for card: " + std::string(card), "  Value: " + std::string(word),
               "  The setting is unchanged");
}

[[noreturn]] void unknown_formula(std::string_view card, std::string_view word) {
  DIAG_ERROR("Invalid value for card: " + std::string(card), "  Unknown transport formula: " + std::string(word));
}

// The guards of values no run can use. Each is written so that a value that
// is not a number fails it too.
float not_negative(std::string_view card, float v) {
  if (!(v >= 0.0f) || std::isinf(v)) refuse_value(card, v, "  Must not be negative");
  return v;
}
float positive(std::string_view card, float v) {
  if (!(v > 0.0f) || std::isinf(v)) refuse_value(card, v, "  Must be larger than 0");
  return v;
}

void sorted_diameters(std::string_view card, std::vector<float>& v) {
  SORT_INDEX(static_cast<int>(v.size()), v.data());
  for (float d : v) sedcards::check_diameter(d, card);
}

// ---- General switches, time and iteration control -------------------------------------

void sed_transport_card(std::string_view card) { on_off(sed_on); }

void sed_formulation_card(std::string_view card) {
  const std::string word = name_value(card);
  const int c = match_name(sed_model_names, 1, 5, word, 3);
  if (c < 0) unknown_formula(card, word);
  if (c == 4) cap_form = 3;
  // LUND_VRAX as a model name selects the van Rijn capacity (2), not the
  // LUND-VRAX capacity (1): kept as card files written for it expect.
  if (c == 5) cap_form = 2;
  sed_model = std::min(c, 3);
  if (sed_model == 2) DIAG_ERROR("A-D model is currently not supported in the inline model");
}

void no_effect_card(std::string_view card) {
  DIAG_WARNING("Card has no effect: " + std::string(card), "  Sediment transport and bed change are computed every step");
}

void capacity_card(std::string_view card) {
  const std::string word = name_value(card);
  const int c = match_name(cap_names, 1, 5, word, 2);
  if (c < 0) unknown_formula(card, word);
  cap_form = c;
}

void morph_accel_card(std::string_view card) {
  const float f = real_value(card);
  if (f < 0.0f || (f > 1.0e-6f && f < 0.999999f) || std::isnan(f))
    DIAG_ERROR("Invalid value for morphologic acceleration factor", "  Must be larger than 1.0 or equal to 0.0");
  // Beyond ten thousand the bed moves metres a step and the flow it steers
  // fails; such a factor is a slipped digit.
  qel::check_card_range(card, f, 0.0f, static_cast<float>(qel::bounds::morph_factor));
  if (f > 30.0f) DIAG_WARNING("Morphologic acceleration factor set above", "   the recommended upper limit of 30");
  morph_fac = std::max(f, 0.0f);
}

// OFF: the bed starts to change when the ramp ends; the set-up takes the ramp
// duration the flow cards leave, wherever the ramp card stands.
void morph_during_ramp_card(std::string_view card) {
  on_off(morph_on);
  if (!morph_on) morph_after_ramp = true;
}

void morph_start_card(std::string_view card) {
  morph_start = std::max(read_card_unit_value("days", "hours"), 0.0f);
  morph_after_ramp = false;
}

void bedcomp_card(std::string_view card) { on_off(bedcomp_on); }
void bedcomp_start_card(std::string_view card) {
  bedcomp_start = std::max(read_card_unit_value("days", "hours"), 0.0f);
}
void balance_card(std::string_view card) { on_off(sed_balance_on); }
void max_iter_card(std::string_view card) { sed_maxiter = std::max(int_value(card), 5); }

// The solver iterations of the sediment equation (equation 4), given by card.
void conc_iter_card(std::string_view card) {
  const int n = std::max(int_value(card), 5);
  if (!FLOW_DATA::niter.allocated()) FLOW_DATA::niter.allocate(5);
  if (!FLOW_DATA::niter_set.allocated()) FLOW_DATA::niter_set.allocate(5);
  FLOW_DATA::niter(4) = n;
  FLOW_DATA::niter_set(4) = n;
}

void coupling_card(std::string_view card) { on_off(sed_coupling); }

// ---- Properties, capacity, profile, hiding, mixing, settling ------------------------------

// A negative factor would turn every capacity to 0 without a word.
void bedload_fac_card(std::string_view card) { bedload_fac = not_negative(card, real_value(card)); }
void suspload_fac_card(std::string_view card) { suspload_fac = not_negative(card, real_value(card)); }
// No grain is denser than 1e5 kg/m^3 (osmium is 22,600): a larger value is
// a unit mistaken, and would take every settling and capacity formula
// beyond single precision.
constexpr float max_sediment_density = 1.0e5f;  // kg/m^3

void density_card(std::string_view card) {
  rhosed = read_card_unit_value("kg/m^3", "kg/m^3");
  if (!(rhosed <= max_sediment_density)) refuse_value(card, rhosed, "  Must be at most 100000 kg/m^3");
}

void porosity_card(std::string_view card) {
  // The bed change divides by the solids fraction 1 - porosity: a porosity
  // of 1 or more reverses or blows up every change, a negative one shrinks it.
  porosity = real_value(card);
  if (!(porosity >= 0.0f && porosity < 1.0f)) refuse_value(card, porosity, "  Must lie in 0 <= porosity < 1");
  if (porosity < 0.3f)
    DIAG_WARNING("Extremely low sediment porosity specified", free_line({"  Porosity: ", porosity}),
                 "  Consider using a larger value", "  Note: The sediment porosity is not a calibration parameter");
  if (porosity > 0.46f)
    DIAG_WARNING("Extremely high sediment porosity specified", free_line({"  Porosity: ", porosity}),
                 "  Note: The sediment porosity is not a calibration parameter");
}

void corey_card(std::string_view card) {
  const float v = real_value(card);
  if (v < 0.3f) DIAG_WARNING("Relatively small Corey shape factor specified", free_line({"  Corey Shape Factor: ", v}));
  if (v > 1.0f) DIAG_WARNING("Corey shape factor cannot be greater than 1.0", "  Setting to 1.0");
  corey = std::max(std::min(v, 1.0f), 0.1f);
}

void btk_const_card(std::string_view card) {
  btk_const = real_value(card);
  if (btk_const > 1.0f) {
    DIAG_WARNING("Total-load correction factor set larger than 1.0", "  Limiting to 1.0");
    btk_const = 1.0f;
  }
  if (btk_const < 0.01f) {
    DIAG_WARNING("Total-load correction factor set to unrealistically ", "  small value lower than 0.01",
                 "  Limiting to 0.01");
    btk_const = 0.01f;
  }
  conc_profile = 0;
}

// Any word outside the table gives the exponential profile.
void profile_card(std::string_view card) {
  const int c = match_name(profile_names, 1, 4, name_value(card), 3);
  conc_profile_sel = c > 0 ? c : 1;
  conc_profile = (conc_profile_sel == 1 || conc_profile_sel == 3) ? 1 : 2;
}

void schmidt_card(std::string_view card) {
  // The diffusivity is the eddy viscosity over the Schmidt number.
  schmidt = positive(card, real_value(card));
  mix_const_on = false;
}

void mix_coef_card(std::string_view card) {
  mix_coef = not_negative(card, real_value(card));
  mix_const_on = true;
}

// A negative coefficient turns every capacity to 0 without a word.
void watanabe_card(std::string_view card) { a_watanabe = not_negative(card, real_value(card)); }

// EGIAZAROFF, PARKER and WU by their first two letters; any other word: none.
void hiding_card(std::string_view card) {
  const std::string w = name_value(card).substr(0, 2);
  hidexp_form = w == "EG" ? 1 : w == "PA" ? 2 : w == "WU" ? 3 : 0;
}

void hiding_coef_card(std::string_view card) { hidexp_coef = std::max(std::min(real_value(card), 10.0f), 0.0f); }

// Acts on the classes made so far.
void fall_formula_card(std::string_view card) {
  const std::string word = name_value(card);
  const std::string w = word.substr(0, 2);
  int form = 0;
  if (w == "SO") form = 2;
  if (w == "WU") form = 3;
  if (form == 0) return unknown_name(card, word);
  for (int k = 1; k <= (sed_class.allocated() ? sed_class.size() : 0); ++k) sed_class(k).ws_form = form;
}

void fall_velocity_card(std::string_view card) {
  const float ws = read_card_unit_value("m/s", "m/s");
  if (nsed > 1) DIAG_ERROR("Use SEDIMENT_FALL_VELOCITIES for multiple sediment sizes");
  nlay = 1;
  nsed = 1;
  GROW_SIZE_CLASSES();
  sed_class(1).ws = ws;
  sed_class(1).ws_form = 1;
}

void fall_velocities_card(std::string_view card) {
  const int n = list_count(card, 1);
  const std::vector<float> v = list_values(card, n);
  nsed = n;
  GROW_SIZE_CLASSES();
  for (int k = 1; k <= n; ++k) {
    sed_class(k).ws = v[static_cast<size_t>(k - 1)];
    sed_class(k).ws_form = 1;
  }
}

// ---- Size classes and grain size ----------------------------------------------------------

void size_class_block_card(std::string_view) { READ_SIZE_CLASS_BLOCK(); }

// One class in one layer of diameter d (mm).
void single_grain(std::string_view card, float d) {
  sedcards::check_diameter(d, card);
  nsed = 1;
  nlay = 1;
  single_size = true;
  GROW_SIZE_CLASSES();
  GROW_BED_LAYERS();
  sed_class(1).diameter = d;
}

void constant_size_card(std::string_view card) {
  single_grain(card, read_card_unit_value("mm", "mm"));
  const_size_on = true;
  d50_var_on = false;
  d50_size_on = false;
}

void grain_size_card(std::string_view card) {
  single_grain(card, read_card_unit_value("mm", "mm"));
  d50_var_on = false;
}

void transport_size_card(std::string_view card) {
  single_grain(card, read_card_unit_value("mm", "mm"));
  d50_var_on = true;
  trans_size_on = true;
  d50_size_on = false;
}

void class_number_card(std::string_view card) { nsed = std::max(int_value(card), 1); }

void multiple_sizes_card(std::string_view card) {
  const int n = list_count(card, 1);
  std::vector<float> v = list_values(card, n);
  sorted_diameters(card, v);
  nsed = n;
  GROW_SIZE_CLASSES();
  for (int k = 1; k <= n; ++k) {
    sed_class(k).diameter = v[static_cast<size_t>(k - 1)];
    sed_class(k).diam_spec = 1;  // so the set-up finds the sizes given
  }
  single_size = false;
}

void class_diameters_card(std::string_view card) {
  const int n = list_count(card, 1);
  if (n < nsed) sedcards::fraction_count_error("  ", card, n);
  std::vector<float> v = list_values(card, n);
  sorted_diameters(card, v);
  nsed = n;
  GROW_SIZE_CLASSES();
  for (int k = 1; k <= n; ++k) {
    sed_class(k).diameter = v[static_cast<size_t>(k - 1)];
    sed_class(k).diam_spec = 1;
  }
  single_size = false;
}

void class_limits_card(std::string_view card) {
  const int n = list_count(card, 2);
  std::vector<float> v = list_values(card, n);
  sorted_diameters(card, v);
  for (int k = 1; k < n; ++k)
    if (!(v[static_cast<size_t>(k)] > v[static_cast<size_t>(k - 1)]))
      DIAG_ERROR("Invalid grain size limits: " + std::string(card), free_line({"  Limit (mm): ", v[static_cast<size_t>(k)]}),
                 "  Size class limits must increase");
  nsed = n - 1;
  GROW_SIZE_CLASSES();
  for (int k = 1; k <= nsed; ++k) {
    sed_class(k).diam_lower = v[static_cast<size_t>(k - 1)];
    sed_class(k).diam_upper = v[static_cast<size_t>(k)];
    sed_class(k).diam_spec = 2;  // so the set-up finds the sizes given
  }
  single_size = false;
}

// ---- Bed layers, thickness, composition, mixing layer ------------------------------------

void bed_layer_block_card(std::string_view) { READ_BED_LAYER_BLOCK(); }

void for_every_layer(const std::function<void(bed_layer_rec&)>& f) {
  for (int l = 1; l <= bed_layer.size(); ++l) f(bed_layer(l));
}

void composition_card(std::string_view card) {
  GROW_BED_LAYERS();
  const std::string word = name_value(card);
  const int c = match_name(comp_names, 1, 6, word, 3);
  if (c > 0) bed_layer(1).comp_method = c;
  else unknown_name(card, word);
  const int method = bed_layer(1).comp_method;
  for_every_layer([&](bed_layer_rec& l) {
    l.comp_method = method;
    l.specified = true;
  });
  single_size = false;
}

void fraction_dataset_card(std::string_view card) {
  qel::read_card_file_and_path(card, frac_file, frac_path);
  GROW_BED_LAYERS();
  for_every_layer([](bed_layer_rec& l) {
    l.comp_method = 5;
    l.specified = true;
  });
  single_size = false;
}

// The geometric standard deviation is dimensionless; a unit word, if given,
// is read as a length in mm as card files have always written it.
void sigma_card(std::string_view card) {
  GROW_BED_LAYERS();
  const float sigma = std::clamp(read_card_unit_value("mm", "mm"), 1.1f, 10.0f);
  for_every_layer([&](bed_layer_rec& l) {
    l.sigma = sigma;
    l.comp_method = 1;
    l.specified = true;
  });
}

// Weights of the classes in layer 1, normalised by the set-up.
void class_fractions_card(std::string_view card) {
  const int n = list_count(card, 1);
  if (n < nsed) sedcards::fraction_count_error("  ", card, n);
  const std::vector<float> v = list_values(card, n);
  sedcards::check_fractions(v, card);
  nsed = std::max(nsed, n);
  GROW_BED_LAYERS();
  bed_layer(1).fractions.allocate(nsed);
  for (int k = 1; k <= n; ++k) bed_layer(1).fractions(k) = v[static_cast<size_t>(k - 1)];
  for_every_layer([](bed_layer_rec& l) {
    l.comp_method = 4;
    l.specified = true;
  });
}

void thickness_input_card(std::string_view card) {
  const std::string word = name_value(card);
  const int c = match_name(thick_names, 1, 3, word, 32);
  if (c > 0) for_every_layer([&](bed_layer_rec& l) { l.thick_method = c; });
  else unknown_name(card, word);
  single_size = false;
}

void thickness_dataset_card(std::string_view card) {
  GROW_BED_LAYERS();
  qel::read_card_file_and_path(card, bed_layer(1).thick_file, bed_layer(1).thick_path);
  const std::string file = bed_layer(1).thick_file, path = bed_layer(1).thick_path;
  for_every_layer([&](bed_layer_rec& l) {
    l.thick_method = 3;
    l.thick_file = file;
    l.thick_path = path;
  });
  single_size = false;
}

// A count below 1 was run with one layer without a word.
void layers_max_card(std::string_view card) {
  nlay = int_value(card);
  if (nlay < 1) refuse_value(card, static_cast<float>(nlay), "  At least one bed layer is needed");
  sedcards::sized_by_count(card, nlay, sedcards::layer_count_bytes(nlay, 0, 0), GROW_BED_LAYERS);
}

void layers_number_card(std::string_view card) { lay_count = int_value(card); }

void constant_thickness_card(std::string_view card) {
  const float t = real_value(card);
  GROW_BED_LAYERS();
  for_every_layer([&](bed_layer_rec& l) {
    l.thick = t;
    l.thick_method = 1;
  });
}

void thickness_list_card(std::string_view card) {
  const int n = list_count(card, 1);
  const std::vector<float> v = list_values(card, n);
  lay_count = n;
  nlay = std::max(nlay, n);
  GROW_BED_LAYERS();
  for (int l = 1; l <= nlay; ++l) {
    if (l <= n) {
      bed_layer(l).thick = v[static_cast<size_t>(l - 1)];
    } else {
      bed_layer(l).thick = v[static_cast<size_t>(n - 1)];
      bed_layer(l).thick_method = 1;
    }
  }
}

void mixing_form_card(std::string_view card) { mixlay_const = name_value(card).substr(0, 2) == "CO"; }

void mixing_thickness_card(std::string_view card) {
  mixlay_thick = read_card_unit_value("m", "m");
  mixlay_const = true;
}

void min_thickness_card(std::string_view card) { lay_thick_min = not_negative(card, read_card_unit_value("m", "m")); }
void max_thickness_card(std::string_view card) { lay_thick_max = not_negative(card, read_card_unit_value("m", "m")); }

// Names the dataset of percentile p in every layer.
void percentile_everywhere(int p, const std::string& file, const std::string& path) {
  nlay = std::max(nlay, 1);
  GROW_BED_LAYERS();
  for_every_layer([&](bed_layer_rec& l) {
    perc_entry_rec& e = l.perc[static_cast<size_t>(perc_index[p] - 1)];
    e.file = file;
    e.path = path;
    e.given = true;
  });
}

// The percentile is the last two characters of the dataset path.
void custom_dataset_card(std::string_view card) {
  std::string file, path;
  dataset(file, path);
  const std::string_view trimmed = qel::trim_right(path);
  const int p = trimmed.size() >= 2 ? sedcards::percentile_card("D" + std::string(trimmed.substr(trimmed.size() - 2)) + "_DATASET") : 0;
  if (p == 0)
    DIAG_ERROR("Invalid percentile dataset on card: " + std::string(card), "  Path: " + std::string(trimmed),
               "  The path must end in one of the percentiles 05 10 16 20 30 35 40 50 65 75 84 90 95");
  percentile_everywhere(p, file, path);
}

void percentile_dataset_card(std::string_view card, int p) {
  std::string file, path;
  dataset(file, path);
  if (p == 50) d50_var_on = true;
  percentile_everywhere(p, file, path);
}

// ---- Adaptation -----------------------------------------------------------------------------

// An adaptation length or time: the coefficient divides by it.
float adaptation_scale(std::string_view card, float v) {
  if (!(v > 0.0f) || std::isinf(v)) refuse_value(card, v, "  An adaptation length or time must be finite and larger than 0");
  return v;
}

void method_card(std::string_view card, const qel::Array1<std::string>& names, int last, int& method) {
  const std::string word = name_value(card);
  const int c = match_name(names, 1, last, word, 32);
  if (c > 0) method = c;
  else unknown_name(card, word);
}

void adapt_tot_method_card(std::string_view card) { method_card(card, adapt_tot_names, 6, adapt_tot_method); }
void adapt_sus_method_card(std::string_view card) { method_card(card, adapt_sus_names, 8, adapt_sus_method); }
void adapt_bed_method_card(std::string_view card) { method_card(card, adapt_bed_names, 5, adapt_bed_method); }

// -1 selects the larger of the bed-load and suspended-load lengths, -2 (or
// less) their weighted mean; any other length below 0.1 m is taken as 0.1 m.
// A length beyond 1,000 km is no adaptation length of any coast or river.
constexpr float max_adaptation_length = 1.0e6f;  // m

void adapt_len_tot_card(std::string_view card) {
  const float l = read_card_unit_value("m", "m");
  if (!std::isfinite(l) || l > max_adaptation_length)
    refuse_value(card, l, "  An adaptation length must be finite and at most 1000000 m");
  adapt_len_tot = l;
  if (std::fabs(l + 1.0f) < 0.1f) {
    adapt_tot_method = 5;
  } else if (l < -1.9f) {
    adapt_tot_method = 6;
  } else if (l < 0.1f) {
    adapt_tot_method = 1;
    adapt_len_tot = 0.1f;
  } else {
    adapt_tot_method = 1;
  }
}

void adapt_time_tot_card(std::string_view card) {
  adapt_time_tot = adaptation_scale(card, read_card_unit_value("s", "s"));
  adapt_tot_method = 2;
}

void adapt_eros_tot_card(std::string_view card) { adapt_eros_len_tot = adaptation_scale(card, read_card_unit_value("m", "m")); }
void adapt_depo_tot_card(std::string_view card) { adapt_depo_len_tot = adaptation_scale(card, read_card_unit_value("m", "m")); }
void adapt_dataset_card(std::string_view card) { qel::read_card_file_and_path(card, adapt_len_file, adapt_len_path); }

void adapt_coef_method_card(std::string_view card) {
  const int v = int_value(card);
  if (v == 2) adapt_sus_method = 5;
  if (v == 1) adapt_sus_method = 6;
}

void adapt_len_sus_card(std::string_view card) { adapt_len_sus = adaptation_scale(card, read_card_unit_value("m", "m")); }
void adapt_time_sus_card(std::string_view card) { adapt_time_sus = adaptation_scale(card, read_card_unit_value("s", "s")); }
void adapt_alpha_card(std::string_view card) { adapt_alpha = std::max(real_value(card), 0.0f); }
void adapt_eros_sus_card(std::string_view card) { adapt_eros_len_sus = adaptation_scale(card, read_card_unit_value("m", "m")); }
void adapt_depo_sus_card(std::string_view card) { adapt_depo_len_sus = adaptation_scale(card, read_card_unit_value("m", "m")); }

// A negative length is a multiple of the depth.
void adapt_len_bed_card(std::string_view card) {
  const float l = read_card_unit_value("m", "m");
  if (!(l != 0.0f) || !std::isfinite(l)) refuse_value(card, l, "  An adaptation length must be finite and not 0");
  adapt_len_bed = l;
  if (l < 0.0f || adapt_bed_method == 5) {
    adapt_len_bed = std::fabs(l);
    adapt_bed_method = 5;
    adapt_depth_fac = std::max(std::fabs(l), 0.1f);
  } else {
    adapt_bed_method = 1;
  }
}

void adapt_time_bed_card(std::string_view card) { adapt_time_bed = adaptation_scale(card, read_card_unit_value("s", "s")); }

void adapt_depth_fac_card(std::string_view card) {
  adapt_depth_fac = std::max(std::fabs(real_value(card)), 0.1f);
  adapt_bed_method = 5;
}

void adapt_eros_bed_card(std::string_view card) { adapt_eros_len_bed = adaptation_scale(card, read_card_unit_value("m", "m")); }
void adapt_depo_bed_card(std::string_view card) { adapt_depo_len_bed = adaptation_scale(card, read_card_unit_value("m", "m")); }

// ---- Bed slope, avalanching, hard bottom ---------------------------------------------------

void avalanching_card(std::string_view card) { on_off(aval_on); }

void repose_card(std::string_view card) {
  // An angle of 0 or less makes every face too steep: each step would run
  // all its avalanche sweeps and tear the bed apart.
  repose_angle = positive(card, read_card_unit_value("deg", "deg"));
  if (repose_angle + 1.0e-5f >= 90.0f) {
    aval_on = false;
  } else if (repose_angle <= 15.0f) {
    DIAG_WARNING("Extremely small input avalanching bed-slope angle:", free_line({"Repose angle: ", repose_angle}));
  } else {
    aval_on = true;
  }
}

void aval_iter_card(std::string_view card) { aval_maxiter = int_value(card); }
// Each sweep moves the relaxation factor's share of the excess slope: 0 or
// less moves nothing or digs the slope deeper (the bed blows up), more than
// 1 overshoots and inverts a pit into new holes.
void aval_relax_card(std::string_view card) {
  aval_relax = real_value(card);
  if (!(aval_relax > 0.0f && aval_relax <= 1.0f)) refuse_value(card, aval_relax, "  Must lie in 0 < relaxation <= 1");
}

void slope_coef_card(std::string_view card) {
  bedslope_coef = real_value(card);
  if (bedslope_coef < 1.0e-4f) bedslope_on = false;
}

void slope_form_card(std::string_view card) {
  const std::string word = name_value(card);
  if (word.substr(0, 3) == "DEY") {
    bedslope_form = 1;
  } else if (word.substr(0, 2) == "BA") {
    bedslope_form = 2;
  } else if (word.substr(0, 2) == "WU") {
    bedslope_form = 3;
    DIAG_WARNING("Bed-slope formulation WU selects no bed-slope correction of the transport",
                 "  Card: " + std::string(card));
  } else {
    unknown_name(card, word);
  }
}

void slope_bl_card(std::string_view card) { bedslope_bl_coef = std::max(std::min(real_value(card), 4.0f), 0.0f); }
void slope_sus_card(std::string_view card) { bedslope_sus_coef = std::max(std::min(real_value(card), 0.06f), 0.0f); }

void hardbottom_card(std::string_view card) {
  dataset(hardbot_file, hardbot_path);
  hardbot_on = hardbot_path.substr(0, std::min<size_t>(hardbot_path.size(), 4)) != "NONE";
}

// ---- Boundaries, sources, waves -------------------------------------------------------------

void inflow_bc_card(std::string_view card) {
  const std::string word = name_value(card);
  if (word == "CLEAR_WATER") {
    sed_inflow_type = 1;
    sed_inflow_fac = 0.0f;
  } else if (word == "INFLOW_RATE") {
    sed_inflow_type = 2;
  } else if (word == "CAPACITY") {
    sed_inflow_type = 1;
  } else {
    unknown_name(card, word);
  }
}

// A transport rate per unit width of boundary: the unit word is a mass, a
// length and a time unit joined by slashes ("kg/m/s", "g/m/s", "lb/ft/hr"),
// kg/m/s when none is given. A word that is no such unit stops the run: read
// as kg/m/s, a rate given in g/m/s would let in a thousand times the load.
float transport_rate_value(std::string_view card) {
  qel::text::LineFile& unit_file = qel::card_unit();
  unit_file.backspace();
  std::string line;
  unit_file.read_text(line, qel::card_line_length);
  qel::text::ListCursor cursor(line);
  std::string word, unit;
  float value = std::numeric_limits<float>::quiet_NaN();
  cursor.read(word);
  if (cursor.read(value) != qel::text::ListStatus::ok || std::isnan(value)) qel::card_value_missing(card);
  if (cursor.read_path(unit) != qel::text::ListStatus::ok || unit.empty() || unit[0] == '!' || unit[0] == '#')
    return value;
  // The three parts and the kinds they must be: mass, length, time.
  std::vector<std::string> parts;
  for (size_t start = 0;;) {
    const size_t slash = unit.find('/', start);
    parts.push_back(unit.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  const int kinds[3] = {6, 3, 2};
  bool known = parts.size() == 3;
  for (size_t k = 0; known && k < 3; ++k) {
    int index = 0, kind = 0, status = 0;
    UNIT_CLASSIFY(parts[k], index, kind, status);
    known = status == 0 && kind == kinds[k];
  }
  if (!known)
    DIAG_ERROR("Unknown unit on card: " + std::string(card), "  Unit: " + unit,
               "  A transport rate per unit width is a mass per length per time, such as kg/m/s or g/m/s");
  float mass = 1.0f, length = 1.0f, time = 1.0f;
  UNIT_CONVERSION(parts[0], "kg", mass);
  UNIT_CONVERSION(parts[1], "m", length);
  UNIT_CONVERSION(parts[2], "s", time);
  return value * mass / (length * time);
}

// A rate beyond ten thousand kg/m/s (after its unit) is no river's load.
void inflow_rate_card(std::string_view card) {
  sed_inflow_rate = not_negative(card, transport_rate_value(card));
  qel::check_card_range(card, sed_inflow_rate, 0.0f, static_cast<float>(qel::bounds::sediment_inflow), "kg/m/s");
}
// The loading factor multiplies the capacity of the inflow as the
// morphological factor multiplies the bed change: beyond ten thousand it
// loads the water with sediment no flow carries.
void inflow_fac_card(std::string_view card) {
  const float f = not_negative(card, real_value(card));
  qel::check_card_range(card, f, 0.0f, static_cast<float>(qel::bounds::morph_factor), {}, qel::card_line_place());
  sed_inflow_fac = f;
}

void source_cs_card(std::string_view card) {
  std::string name;
  qel::read_card_file_and_path(card, source_cs_file, name);
  source_cs_names.push_back(name);
  n_source_cs = n_source_cs + 1;
}

void flux_cs_card(std::string_view card) {
  std::string name;
  qel::read_card_file_and_path(card, flux_cs_file, name);
  flux_cs_names.push_back(name);
  n_flux_cs = n_flux_cs + 1;
}

void wave_sed_card(std::string_view card) { on_off(wave_sed_on); }
void onshore_card(std::string_view card) { onshore_fac = real_value(card); }
void offshore_card(std::string_view card) { offshore_fac = real_value(card); }
void roller_card(std::string_view card) { roller_fac = real_value(card); }
void undertow_card(std::string_view card) { undertow_fac = real_value(card); }
void asym_card(std::string_view card) { asym_fac = real_value(card); }

void const_height_card(std::string_view card) {
  const_whgt = not_negative(card, real_value(card));
  const_wave_on = true;
}

void const_period_card(std::string_view card) {
  const_wper = positive(card, real_value(card));
  const_wave_on = true;
}

void const_dir_card(std::string_view card) {
  const_wdir = real_value(card);
  const_wave_on = true;
}

// ---- The table of cards -----------------------------------------------------------------------

struct SedimentCard {
  std::vector<std::string_view> words;
  void (*read)(std::string_view card);
};

const SedimentCard sediment_cards[] = {
    {{"CALC_SEDIMENT_TRANSPORT"}, sed_transport_card},
    {{"SED_TRAN_FORMULATION", "SED_TRANS_FORMULATION"}, sed_formulation_card},
    {{"SED_TRAN_CALC_INTERVAL", "MORPH_UPDATE_INTERVAL"}, no_effect_card},
    {{"NET_TRANSPORT_CAPACITY", "TRANSPORT_FORMULA"}, capacity_card},
    {{"MORPH_ACCEL_FACTOR"}, morph_accel_card},
    {{"CALC_MORPH_DURING_RAMP", "MORPH_DURING_RAMP_CALC"}, morph_during_ramp_card},
    {{"MORPH_START_TIME", "BED_CHANGE_START_TIME"}, morph_start_card},
    {{"CALC_BED_COMPOSITION", "BED_COMPOSITION_CALC"}, bedcomp_card},
    {{"BED_COMPOSITION_START_TIME", "BED_COMP_START_TIME"}, bedcomp_start_card},
    {{"GLOBAL_SEDIMENT_BUDGET", "GLOBAL_SEDIMENT_BALANCE"}, balance_card},
    {{"SEDIMENT_MAX_ITERATIONS", "SEDIMENT_MAX_ITER"}, max_iter_card},
    {{"SEDIMENT_CONCENTRATION_ITERATIONS", "SEDIMENT_TRANSPORT_ITERATIONS"}, conc_iter_card},
    {{"SEDIMENT_COUPLING"}, coupling_card},
    {{"BED_LOAD_SCALE_FACTOR"}, bedload_fac_card},
    {{"SUSP_LOAD_SCALE_FACTOR"}, suspload_fac_card},
    {{"SEDIMENT_DENSITY"}, density_card},
    {{"SEDIMENT_POROSITY"}, porosity_card},
    {{"SEDIMENT_COREY_SHAPE_FACTOR"}, corey_card},
    {{"TOTAL_LOAD_CORR_FACTOR_CONSTANT"}, btk_const_card},
    {{"CONCENTRATION_PROFILE"}, profile_card},
    {{"SCHMIDT_NUMBER"}, schmidt_card},
    {{"SEDIMENT_CONSTANT_MIX_COEFF"}, mix_coef_card},
    {{"A_COEFFICIENT_WATANABE"}, watanabe_card},
    {{"HIDING_EXPOSURE_FORMULA", "HIDING_EXPOSURE_FORMULATION"}, hiding_card},
    {{"HIDING_EXPOSURE_COEFFICIENT", "HIDING_EXPOSURE_COEFF"}, hiding_coef_card},
    {{"SEDIMENT_FALL_VELOCITY_FORMULA", "SEDIMENT_FALL_VEL_FORM", "FALL_VELOCITY_FORMULA"}, fall_formula_card},
    {{"SEDIMENT_FALL_VELOCITY"}, fall_velocity_card},
    {{"SEDIMENT_FALL_VELOCITIES"}, fall_velocities_card},
    {{"SEDIMENT_SIZE_CLASS_BEGIN"}, size_class_block_card},
    {{"CONSTANT_GRAIN_SIZE"}, constant_size_card},
    {{"SEDIMENT_GRAIN_SIZE"}, grain_size_card},
    {{"TRANSPORT_GRAIN_SIZE"}, transport_size_card},
    {{"SEDIMENT_SIZE_CLASS_NUMBER"}, class_number_card},
    {{"MULTIPLE_GRAIN_SIZES"}, multiple_sizes_card},
    {{"SEDIMENT_SIZE_CLASS_DIAMETERS"}, class_diameters_card},
    {{"SEDIMENT_SIZE_CLASS_LIMITS"}, class_limits_card},
    {{"BED_LAYER_BEGIN"}, bed_layer_block_card},
    {{"BED_COMPOSITION_INPUT"}, composition_card},
    {{"BED_FRACTIONAL_COMPOSITION_DATASET"}, fraction_dataset_card},
    {{"SEDIMENT_STANDARD_DEVIATION"}, sigma_card},
    {{"SEDIMENT_SIZE_CLASS_FRACTIONS"}, class_fractions_card},
    {{"BED_LAYER_THICKNESS_INPUT"}, thickness_input_card},
    {{"BED_LAYER_THICKNESS_DATASET"}, thickness_dataset_card},
    {{"BED_LAYERS_MAX_NUMBER", "BED_LAYER_MAX_NUMBER"}, layers_max_card},
    {{"BED_LAYERS_NUMBER"}, layers_number_card},
    {{"BED_LAYERS_CONSTANT_THICKNESS", "BED_LAYER_CONSTANT_THICKNESS", "BED_LAYERS_THICKNESS_CONSTANT",
      "BED_LAYER_THICKNESS_CONSTANT"},
     constant_thickness_card},
    {{"BED_LAYERS_THICKNESS", "BED_LAYER_THICKNESSES", "BED_LAYER_THICKNESS", "BED_LAYER_THICKNESS_LIST"},
     thickness_list_card},
    {{"MIXING_LAYER_FORMULATION"}, mixing_form_card},
    {{"MIXING_LAYER_CONSTANT_THICKNESS", "MIXING_LAYER_THICKNESS", "MIXING_LAYER_THICKNESS_CONSTANT"},
     mixing_thickness_card},
    {{"BED_LAYERS_MIN_THICKNESS", "BED_LAYER_MIN_THICKNESS"}, min_thickness_card},
    {{"BED_LAYERS_MAX_THICKNESS", "BED_LAYER_MAX_THICKNESS"}, max_thickness_card},
    {{"CUSTOM_DATASET"}, custom_dataset_card},
    {{"ADAPTATION_METHOD_TOTAL"}, adapt_tot_method_card},
    {{"ADAPTATION_LENGTH_TOTAL"}, adapt_len_tot_card},
    {{"ADAPTATION_TIME_TOTAL"}, adapt_time_tot_card},
    {{"ADAPTATION_EROS_LENGTH_TOTAL"}, adapt_eros_tot_card},
    {{"ADAPTATION_DEPO_LENGTH_TOTAL", "ADAPTATION_DEPOS_LENGTH_TOTAL"}, adapt_depo_tot_card},
    {{"ADAPTATION_LENGTH_DATASET"}, adapt_dataset_card},
    {{"ADAPTATION_METHOD_SUSPENDED"}, adapt_sus_method_card},
    {{"ADAPTATION_COEFF_SUSPENDED", "ADAPTATION_COEFF_METHOD_SUSP"}, adapt_coef_method_card},
    {{"ADAPTATION_LENGTH_SUSPENDED"}, adapt_len_sus_card},
    {{"ADAPTATION_TIME_SUSPENDED"}, adapt_time_sus_card},
    {{"ADAPTATION_COEFFICIENT_SUSPENDED"}, adapt_alpha_card},
    {{"ADAPTATION_EROS_LENGTH_SUSPENDED"}, adapt_eros_sus_card},
    {{"ADAPTATION_DEPO_LENGTH_SUSPENDED", "ADAPTATION_DEPOS_LENGTH_SUSPENDED"}, adapt_depo_sus_card},
    {{"ADAPTATION_METHOD_BED"}, adapt_bed_method_card},
    {{"ADAPTATION_LENGTH_BED"}, adapt_len_bed_card},
    {{"ADAPTATION_TIME_BED"}, adapt_time_bed_card},
    {{"ADAPTATION_DEPTH_FACTOR_BED"}, adapt_depth_fac_card},
    {{"ADAPTATION_EROS_LENGTH_BED"}, adapt_eros_bed_card},
    {{"ADAPTATION_DEPO_LENGTH_BED"}, adapt_depo_bed_card},
    {{"USE_AVALANCHING"}, avalanching_card},
    {{"REPOSE_ANGLE", "AVALANCHE_CRITICAL_BEDSLOPE"}, repose_card},
    {{"AVALANCHE_MAXIMUM_ITERATIONS", "AVALANCHE_MAX_ITERATIONS"}, aval_iter_card},
    {{"AVALANCHE_RELAX", "AVALANCHE_RELAX_COEF", "AVALANCHE_RELAX_COEFFICIENT", "AVALANCHE_RELAXATION_COEFFICIENT"},
     aval_relax_card},
    {{"SLOPE_COEFFICIENT", "BEDSLOPE_COEFFICIENT", "BEDSLOPE_DIFFUSION_COEF", "BEDSLOPE_DIFFUSION_COEFFICIENT"},
     slope_coef_card},
    {{"BEDSLOPE_TRANSPORT_FORMULATION", "BEDSLOPE_CAPACITY_FORMULATION"}, slope_form_card},
    {{"BEDSLOPE_BEDLOAD_COEFFICIENT"}, slope_bl_card},
    {{"BEDSLOPE_SUSPENDED_COEFFICIENT"}, slope_sus_card},
    {{"HARDBOTTOM_DATASET"}, hardbottom_card},
    {{"SEDIMENT_INFLOW_BC"}, inflow_bc_card},
    {{"SEDIMENT_INFLOW_TRANSPORT_RATE"}, inflow_rate_card},
    {{"SEDIMENT_INFLOW_LOADING_FACTOR"}, inflow_fac_card},
    {{"SEDIMENT_SOURCE_CELLSTRING"}, source_cs_card},
    {{"SEDIMENT_FLUX_CELLSTRING"}, flux_cs_card},
    {{"WAVE_INDUCED_SED_TRANS", "WAVE-INDUCED_SED_TRANS"}, wave_sed_card},
    {{"ONSHORE_SED_TRANS_SCALE_FACTOR"}, onshore_card},
    {{"OFFSHORE_SED_TRANS_SCALE_FACTOR"}, offshore_card},
    {{"ROLLER_SED_TRANS_SCALE_FACTOR"}, roller_card},
    {{"UNDERTOW_SED_TRANS_SCALE_FACTOR"}, undertow_card},
    {{"WAVE_ASYM_SED_TRANS_SCALE_FACTOR"}, asym_card},
    {{"CONSTANT_WAVE_HEIGHT"}, const_height_card},
    {{"CONSTANT_WAVE_PERIOD"}, const_period_card},
    {{"CONSTANT_WAVE_DIRECTION"}, const_dir_card},
};

}  // namespace

void REGISTER_SEDIMENT_CARD_WORDS() {
  for (const SedimentCard& c : sediment_cards) qel::register_card_words(c.words);
  qel::register_card_words(sedcards::block_words);
  for (int p : perc_list) {
    const char word[] = {'D', char('0' + p / 10), char('0' + p % 10), '_', 'D', 'A', 'T', 'A', 'S', 'E', 'T', 0};
    qel::register_card_word(word);
  }
}

void READ_SEDIMENT_CARD(std::string_view card, bool& found) {
  const std::string word(qel::trim_right(card));
  found = true;
  for (const SedimentCard& c : sediment_cards) {
    if (std::find(c.words.begin(), c.words.end(), word) != c.words.end()) {
      const int classes = nsed, line = qel::card_unit().line_number();
      c.read(word);
      if (nsed != classes) {
        nsed_card = word;
        nsed_card_line = line;
      }
      return;
    }
  }
  if (const int p = sedcards::percentile_card(word); p > 0) {
    percentile_dataset_card(word, p);
    return;
  }
  found = false;
}
