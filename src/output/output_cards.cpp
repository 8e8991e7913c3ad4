// output_cards.cpp - the output settings: their defaults, the output cards
// and the output time lists.
//
// Nothing here opens a file or tests a time. The cards only record what the
// modeller asked for; OUTPUT_FILES_INIT resolves it after the grid is read
// (a group's time list may be defined before or after the card naming it).
//
// Time lists. List n is defined by its explicit-times card (TIME_SERIES_n:
// count, then the times) or its ranges card (TIME_LIST_n: count, then
// start/end/increment triples); the last such card wins. Ranges are expanded
// and merged into one ascending list, dropping a time that comes within one
// hundredth of its own row's increment of the time accepted before it, so
// ranges that meet or overlap give no duplicates.
#include "output/output.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <queue>
#include <string>
#include <vector>

#include "OUTPUT_DATA.h"
#include "RUN_DATA.h"
#include "base/card_values.h"
#include "base/messages.h"
#include "base/text_format.h"
#include "base/text_list.h"
#include "output/obs_cells.h"
#include "output/save_points.h"

namespace {

using qel::text::ListCursor;
using qel::text::ListStatus;

// Lengths of the texts the output module keeps.
constexpr size_t label_length = 100;
constexpr size_t file_length = 200;
// A time list longer than this cannot be meant (and would not fit in memory).
constexpr long long max_list_times = 100000000;

std::string cut(std::string text, size_t n) {
  if (text.size() > n) text.resize(n);
  return text;
}

// True when the card word is `keyword` (keywords longer than a card word are
// compared on the card word's length, as the card loop cuts every word).
bool matches(std::string_view card, std::string_view keyword) {
  return qel::trim_right(card) == qel::trim_right(qel::card_word(keyword));
}

template <size_t N>
bool is_one_of(std::string_view card, const std::array<std::string_view, N>& keywords) {
  for (std::string_view k : keywords)
    if (!k.empty() && matches(card, k)) return true;
  return false;
}

// ---- Card tables -----------------------------------------------------------------

// A dataset or format switch, its default and its ON/OFF cards (synonyms).
struct SwitchCard {
  bool* value;
  bool default_value;
  std::array<std::string_view, 5> cards;
};

using namespace OUTPUT_DATA;

const SwitchCard switch_cards[] = {
    {&tecplot_on, false, {"GLOBAL_TECPLOT_FILES"}},
    {&super_on, false, {"GLOBAL_SUPER_FILES", "GLOBAL_SUPER_ASCII"}},
    {&ascii_inputs_on, false, {"WRITE_ASCII_INPUT_FILES"}},
    {&wave_details_on, false, {"OUTPUT_WAVE_DETAILS", "WAVE_OUTPUT_DETAILS"}},
    {&out_cell_area, false, {"CELL_AREA_OUTPUT", "OUTPUT_CELL_AREA", "OUTPUT_AREA", "AREA_OUTPUT"}},
    {&out_cell2cell, false, {"CELL_TO_CELL_OUTPUT", "OUTPUT_CELL_TO_CELL"}},
    {&out_cellfromcell, false, {"CELL_FROM_CELL_OUTPUT", "OUTPUT_CELL_FROM_CELL"}},
    {&out_cell2node, false, {"CELL_TO_NODE_OUTPUT", "OUTPUT_CELL_TO_NODE"}},
    {&out_node2cell, false, {"NODE_TO_CELL_OUTPUT", "OUTPUT_NODE_TO_CELL"}},
    {&out_geometry, false, {"GEOMETRY_OUTPUT", "OUTPUT_GEOMETRY", "GEO_CELLS_OUTPUT", "OUTPUT_GEO_CELLS"}},
    {&out_vel_mag, true, {"VEL_MAG_OUTPUT", "OUTPUT_VELOCITY_MAGNITUDE", "VELOCITY_MAGNITUDE_OUTPUT"}},
    {&out_total_vel,
     false,
     {"TOTAL_VEL_OUTPUT", "OUTPUT_TOTAL_VELOCITY", "TOTAL_FLUX_VELOCITY_OUTPUT", "TOTAL_FLUX_VEL_OUTPUT"}},
    {&out_total_vel_mag,
     false,
     {"TOTAL_VEL_MAG_OUTPUT", "OUTPUT_TOTAL_VELOCITY_MAGNITUDE", "TOTAL_FLUX_VELOCITY_MAG_OUTPUT",
      "TOTAL_FLUX_VEL_MAG_OUTPUT"}},
    {&out_pressure, false, {"PRESSURE_OUTPUT", "WATER_PRESSURE_OUTPUT", "OUTPUT_PRESSURE", "PRES_OUTPUT"}},
    {&out_pres_grad,
     false,
     {"PRESSURE_GRADIENT_OUTPUT", "WATER_PRES_GRAD_OUTPUT", "OUTPUT_PRESSURE_GRADIENT", "PRES_GRAD_OUTPUT"}},
    {&out_depth,
     false,
     {"TOTAL_DEPTH_OUTPUT", "WATER_DEPTH_OUTPUT", "TOTAL_WATER_DEPTH_OUTPUT", "OUTPUT_WATER_DEPTH"}},
    {&out_pred_depth,
     false,
     {"PRED_WATER_DEPTH_OUTPUT", "PREDICTED_TOTAL_WATER_DEPTH_OUTPUT", "PREDICTED_WATER_DEPTH_OUTPUT"}},
    // The last synonym is longer than a card word: it is recognised by its
    // first 37 characters.
    {&out_pred_wse,
     false,
     {"PREDICTED_WATER_LEVEL_OUTPUT", "PREDICTED_WATER_ELEVATION_OUTPUT", "PRED_WATER_LEVEL_OUTPUT",
      "PREDICTED_WATER_SURFACE_ELEVATION_OUTPUT"}},
    {&out_pred_vel, false, {"PRED_CUR_VEL_OUTPUT", "PREDICTED_CURRENT_VELOCITY_OUTPUT"}},
    {&out_vel_curv, false, {"VELOCITY_CURVATURE_OUTPUT", "OUTPUT_VELOCITY_CURVATURE"}},
    {&out_vel_grad, false, {"VELOCITY_GRADIENT_OUTPUT", "OUTPUT_VELOCITY_GRADIENT"}},
    {&out_stream_curv, false, {"STREAMWISE_CURVATURE_OUTPUT", "OUTPUT_STREAMWISE_CURVATURE"}},
    {&out_wse_grad, false, {"WATER_LEVEL_GRADIENT_OUTPUT", "OUTPUT_WATER_LEVEL_GRADIENT"}},
    {&out_pres_cor,
     false,
     {"PRESSURE_CORRECTION_OUTPUT", "PRES_COR_OUTPUT", "OUTPUT_PRES_COR", "OUTPUT_PRESSURE_CORRECTION"}},
    {&out_pres_cor_grad,
     false,
     {"PRESSURE_CORRECTION_GRADIENT_OUTPUT", "PRES_COR_GRAD_OUTPUT", "OUTPUT_PRES_COR_GRAD",
      "OUTPUT_PRESSURE_CORRECTION_GRADIENT"}},
    {&out_vol_res,
     false,
     {"VOL_RES_OUTPUT", "VOLUME_RESIDUAL_OUTPUT", "OUTPUT_VOLUME_RESIDUAL", "VOLUME_BALANCE_OUTPUT",
      "OUTPUT_VOLUME_BALANCE"}},
    {&out_pres_res, false, {"PRESSURE_RESIDUALS_OUTPUT", "OUTPUT_PRESSURE_RESIDUALS"}},
    {&out_vel_res, false, {"VELOCITY_RESIDUALS_OUTPUT", "OUTPUT_VELOCITY_RESIDUALS"}},
    {&out_conc, true, {"CONC_OUTPUT"}},
    {&out_capac, true, {"CAPAC_OUTPUT"}},
    {&out_morph, true, {"MORPH_OUTPUT"}},
    {&out_frac_susp, false, {"FRAC_SUSP_OUTPUT", "SUSP_FRAC_OUTPUT", "FRACTION_SUSPENDED_OUTPUT"}},
    {&out_wave_diss,
     false,
     {"WAVE_DISS_OUTPUT", "WAVE_DISSIP_OUTPUT", "WAVE_BREAK_DISS_OUTPUT", "WAVE_DISSIPATION_OUTPUT"}},
    {&out_wave_rad, false, {"WAVE_RAD_OUTPUT", "WAVE_STRESS_OUTPUT", "WAVE_RADIATION_STRESS_OUTPUT"}},
    {&out_wave_break_index, false, {"WAVE_BREAK_INDEX_OUTPUT", "WAVE_BREAKING_INDEX_OUTPUT"}},
    {&out_wave_frac_break, false, {"WAVE_FRAC_BREAK_OUTPUT"}},
    {&out_wave_diss_coef, false, {"WAVE_DISSIP_COEF_OUTPUT", "WAVE_DISSIP_COEFF_OUTPUT"}},
    {&out_wave_orb_vel, false, {"WAVE_BOT_ORB_VEL_OUTPUT", "WAVE_ORB_VEL_OUTPUT"}},
    {&out_wave_length, false, {"WAVE_LENGTH_OUTPUT", "OUTPUT_WAVE_LENGTH"}},
    {&out_wave_vel,
     false,
     {"WAVE_VELOCITY_OUTPUT", "OUTPUT_WAVE_VELOCITY", "WAVE_VEL_OUTPUT", "WAVE_FLUX_VELOCITY_OUTPUT"}},
    {&out_wave_vel_mag,
     false,
     {"WAVE_VELOCITY_MAGNITUDE_OUTPUT", "OUTPUT_WAVE_VELOCITY_MAGNITUDE", "WAVE_VEL_MAG_OUTPUT",
      "WAVE_FLUX_VELOCITY_MAG_OUTPUT", "WAVE_FLUX_VEL_MAG_OUTPUT"}},
    {&out_roller_energy, false, {"ROLLER_ENERGY_OUTPUT", "OUTPUT_ROLLER_ENERGY"}},
    {&out_roller_stress, false, {"ROLLER_STRESS_OUTPUT", "OUTPUT_ROLLER_STRESS"}},
    {&out_roller_diss, false, {"ROLLER_DISSIPATION_OUTPUT", "OUTPUT_ROLLER_DISSIPATION"}},
    {&out_wind_vel, false, {"OUTPUT_WIND_VELOCITY", "WIND_VELOCITY_OUTPUT"}},
    {&out_wind_mag,
     false,
     {"WIND_MAG_OUTPUT", "OUTPUT_WIND_MAG", "WIND_MAGNITUDE_OUTPUT", "OUTPUT_WIND_MAGNITUDE"}},
    {&out_wind_stress, false, {"WIND_STRESS_OUTPUT", "OUTPUT_WIND_STRESS"}},
    {&out_wind_stress_mag, false, {"WIND_STRESS_MAG_OUTPUT", "OUTPUT_WIND_STRESS_MAG"}},
    {&out_atm_pres, false, {"ATM_PRESS_OUTPUT", "OUTPUT_ATM_PRESS", "ATM_PRES_OUTPUT", "OUTPUT_ATM_PRES"}},
    {&out_mean_shear, false, {"MEAN_BED_SHEAR_STRESS_OUTPUT", "OUTPUT_MEAN_BED_SHEAR_STRESS"}},
    {&out_norm_rough,
     false,
     {"NORMALIZED_BED_ROUGHNESS_OUTPUT", "NORMALIZED_ROUGHNESS_OUTPUT", "NORM_BED_ROUGH_OUTPUT"}},
    {&out_norm_app_rough, false, {"NORMALIZED_APPARENT_ROUGHNESS_OUTPUT", "NORM_BED_APP_ROUGH_OUTPUT"}},
};

// The cards of one output group: those that name its time list (groups 6 and
// 8 have theirs in the salinity and meteorological cards) and those that name
// its file (taken, but the file is always named by OUTPUT_FILES_INIT).
struct GroupCards {
  int group;
  std::array<std::string_view, 4> list_cards;
  std::array<std::string_view, 5> file_cards;
};

const GroupCards group_cards[] = {
    {grp_wse, {"WSE_OUT_TIMES_LIST"}, {"GLOBAL_WATER_LEVEL_OUTPUT", "WSE_OUT_FILE", "WSE_SOL_FILE"}},
    {grp_vel, {"VEL_OUT_TIMES_LIST"}, {"GLOBAL_VELOCITY_OUTPUT", "VEL_OUT_FILE", "VEL_SOL_FILE"}},
    {grp_eddy,
     {"EDDY_OUT_TIMES_LIST", "VISC_OUT_TIMES_LIST", "EDDY_VISCOSITY_OUT_TIMES_LIST"},
     {"GLOBAL_EDDY_VISCOSITY_OUTPUT", "EDDY_VISCOSITY_OUT_FILE", "EDDY_OUT_FILE", "VISC_OUT_FILE", "VISC_SOL_FILE"}},
    {grp_sed, {"SED_OUT_TIMES_LIST"}, {"SED_OUT_FILE", "SED_SOL_FILE", "SEDIMENT_OUTPUT_FILE"}},
    {grp_morph, {"MORPH_OUT_TIMES_LIST"}, {"GLOBAL_MORPHOLOGY_OUTPUT", "MORPH_OUT_FILE", "MORPHOLOGY_OUTPUT_FILE"}},
    {grp_salt, {}, {"GLOBAL_SALINITY_OUTPUT", "SAL_OUT_FILE", "SALT_OUT_FILE", "SALINITY_OUTPUT_FILE"}},
    {grp_wave,
     {"WAVE_OUT_TIMES_LIST", "WAVES_OUT_TIMES_LIST"},
     {"GLOBAL_WAVES_OUTPUT", "GLOBAL_WAVE_OUTPUT", "WAVE_OUT_FILE", "WAVES_OUT_FILE", "WAVE_SOL_FILE"}},
    {grp_met, {}, {"GLOBAL_WIND_OUTPUT", "WIND_OUT_FILE", "WIND_SOL_FILE", "WIND_OUTPUT_FILE"}},
    {grp_trans, {"TRANS_OUT_TIMES_LIST"}, {"GLOBAL_TRANS_RATE_OUTPUT", "TRANS_OUT_FILE", "TRANSPORT_OUTPUT_FILE"}},
    {grp_bedcomp,
     {"BED_OUT_TIMES_LIST", "BEDCOMP_OUT_TIMES_LIST"},
     {"BED_OUT_FILE", "BED_SOL_FILE", "BEDCOMP_OUT_FILE", "BEDCOMP_SOL_FILE"}},
    {grp_sedfrac, {"SEDMIX_OUT_TIMES_LIST"}, {"SEDMIX_OUT_FILE"}},
    {grp_waveadv, {"WAVE_DETAILS_OUT_TIMES_LIST"}, {"WAVEADV_OUT_FILE", "WAVEADV_OUTPUT_FILE"}},
    {grp_rough,
     {"STRESS_OUT_TIMES_LIST", "BED_SHEAR_STRESS_OUT_TIMES_LIST", "ROUGHNESS_OUT_TIMES_LIST",
      "ROUGHNESS_STRESS_OUT_TIMES_LIST"},
     {"BED_SHEAR_STRESS_OUT_FILE", "SHEAR_OUT_FILE", "ROUGHNESS_OUT_FILE", "ROUGHNESS_OUTPUT_FILE"}},
};

// The observation-cell groups: opening, closing and increment cards, name
// and variables.
struct ObsGroupCards {
  std::array<std::string_view, 3> opening;
  std::string_view closing;
  std::string_view increment;
  std::string_view name;
  std::array<std::string_view, 5> variables;
};

const ObsGroupCards obs_group_cards[nobs_groups] = {
    {{"ELEV_OBS_CELLS_BEGIN", "HYDRO_OBS_CELLS_BEGIN", "TIME_SERIES_OBS_CELLS_BEGIN"},
     "ELEV_OBS_CELLS_END",
     "TIME_SERIES_INCREMENT",
     "Time_Series",
     {"u", "v", "eta", "velpro"}},
    {{"FLOW_OBS_CELLS_BEGIN"}, "FLOW_OBS_CELLS_END", "FLOW_RATE_INCREMENT", "Flow_Rate", {"Qx", "Qy"}},
    {{"Q_TRANS_OBS_CELLS_BEGIN"},
     "Q_TRANS_OBS_CELLS_END",
     "Q_TRANS_RATE_INCREMENT",
     "Transport",
     {"Csus", "qtx", "qty", "sal", "Csuspro"}},
    {{"BED_OBS_CELLS_BEGIN"}, "BED_OBS_CELLS_END", "BED_COMPOSITION_INCREMENT", "Bed_Composition", {"bed"}},
};

// The save-point groups: name, interval cards and variables (name, unit word,
// 1 scalar or 2 vector).
struct SavePointVariable {
  std::string_view name, unit;
  int kind;
};
struct SavePointGroupCards {
  std::string_view name;
  std::array<std::string_view, 2> interval_cards;
  std::array<SavePointVariable, 4> variables;
  int nvars;
};

const SavePointGroupCards save_point_group_cards[nsp_groups] = {
    {"HYDRO",
     {"HYDRO_OUTPUT_INTERVAL", "FLOW_OUTPUT_INTERVAL"},
     {{{"eta", "m", 1}, {"uv", "m/sec", 2}, {"flux", "m^2/sec", 2}, {"totdep", "m", 1}}},
     4},
    {"SEDIMENT",
     {"SEDIMENT_OUTPUT_INTERVAL"},
     {{{"susp_conc", "kg/m^3", 1}, {"trans", "kg/m/sec", 2}, {"susp_epsv", "m^2/sec", 1}, {"susp_beta", "-", 1}}},
     4},
    {"SALINITY", {"SALINITY_OUTPUT_INTERVAL"}, {{{"salt", "ppt", 1}}}, 1},
    {"WAVES",
     {"WAVE_OUTPUT_INTERVAL"},
     {{{"height", "m", 1}, {"period", "sec", 1}, {"hgt-vec", "m", 2}, {"diss", "N/m/s", 1}}},
     4},
};

// Cards taken and ignored.
constexpr std::array<std::string_view, 9> ignored_cards = {
    "GLBL_CONC_CAPAC_OUTPUT", "GLBL_CONCENTRATION_OUTPUT", "U_TIME_SERIES_OUTPUT",
    "V_TIME_SERIES_OUTPUT",   "ETA_TIME_SERIES_OUTPUT",    "X_FLOW_RATE_OUTPUT",
    "Y_FLOW_RATE_OUTPUT",     "QX_TRANS_RATE_OUTPUT",      "QY_TRANS_RATE_OUTPUT"};

constexpr std::array<std::string_view, nlists> time_series_cards = {"TIME_SERIES_1", "TIME_SERIES_2",
                                                                    "TIME_SERIES_3", "TIME_SERIES_4"};
constexpr std::array<std::string_view, nlists> time_list_cards = {"TIME_LIST_1", "TIME_LIST_2", "TIME_LIST_3",
                                                                  "TIME_LIST_4"};

constexpr std::array<std::string_view, 6> other_cards = {"SIMULATION_LABEL", "OUTPUT_PATH",     "XMDF_COMPRESSION",
                                                         "SAVE_POINT_LABEL", "SAVE_POINT_BEGIN", "SAVE_POINT"};

// One of the other cards, named where it is compared.
bool is(std::string_view card, qel::listed_word<other_cards> keyword) { return matches(card, keyword.text()); }

void register_output_card_words() {
  for (const auto& s : switch_cards) qel::register_card_words(s.cards);
  for (const auto& g : group_cards) {
    qel::register_card_words(g.list_cards);
    qel::register_card_words(g.file_cards);
  }
  for (const auto& o : obs_group_cards) {
    qel::register_card_words(o.opening);
    qel::register_card_words({o.closing, o.increment});
  }
  for (const auto& s : save_point_group_cards) qel::register_card_words(s.interval_cards);
  qel::register_card_words(ignored_cards);
  qel::register_card_words(time_series_cards);
  qel::register_card_words(time_list_cards);
  qel::register_card_words(other_cards);
  qel::register_card_words(save_point_block_words);
}

// ---- Reading a card's list of numbers ---------------------------------------------

// Reads the card's line again as a list: the card word, a count N and then
// N * per_count reals. Values missing from the line are taken from the
// following lines, never from a card line. A slash ends the list early (the
// values not read are 0). A count or value that cannot be read, or a list
// cut by the end of the file or by the next card, ends the run naming the
// card. A negative count is an empty list.
void read_counted_list(std::string_view card, int per_count, int& count, std::vector<double>& values) {
  qel::text::LineFile& file = qel::card_unit();
  file.backspace();
  ListCursor cursor(file);
  std::string word;
  int n = 0;
  ListStatus s = cursor.read(word);
  if (s == ListStatus::ok) s = cursor.read(n);
  if (s == ListStatus::end_of_file || s == ListStatus::unreadable) qel::card_value_missing(card);
  count = n > 0 ? n : 0;
  values.clear();
  const long long wanted = static_cast<long long>(count) * per_count;
  // A slash may end the list after its count: the count alone sizes the
  // list, and one beyond any usable list would exhaust the memory.
  if (wanted > max_list_times) DIAG_ERROR("Too many output times in card: ", card);
  for (long long k = 0; k < wanted && s == ListStatus::ok; ++k) {
    double v = 0.0;
    s = cursor.read(v);
    if (s == ListStatus::end_of_file || s == ListStatus::unreadable) qel::card_value_missing(card);
    values.push_back(s == ListStatus::ok ? v : 0.0);
  }
  values.resize(static_cast<size_t>(wanted), 0.0);
}

void store_list(int n, std::string_view card, const std::vector<double>& times) {
  time_list_rec& list = time_list(n);
  list.card = std::string(qel::trim_right(card));
  list.times.deallocate();
  list.ntimes = static_cast<int>(times.size());
  if (list.ntimes > 0) {
    list.times.allocate(list.ntimes);
    for (int k = 1; k <= list.ntimes; ++k) list.times(k) = times[static_cast<size_t>(k - 1)];
  }
}

// TIME_SERIES_n: the times as given. The schedule meets them in ascending
// order, so times given out of order are sorted, with a warning: in card
// order every time after a later one would never be written.
void time_series_card(std::string_view card, int n) {
  int count = 0;
  std::vector<double> times;
  read_counted_list(card, 1, count, times);
  if (!std::is_sorted(times.begin(), times.end())) {
    std::sort(times.begin(), times.end());
    DIAG_WARNING("Output times out of order in card: " + std::string(qel::trim_right(card)),
                 "  The times are sorted");
  }
  store_list(n, card, times);
}

// Opens observation group g: its name and variables, then its cell list from
// the lines that follow. A group opened again is defined anew.
void open_obs_group(int g) {
  const ObsGroupCards& table = obs_group_cards[g - 1];
  obs_group_rec& grp = obs_group(g);
  grp.name = std::string(table.name);
  grp.on = true;
  grp.nvars = 0;
  for (std::string_view v : table.variables)
    if (!v.empty()) ++grp.nvars;
  grp.var_names.allocate(grp.nvars);
  for (int j = 1; j <= grp.nvars; ++j) grp.var_names(j) = std::string(table.variables[static_cast<size_t>(j - 1)]);
  OBS_CELL_LIST(g);
}

// XMDF_COMPRESSION: "ON" and "OFF" in capitals (the test is on the first
// three characters of the word); any other word leaves the setting alone.
void compression_card(std::string_view card) {
  std::string word;
  qel::read_card_value(card, word);
  word = qel::card_word(word);
  word.resize(std::max<size_t>(word.size(), 3), ' ');
  const std::string head = word.substr(0, 3);
  if (head == "ON ") xmdf_compression = 1;
  if (head == "OFF") xmdf_compression = 0;
}

void on_off_card(bool& value) {
  int status = 0;
  READ_ON_OFF_CARD(qel::card_unit(), value, status);
}

}  // namespace

