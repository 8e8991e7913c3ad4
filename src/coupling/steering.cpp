// steering.cpp - the steering settings: their defaults and the steering
// cards.
//
// The steering cards are read in the pre-scan of the card file, before the
// run mode is decided, so that the coupling mode is known before anything
// else is read. The main card pass only acknowledges them (STEER_CARDS).
#include <filesystem>
#include <string>
#include <system_error>
#include <type_traits>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_MODEL_DATA.h"
#include "coupling/steering.h"
#include "base/card_values.h"
#include "base/messages.h"
#include "base/strings.h"
#include "base/text_format.h"
#include "base/text_list.h"

namespace {

enum class SteerCard {
  none,
  sim_file,
  interval,
  time_interp,
  wse,
  vel,
  bed,
  f2w_dist,
  w2f_dist,
  rstress,
  height,
  period,
  direction,
  diss,
  break_iter,
  diss_iter,
  stress_iter,
  period_iter,
};

struct Keyword {
  const char* word;
  SteerCard card;
};

// Every steering keyword with its synonyms, in the order they are tested.
constexpr Keyword keywords[] = {
    {"QEL-WAVE_SIM_FILE", SteerCard::sim_file},
    {"QEL_WAVE_SIM_FILE", SteerCard::sim_file},
    {"QELWAVE_SIM_FILE", SteerCard::sim_file},
    {"WAVE_SIM_FILE", SteerCard::sim_file},
    {"STEERING_INTERVAL", SteerCard::interval},
    {"TEMPORAL_WAVE_INTERPOLATION", SteerCard::time_interp},
    {"WAVE_WATER_LEVEL", SteerCard::wse},
    {"FLOW-TO-WAVE_WATER_LEVEL", SteerCard::wse},
    {"FLOW_TO_WAVE_WATER_LEVEL", SteerCard::wse},
    {"FLOW-TO-WAVE_WATER_ELEVATION", SteerCard::wse},
    {"FLOW_TO_WAVE_WATER_ELEVATION", SteerCard::wse},
    {"WAVE_CURRENT_VELOCITY", SteerCard::vel},
    {"FLOW-TO-WAVE_CURRENT_VELOCITY", SteerCard::vel},
    {"FLOW_TO_WAVE_CURRENT_VELOCITY", SteerCard::vel},
    {"WAVE_BED_ELEVATION", SteerCard::bed},
    {"FLOW-TO-WAVE_BED_ELEVATION", SteerCard::bed},
    {"FLOW_TO_WAVE_BED_ELEVATION", SteerCard::bed},
    {"WAVE_WATER_DEPTH", SteerCard::bed},
    {"FLOW-TO-WAVE_WATER_DEPTH", SteerCard::bed},
    {"FLOW_TO_WAVE_WATER_DEPTH", SteerCard::bed},
    {"FLOW_TO_WAVE_DEPTH", SteerCard::bed},
    {"FLOW_EXTRAPOLATION_DISTANCE", SteerCard::f2w_dist},
    {"FLOW_TO_WAVE_EXTRAPOLATION_DISTANCE", SteerCard::f2w_dist},
    {"FLOW-TO-WAVE_EXTRAPOLATION_DISTANCE", SteerCard::f2w_dist},
    {"WAVE_EXTRAPOLATION_DISTANCE", SteerCard::w2f_dist},
    {"WAVE_TO_FLOW_EXTRAPOLATION_DISTANCE", SteerCard::w2f_dist},
    {"WAVE-TO-FLOW_EXTRAPOLATION_DISTANCE", SteerCard::w2f_dist},
    {"WAVE_RSTRESS_DATASET", SteerCard::rstress},
    {"WAVE_HEIGHT_DATASET", SteerCard::height},
    {"WAVE_PERIOD_DATASET", SteerCard::period},
    {"WAVE_DIRECTION_DATASET", SteerCard::direction},
    {"WAVE_DISS_DATASET", SteerCard::diss},
    {"WAVE_BREAKING_SMOOTHING_ITERATIONS", SteerCard::break_iter},
    {"WAVE_BREAKING_SMOOTHING_ITER", SteerCard::break_iter},
    {"WAVE_BREAKING_SMOOTH_ITER", SteerCard::break_iter},
    {"WAVE_DISSIPATION_SMOOTHING_ITERATIONS", SteerCard::diss_iter},
    {"WAVE_DISSIPATION_SMOOTHING_ITER", SteerCard::diss_iter},
    {"WAVE_DISSIPATION_SMOOTH_ITER", SteerCard::diss_iter},
    {"WAVE_STRESSES_SMOOTHING_ITERATIONS", SteerCard::stress_iter},
    {"WAVE_STRESS_SMOOTHING_ITERATIONS", SteerCard::stress_iter},
    {"WAVE_STRESSES_SMOOTHING_ITER", SteerCard::stress_iter},
    {"WAVE_STRESSES_SMOOTH_ITER", SteerCard::stress_iter},
    {"WAVE_STRESS_SMOOTH_ITER", SteerCard::stress_iter},
    {"WAVE_PERIOD_SMOOTHING_ITERATIONS", SteerCard::period_iter},
    {"WAVE_PERIOD_SMOOTHING_ITER", SteerCard::period_iter},
    {"WAVE_PERIOD_SMOOTH_ITER", SteerCard::period_iter},
};

// The version card, read before the cards by the start-up and taken here.
constexpr std::string_view version_cards[] = {"QEL_VERSION"};

SteerCard classify(std::string_view card) {
  const std::string_view word = qel::trim_right(card);
  for (const auto& k : keywords)
    if (word == k.word) return k.card;
  return SteerCard::none;
}

// A dataset card of run mode 4: the datasets are read from the flow grid
// file at the path; the file item is kept only to warn when it names another
// file (WARN_OF_WAVE_DATASET_FILES).
void reread_dataset(std::string_view card, std::string& path) {
  qel::text::LineFile& file = qel::card_unit();
  file.backspace();
  qel::text::ListCursor cursor(file);
  std::string word, file_name;
  auto status = cursor.read(word);
  if (status == qel::text::ListStatus::ok) status = cursor.read_path(file_name);
  if (status == qel::text::ListStatus::ok) status = cursor.read_path(path);
  if (status != qel::text::ListStatus::ok) qel::card_value_missing(card);
  STEER_DATA::wave_dataset_files.emplace_back(qel::trim_right(card), file_name);
  STEER_DATA::run_mode = 4;
  STEER_DATA::wave_on = true;
}

int clamp_passes(int n) { return n < 1 ? 0 : (n > 10 ? 10 : n); }

// The first character of a method word decides the method.
int wse_method_of(const std::string& value) {
  const char c = value.empty() ? ' ' : value[0];
  if (c == '1' || c == 'N' || c == 'n') return 0;
  if (c == 'L') return 1;
  if (c == '3') return 3;
  return (value.size() >= 6 && value[5] == '_') ? 3 : 2;
}

int vel_method_of(const std::string& value) {
  const char c = value.empty() ? ' ' : value[0];
  return (c == '1' || c == 'N' || c == 'n') ? 0 : 1;
}

int bed_method_of(const std::string& value) {
  const char c = value.empty() ? ' ' : value[0];
  if (c == '1' || c == 'N' || c == 'n') return 0;
  if (c == 'L' || c == 'l') return 1;
  return 2;
}

}  // namespace

