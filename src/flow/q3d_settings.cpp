// q3d_settings.cpp - the quasi-3D module's defaults, cards, set-up and
// settings summary. None of them is part of the start-up of a run: they are
// offered to those who switch the mode on, and the settings otherwise stay
// zero (see Q3D_DATA.h).
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "Q3D_DATA.h"
#include "SED_DATA.h"
#include "base/card_values.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "flow/card_words.h"
#include "flow/q3d.h"

namespace {

using qel::text::wide::fmt_f;

// Each table lists the spellings of one card. Q3D_DEFAULTS registers the tables and Q3D_CARD
// matches against the same ones, so a spelling added here reaches both, while a new table has to
// be added in both places.
constexpr const char* mode_words[] = {"QUASI3D_MODE", "Q3D_MODE"};
constexpr const char* to_flow_words[] = {"QUASI3D_TO_FLOW"};
constexpr const char* wavecur_words[] = {"QUASI3D_WAVE_CURRENT", "QUASI3D_WAVE_CURRENT_INTERACTION",
                                         "WAVE_CUR_DEV_INTER"};
constexpr const char* wavecur_factor_words[] = {"WAVE_CUR_DEV_INTER_FACTOR"};
constexpr const char* eff_vel_words[] = {"WAVE_EFFECTIVE_VELOCITY"};
constexpr const char* stream_words[] = {"STREAMWISE_PROFILE"};
constexpr const char* trans_words[] = {"TRANSVERSE_PROFILE"};
constexpr const char* surf_words[] = {"SURFZONE_PROFILE"};
constexpr const char* slope_base_words[] = {"EDDY_VISCOSITY_VERTICAL_SLOPE", "EDDY_VISCOSITY_VERTICAL_SLOPE_BASE"};
constexpr const char* slope_coef_words[] = {"EDDY_VISCOSITY_VERTICAL_SLOPE_COEF",
                                            "EDDY_VISCOSITY_VERTICAL_SLOPE_COEFF"};
constexpr const char* shear_words[] = {"EDDY_VISCOSITY_VERTICAL_SHEAR"};
constexpr const char* celerity_words[] = {"EDDY_VISCOSITY_VERTICAL_CELERITY"};
constexpr const char* base_words[] = {"EDDY_VISCOSITY_VERTICAL_BASE", "EDDY_VISCOSITY_VERTICAL_CONSTANT",
                                      "EDDY_VISCOSITY_VERTICAL_BACKGROUND"};
constexpr const char* efficiency_words[] = {"EDDY_VISCOSITY_VERTICAL_EFFICIENCY", "EDDY_VISCOSITY_VERTICAL_EFF"};
constexpr const char* grid_words[] = {"VERTICAL_GRID_NUMBER", "VERTICAL_GRID_NUMBER_STATION",
                                      "STATION_VERTICAL_GRID_NUMBER", "SAVEPOINT_VERTICAL_GRID_NUMBER"};
constexpr const char* layer_number_words[] = {"VERTICAL_GRID_NUMBER_LAYERS", "GLOBAL_VERTICAL_GRID_NUMBER",
                                              "VERTICAL_LAYERS_NUMBER"};
constexpr const char* layers_words[] = {"QUASI3D_LAYERS"};

using qel::cards::is_one_of;
using qel::cards::read_on_off;

// The value starts at 0, so that is the result if the read leaves it alone.
float real_value(std::string_view card) {
  float value = 0.0f;
  qel::read_card_value(card, value);
  return value;
}

// The index of the card's name value among entries first..last of a table
// (compared exactly, without trailing blanks), counted from 0; the setting
// keeps its value when no entry matches.
template <std::size_t N>
void name_value(std::string_view card, const std::array<std::string, N>& table, int first, int last, int& setting) {
  std::string word;
  qel::read_card_value(card, word);
  word = qel::card_word(word);
  // Both ends are included and neither is checked against N, so a caller must pass a range inside
  // the table.
  for (int k = first; k <= last; ++k)
    if (word == qel::trim_right(table[static_cast<std::size_t>(k)])) {
      // Storing the offset from first lets several settings share one table: entry 3 of a range
      // starting at 2 gives 1.
      setting = k - first;
      return;
    }
}

// Entry `index` of a table, blank when outside it.
template <std::size_t N>
std::string table_entry(const std::array<std::string, N>& table, int index) {
  // An index out of range yields blanks of the usual name width, so Q3D_PRINT can show an
  // unexpected setting without reading past the table.
  if (index < 0 || index >= static_cast<int>(N)) return std::string(Q3D_DATA::q3d_name_length, ' ');
  return table[static_cast<std::size_t>(index)];
}

void zeroed(qel::Array1<float>& a, int n) {
  a.allocate(n);
  a.fill(0.0f);
}

void zeroed(qel::Array2<float>& a, int n1, int n2) {
  a.allocate(n1, n2);
  a.fill(0.0f);
}

}  // namespace