void OUTPUT_DEFAULT() {
  register_output_card_words();

  obs_on = false;
  save_points_on = false;
  for (const auto& s : switch_cards) *s.value = s.default_value;
  xmdf_compression = 0;
  sim_label = "Simulation";
  out_path.clear();
  if (!qel::trim_right(RUN_DATA::flow_path).empty()) out_path = RUN_DATA::flow_path;

  for (int g = 1; g <= nsp_groups; ++g) {
    const SavePointGroupCards& table = save_point_group_cards[g - 1];
    save_point_group_rec& grp = save_point_group(g);
    grp = save_point_group_rec{};
    grp.name = std::string(table.name);
    grp.on = false;
    grp.interval = 0.0f;
    grp.npoints = 0;
    grp.nvars = table.nvars;
    grp.var_names.allocate(grp.nvars);
    grp.var_units.allocate(grp.nvars);
    grp.var_kinds.allocate(grp.nvars);
    for (int j = 1; j <= grp.nvars; ++j) {
      const SavePointVariable& v = table.variables[static_cast<size_t>(j - 1)];
      grp.var_names(j) = std::string(v.name);
      grp.var_units(j) = std::string(v.unit);
      grp.var_kinds(j) = v.kind;
    }
  }

  // The time lists, groups and observation groups start empty, off and blank
  // (a run sets its defaults once, so this only repeats their start values).
  for (int n = 1; n <= nlists; ++n) time_list(n) = time_list_rec{};
  for (int g = 1; g <= ngroups; ++g) out_group(g) = out_group_rec{};
  for (int g = 1; g <= nobs_groups; ++g) {
    obs_group(g) = obs_group_rec{};
    obs_group(g).increment_card = std::string(obs_group_cards[g - 1].increment);
  }
  save_point_label.clear();
}