void STEERING_DEFAULTS() {
  using namespace STEER_DATA;
  for (const auto& k : keywords) qel::register_card_word(k.word);
  qel::register_card_words(version_cards);
  run_mode = 3;
  flow_on = false;
  wave_on = false;
  steer_count = 0;
  WAVE_MODEL_DATA::hot_conditions = 0;  // a hot-start file may set it
  WAVE_MODEL_DATA::hot_forcing = {};
  steer_interval = -1.0f;
  steer_interval_given.clear();
  wse_method = 3;
  vel_method = 1;
  bed_method = 1;
  stress_smooth_iter = 1;
  break_smooth_iter = 3;
  diss_smooth_iter = 0;
  period_smooth_iter = 4;
  f2w_extrap_mode = 2;
  w2f_extrap_mode = 2;
  w2f_extrap_dist = 0.0f;
  f2w_extrap_dist = 0.0f;
  wave_time_interp = true;
  wave_path.clear();
  wave_dataset_files.clear();
  RUN_DATA::flow_path.clear();
}

void READ_STEERING_CARD(std::string_view card) {
  using namespace STEER_DATA;
  const SteerCard kind = classify(card);
  if (kind == SteerCard::none) return;
  qel::text::LineFile& file = qel::card_unit();
  int status = 0;
  switch (kind) {
    case SteerCard::sim_file: {
      std::string name, directory, base, extension;
      qel::read_card_path(card, name, true);
      SPLIT_PATH(name, directory, base, extension);
      wave_path = directory;
      wave_name = base;
      wave_sim_file = std::string(qel::trim_right(base)) + ".sim";
      wave_on = true;
      run_mode = 3;
      break;
    }
    case SteerCard::interval:
      READ_VALUE_WITH_UNIT(file, "hrs", "sec", steer_interval, status);
      // Below zero the interval would read as unset and the default would
      // take its place; zero would never advance the wave time.
      if (!(steer_interval > 0.0f))
        DIAG_ERROR("Invalid value for card: STEERING_INTERVAL", "  The steering interval must be above zero");
      steer_interval_given = "card";
      wave_on = true;
      break;
    case SteerCard::time_interp:
      READ_ON_OFF_CARD(file, wave_time_interp, status);
      break;
    case SteerCard::wse: {
      std::string value;
      qel::read_card_value(card, value, true);
      wse_method = wse_method_of(value);
      break;
    }
    case SteerCard::vel: {
      std::string value;
      qel::read_card_value(card, value, true);
      vel_method = vel_method_of(value);
      break;
    }
    case SteerCard::bed: {
      std::string value;
      qel::read_card_value(card, value, true);
      bed_method = bed_method_of(value);
      break;
    }
    case SteerCard::f2w_dist:
      READ_VALUE_WITH_UNIT(file, "m", "m", f2w_extrap_dist, status);
      f2w_extrap_mode = 1;
      break;
    case SteerCard::w2f_dist:
      READ_VALUE_WITH_UNIT(file, "m", "m", w2f_extrap_dist, status);
      w2f_extrap_mode = 1;
      break;
    case SteerCard::rstress: reread_dataset(card, wave_rstress_path); break;
    case SteerCard::height: reread_dataset(card, wave_height_path); break;
    case SteerCard::period: reread_dataset(card, wave_period_path); break;
    case SteerCard::direction: reread_dataset(card, wave_dir_path); break;
    case SteerCard::diss: reread_dataset(card, wave_diss_path); break;
    case SteerCard::break_iter: qel::read_card_value(card, break_smooth_iter, true); break_smooth_iter = clamp_passes(break_smooth_iter); break;
    case SteerCard::diss_iter: qel::read_card_value(card, diss_smooth_iter, true); diss_smooth_iter = clamp_passes(diss_smooth_iter); break;
    case SteerCard::stress_iter: qel::read_card_value(card, stress_smooth_iter, true); stress_smooth_iter = clamp_passes(stress_smooth_iter); break;
    case SteerCard::period_iter: qel::read_card_value(card, period_smooth_iter, true); period_smooth_iter = clamp_passes(period_smooth_iter); break;
    default: break;
  }
}