// Overwrites every setting it names, so it has to run before the first card is read; a later call
// would discard the values from the cards.
void Q3D_DEFAULTS() {
  qel::cards::register_groups(mode_words, to_flow_words, wavecur_words, wavecur_factor_words, eff_vel_words,
                              stream_words, trans_words, surf_words, slope_base_words, slope_coef_words, shear_words,
                              celerity_words, base_words, efficiency_words, grid_words, layer_number_words,
                              layers_words);

  using namespace Q3D_DATA;
  q3d_on = false;
  q3d_to_flow = true;
  wavecur_on = false;
  wavecur_factor = 0.5f;
  eff_vel_method = 1;
  prof_stream = 1;
  prof_trans = 0;
  prof_surf = 0;
  visv_base = 1.0e-4f;
  visv_cel = 0.0f;
  // With the celerity coefficient at 0, the shear term alone drives the viscosity above its base:
  // in Q3D_VERT_EDDYVIS a depth of 2 and a + b = 0.1 give 0.067 * 0.1 * 2 + 0.0001 = 0.0135.
  visv_shear = 0.067f;
  visv_surf = 0.5f;
  visv_slope_base = 0.05f;
  visv_slope_coef = 0.0085f;
  nvgrid = 50;
  layers_on = false;
  nlayers = 3;
}

// Handles one card per call, and the first table that matches takes it. Cards act in the order
// they arrive, so a later one overrides an earlier one, including the switches that some number
// cards set as a side effect.
void Q3D_CARD(std::string_view card, bool& found) {
  using namespace Q3D_DATA;
  // Assumed true and withdrawn only in the last branch, so an unknown card leaves the settings
  // alone and reports false.
  found = true;
  if (is_one_of(card, mode_words)) {
    read_on_off(q3d_on);
  } else if (is_one_of(card, to_flow_words)) {
    read_on_off(q3d_to_flow);
  } else if (is_one_of(card, wavecur_words)) {
    read_on_off(wavecur_on);
  } else if (is_one_of(card, wavecur_factor_words)) {
    wavecur_factor = real_value(card);
    // The factor also decides the switch: 0 or a negative number turns the interaction off, even
    // if an earlier card turned it on.
    wavecur_on = wavecur_factor > 1.0e-6f;
  } else if (is_one_of(card, eff_vel_words)) {
    name_value(card, eff_vel_names, 0, 3, eff_vel_method);
  } else if (is_one_of(card, stream_words)) {
    // Entries 2 to 4 become 0 to 2, the numbering Q3D_PROFILE_POINT switches on: 1 is LOG, 2 is
    // POWER and 0 computes no profile. The entries before them serve the transverse setting.
    name_value(card, prof_names, 2, 4, prof_stream);
  } else if (is_one_of(card, trans_words)) {
    name_value(card, prof_names, 0, 1, prof_trans);
  } else if (is_one_of(card, surf_words)) {
    name_value(card, surf_names, 0, 2, prof_surf);
  } else if (is_one_of(card, slope_base_words)) {
    const float value = real_value(card);
    // Q3D_COEF_VARVIS divides by the slope, so its base part is kept above zero.
    visv_slope_base = value > 1.0e-6f ? value : 1.0e-6f;
  } else if (is_one_of(card, slope_coef_words)) {
    const float value = real_value(card);
    visv_slope_coef = value > 0.0f ? value : 0.0f;
  } else if (is_one_of(card, shear_words)) {
    const float value = real_value(card);
    visv_shear = value > 0.0f ? value : 0.0f;
  } else if (is_one_of(card, celerity_words)) {
    const float value = real_value(card);
    // A value above 1.0e-6 also makes Q3D_INIT clear the shear coefficient, so the default shear
    // term needs no card of its own to go away.
    visv_cel = value > 0.0f ? value : 0.0f;
  } else if (is_one_of(card, base_words)) {
    const float value = real_value(card);
    visv_base = value > 1.0e-6f ? value : 1.0e-6f;
  } else if (is_one_of(card, efficiency_words)) {
    // Scales only the breaking and roller part of the surface stress in WAVE_TRANSPORT_VEL; the
    // wind stress is added unscaled.
    visv_surf = real_value(card);
  } else if (is_one_of(card, grid_words)) {
    int n = 0;
    qel::read_card_value(card, n);
    // Held to 5..100, so 3 becomes 5 and 250 becomes 100.
    nvgrid = n < 5 ? 5 : (n > 100 ? 100 : n);
  } else if (is_one_of(card, layer_number_words)) {
    int n = 0;
    qel::read_card_value(card, n);
    // At least two layers are needed because Q3D_INIT divides by nlayers - 1 when it spaces them.
    nlayers = n < 2 ? 2 : (n > 10 ? 10 : n);
    // Giving a number switches the layers on as well; only a later on/off card can undo that.
    layers_on = true;
  } else if (is_one_of(card, layers_words)) {
    read_on_off(layers_on);
  } else {
    found = false;
  }
}