void OUTPUT_CARDS(std::string_view card, bool& found) {
  found = true;

  if (is(card, "SIMULATION_LABEL")) {
    qel::read_card_value(card, sim_label);
    sim_label = cut(sim_label, label_length);
    return;
  }
  if (is(card, "OUTPUT_PATH")) {
    qel::read_card_path(card, out_path);
    out_path = cut(out_path, file_length);
    return;
  }
  for (int n = 1; n <= nlists; ++n) {
    if (matches(card, time_series_cards[static_cast<size_t>(n - 1)])) {
      time_series_card(card, n);
      return;
    }
    if (matches(card, time_list_cards[static_cast<size_t>(n - 1)])) {
      TIME_LIST_CARD(n);
      return;
    }
  }
  for (const auto& g : group_cards) {
    if (is_one_of(card, g.list_cards)) {
      OUTPUT_LIST_CARD(card, g.group);
      return;
    }
    if (is_one_of(card, g.file_cards)) {
      std::string name;
      qel::read_card_path(card, name);
      out_group(g.group).file = cut(name, file_length);
      return;
    }
  }
  for (int g = 1; g <= nobs_groups; ++g) {
    const ObsGroupCards& table = obs_group_cards[g - 1];
    if (matches(card, table.increment)) {
      qel::read_card_value(card, obs_group(g).increment);
      return;
    }
    if (is_one_of(card, table.opening)) {
      open_obs_group(g);
      return;
    }
    if (matches(card, table.closing)) return;
  }
  if (is(card, "XMDF_COMPRESSION")) {
    compression_card(card);
    return;
  }
  for (const auto& s : switch_cards) {
    if (is_one_of(card, s.cards)) {
      on_off_card(*s.value);
      return;
    }
  }
  if (is_one_of(card, ignored_cards)) return;
  for (int g = 1; g <= nsp_groups; ++g) {
    if (is_one_of(card, save_point_group_cards[g - 1].interval_cards)) {
      // A value without a unit word is in hours; the interval is kept in seconds.
      int status = 0;
      READ_VALUE_WITH_UNIT(qel::card_unit(), "hrs", "sec", save_point_group(g).interval, status);
      save_point_group(g).interval_card = std::string(qel::trim_right(card));
      return;
    }
  }
  if (is(card, "SAVE_POINT_LABEL")) {
    qel::read_card_value(card, save_point_label);
    save_point_label = cut(save_point_label, label_length);
    return;
  }
  if (is(card, "SAVE_POINT_BEGIN")) {
    SAVE_POINT_BLOCK();
    return;
  }
  if (is(card, "SAVE_POINT")) {
    SAVE_POINT_LINE();
    return;
  }
  found = false;
}