// The grid file is known only once every card is read: a dataset card whose
// file is not the grid file is warned of then, naming both files, before the
// first read of the grid file.
void WARN_OF_WAVE_DATASET_FILES() {
  namespace fs = std::filesystem;
  if (STEER_DATA::run_mode != 4) return;
  const std::string grid = std::string(qel::trim_right(GRID_DATA::grid_file));
  for (const auto& [card, name] : STEER_DATA::wave_dataset_files) {
    // A file name without a directory part lies beside the card file.
    const std::string file = fs::path(name).has_parent_path()
                                 ? name
                                 : std::string(qel::trim_right(RUN_DATA::flow_path)) + name;
    std::error_code ec;
    const bool same = fs::path(file).lexically_normal() == fs::path(grid).lexically_normal() ||
                      fs::equivalent(file, grid, ec);
    if (same) continue;
    DIAG_WARNING("The wave datasets are read from the grid file, not from the file on the card: " + card,
                 "  File on the card: " + file, "  Grid file:        " + grid);
  }
}

// The coupling runs the wave model at most once a flow step and moves the
// wave time on by the interval at each run: an interval shorter than the
// flow time step would let the wave times fall ever further behind the flow
// (and stamp the wave runs with them). The run stops at set-up instead,
// naming where the interval was given. Run mode 4 takes its times from the
// datasets.
void CHECK_STEERING_INTERVAL() {
  using namespace STEER_DATA;
  if (run_mode != 3 || !(steer_interval < FLOW_DATA::dt)) return;
  const std::string hours = qel::text::short_real(steer_interval / 3600.0f) + " hrs";
  std::string title;
  if (steer_interval_given == "card") {
    title = "Invalid value for card: STEERING_INTERVAL";
  } else if (steer_interval_given == "command line") {
    title = "Invalid steering interval on the command line: " + hours;
  } else if (steer_interval_given == "prompt") {
    title = "Invalid steering interval typed at the prompt: " + hours;
  } else {
    title = "Invalid default steering interval: " + hours;
  }
  DIAG_ERROR(title, "  The steering interval must not be shorter than the flow time step",
             "  Steering interval: " + qel::text::short_real(steer_interval) + " sec",
             "  HYDRO_TIMESTEP: " + qel::text::short_real(FLOW_DATA::dt) + " sec");
}

void STEER_CARDS(std::string_view card, bool& found) {
  // Read in the pre-scan already; only acknowledged here.
  found = classify(card) != SteerCard::none || qel::trim_right(card) == version_cards[0];
}