// Has to follow the cards and the set-up of the grid and sediment data, since the switches and
// counts read here fix which arrays exist and their sizes.
void Q3D_INIT() {
  using namespace Q3D_DATA;
  const int ncellsd = GRID_DATA::ncellsd;
  zeroed(disp_xx, ncellsd);
  zeroed(disp_xy, ncellsd);
  zeroed(disp_yy, ncellsd);
  // These two arrays exist only if the interaction is on by now; switching it on afterwards would
  // leave them unallocated.
  if (wavecur_on) {
    zeroed(wc_usurf, ncellsd);
    zeroed(wc_vsurf, ncellsd);
  }
  if (SED_DATA::sed_on) {
    zeroed(sedq_x, ncellsd, SED_DATA::nsed);
    zeroed(sedq_y, ncellsd, SED_DATA::nsed);
  }

  // The background viscosity is at least the molecular one; of the celerity
  // and shear coefficients at most one stays, the celerity one first.
  if (visv_base < FLOW_DATA::visc_kin) visv_base = FLOW_DATA::visc_kin;
  // The order settles the winner: with 0.01 for celerity and 0.067 for shear, shear becomes 0
  // here, the next test fails and celerity stays.
  if (visv_cel > 1.0e-6f) visv_shear = 0.0f;
  if (visv_shear > 1.0e-6f) visv_cel = 0.0f;

  // Heights of a point profile, evenly spaced and never at the bed or the surface.
  sig_prof.allocate(nvgrid);
  zeroed(u_prof, nvgrid);
  zeroed(v_prof, nvgrid);
  // With 50 heights they run from 1/51 to 50/51. Q3D_PROF_LOG takes logarithms of sigma and of 1 -
  // sigma, which would be infinite at 0 and 1.
  for (int j = 1; j <= nvgrid; ++j) sig_prof(j) = static_cast<float>(j) / static_cast<float>(nvgrid + 1);

  // Heights of the layers: bed to surface, kept 0.02 from either end.
  if (!sig_lay.allocated()) {
    // Reached only when no heights exist yet; heights already in place are kept as they are.
    sig_lay.allocate(nlayers);
    for (int k = 1; k <= nlayers; ++k) {
      const float s = static_cast<float>(k - 1) / static_cast<float>(nlayers - 1);
      // Three layers come out at 0.02, 0.5 and 0.98: only the end values are moved, for the same
      // logarithms as above.
      sig_lay(k) = s < 0.02f ? 0.02f : (s > 0.98f ? 0.98f : s);
    }
  }
  zeroed(u_lay, nlayers, ncellsd);
  zeroed(v_lay, nlayers, ncellsd);
}

// Reports the mode as ON without testing q3d_on, so it belongs in runs that use the mode. Called
// after Q3D_INIT, it shows the viscosity settings as adjusted there.
void Q3D_PRINT() {
  using namespace Q3D_DATA;
  std::vector<std::string> lines;
  lines.emplace_back("");
  lines.emplace_back("Quasi-3D Mode:                  ON  (BETA)");
  lines.emplace_back(q3d_to_flow ? "  Q3D to 2DH Interaction:       ON" : "  Q3D to 2DH Interaction:       OFF");
  if (wavecur_on) {
    lines.emplace_back("  Wave-current Interaction:     ON");
    lines.push_back("    Factor:                    " + fmt_f(wavecur_factor, 8, 5));
  } else {
    lines.emplace_back("  Wave-current Interaction:     OFF");
  }
  lines.emplace_back("  Profiles:");
  // Adding 2 undoes the offset taken when the card was read, so setting 1 shows entry 3. The other
  // two settings start at entry 0 of their tables and need no shift.
  lines.push_back("    Streamwise:                 " + table_entry(prof_names, prof_stream + 2));
  lines.push_back("    Transverse:                 " + table_entry(prof_names, prof_trans));
  lines.push_back("    Surf zone:                  " + table_entry(surf_names, prof_surf));
  lines.emplace_back("  Vertical Viscosity: ");
  lines.push_back("    Base Value:                " + fmt_f(visv_base, 8, 5));
  lines.push_back("    Surface Stress Factor:     " + fmt_f(visv_surf, 8, 5));
  lines.push_back("    Shear Coefficient:         " + fmt_f(visv_shear, 8, 5));
  lines.push_back("    Celerity Coefficient:      " + fmt_f(visv_cel, 8, 5));
  if (prof_surf == 2) {
    lines.push_back("    Slope Base Value:          " + fmt_f(visv_slope_base, 8, 5));
    lines.push_back("    Slope Coefficient:         " + fmt_f(visv_slope_coef, 8, 5));
  }
  // The screen gets one more empty line than the diagnostic file.
  qel::console_write_line("");
  qel::write_summary(lines);
}