// Every group's list card comes here, whichever module reads the card: the
// number indexes the time lists when the output files are set up.
void OUTPUT_LIST_CARD(std::string_view card, int group) {
  int value = 0;
  qel::read_card_value(card, value);
  if (value < 0 || value > nlists)
    DIAG_ERROR("Invalid value for card: ", qel::trim_right(card), "  Value must be a time list number from 0 to 4");
  out_group(group).list_no = value;
}

void TIME_LIST_CARD(int n) {
  const std::string card(time_list_cards[static_cast<size_t>(n - 1)]);
  int nrows = 0;
  std::vector<double> table;  // start, end and increment of each row
  read_counted_list(card, 3, nrows, table);
  auto start = [&](int j) { return table[static_cast<size_t>(3 * j)]; };
  auto increment = [&](int j) { return table[static_cast<size_t>(3 * j + 2)]; };

  // Times per row: the truncated number of whole increments from start to
  // end, plus one; a row without a positive increment gives its start alone,
  // and a row whose end lies a whole increment or more before its start
  // gives nothing. An end within a millionth of an increment of a whole count
  // is reached: (1.2 - 0) / 0.05 is 23.999999999999996 in binary, and the
  // row's last time 1.2 h must not be lost to that round-off.
  std::vector<long long> count(static_cast<size_t>(nrows), 1);
  long long total = 0;
  for (int j = 0; j < nrows; ++j) {
    // A row that ends before it starts lists nothing the user can have meant.
    if (table[static_cast<size_t>(3 * j + 1)] < start(j))
      DIAG_ERROR("Output times end before they start in card: ", card,
                 "  Row " + std::to_string(j + 1) + ": start" + qel::text::wide::fmt_f(start(j), 12, 4) + " hrs, end" +
                     qel::text::wide::fmt_f(table[static_cast<size_t>(3 * j + 1)], 12, 4) + " hrs");
    if (increment(j) > 0.0) {
      const double ratio = (table[static_cast<size_t>(3 * j + 1)] - start(j)) / increment(j);
      const double whole = std::round(ratio);
      const double steps = std::fabs(ratio - whole) <= 1.0e-6 ? whole : std::trunc(ratio);
      if (!(std::fabs(steps) < static_cast<double>(max_list_times))) DIAG_ERROR("Too many output times in card: ", card);
      count[static_cast<size_t>(j)] = static_cast<long long>(steps) + 1;
    }
    if (count[static_cast<size_t>(j)] > 0) total += count[static_cast<size_t>(j)];
  }
  if (total > max_list_times) DIAG_ERROR("Too many output times in card: ", card);

  // Merge the rows: repeatedly take the smallest next value of any row (of
  // equal values the later row's), and keep it unless it lies within one
  // hundredth of that row's increment of the time kept before it. The rows'
  // next values wait in a heap (smallest value on top, of equal values the
  // later row), so that a list of many rows merges in n log n.
  std::vector<long long> pos(static_cast<size_t>(nrows), 1);
  auto next_value = [&](int j) {
    return start(j) + static_cast<double>(pos[static_cast<size_t>(j)] - 1) * increment(j);
  };
  using Head = std::pair<double, int>;
  auto later_first = [](const Head& a, const Head& b) {
    return a.first > b.first || (a.first == b.first && a.second < b.second);
  };
  std::priority_queue<Head, std::vector<Head>, decltype(later_first)> heads(later_first);
  for (int j = 0; j < nrows; ++j)
    if (count[static_cast<size_t>(j)] >= 1) heads.emplace(next_value(j), j);
  std::vector<double> merged;
  double previous = -1.0;
  // Times beyond 1e25 are never output times.
  while (!heads.empty() && heads.top().first <= 1.0e25) {
    const auto [smallest, row] = heads.top();
    heads.pop();
    if (std::fabs(smallest - previous) > 0.01 * increment(row)) {
      merged.push_back(smallest);
      previous = smallest;
    }
    if (++pos[static_cast<size_t>(row)] <= count[static_cast<size_t>(row)]) heads.emplace(next_value(row), row);
  }
  store_list(n, card, merged);
}
