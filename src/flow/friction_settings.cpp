// friction_settings.cpp - the friction module's defaults, cards, set-up of
// the per-cell roughness and settings summary.
//
// The bed roughness is given one way: a drag coefficient, Manning's n, a
// roughness height ks or a linear friction coefficient, each as one constant
// or as a dataset of the input grid. The set-up fills the measure given (z0
// holds ks / 30, the roughness length of the logarithmic profile); the
// evaluation of every outer iteration derives the other two measures from it
// for the current depth.
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "FRIC_DATA.h"
#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "STEER_DATA.h"
#include "base/card_values.h"
#include "base/messages.h"
#include "base/strings.h"
#include "base/text_format.h"
#include "flow/card_words.h"
#include "flow/friction.h"
#include "flow/friction_models.h"
#include "io/xmdf_readers.h"

namespace {

using qel::text::wide::fmt_f;

// The card words of the module, by setting; the first of each group is the
// main word, the others its synonyms.
constexpr const char* wall_fric_words[] = {"USE_WALL_FRICTION_TERMS", "USE_WALL_FRICTION"};
constexpr const char* wall_factor_words[] = {"WALL_FRICTION_FACTOR"};
constexpr const char* mann_dataset_words[] = {"MANNINGS_N_DATASET", "MANNING_N_DATASET", "MANNINGS_DATASET",
                                              "MANNNING_DATASET"};
constexpr const char* mann_const_words[] = {"MANNINGS_N_CONSTANT", "MANNINGS_N_VALUE"};
constexpr const char* cd_dataset_words[] = {"BOTTOM_FRICTION_COEF_DATASET", "BOTTOM_FRICTION_DATASET",
                                            "FRICTION_COEFFICIENT_DATASET"};
constexpr const char* cd_const_words[] = {"BOTTOM_FRICTION_COEF_CONSTANT", "BOTTOM_FRICTION_CONSTANT",
                                          "FRICTION_COEFFICIENT_CONSTANT", "BOTTOM_FRICTION_COEF_VALUE",
                                          "BOTTOM_FRICTION_VALUE",         "FRICTION_COEFFICIENT_VALUE"};
constexpr const char* linear_const_words[] = {"LINEAR_BOTTOM_FRICTION_COEF_CONSTANT", "LINEAR_FRICTION_COEF_CONSTANT"};
constexpr const char* ks_dataset_words[] = {"ROUGHNESS_HEIGHT_DATASET", "ROUGHNESS_DATASET"};
constexpr const char* ks_const_words[] = {"ROUGHNESS_HEIGHT_CONSTANT", "ROUGHNESS_CONSTANT", "ROUGHNESS_HEIGHT_VALUE",
                                          "ROUGHNESS_VALUE"};
constexpr const char* input_kind_words[] = {"BED_FRICTION_COEF"};
constexpr const char* input_name_words[] = {"BOTTOM_FRICTION_INPUT"};
constexpr const char* streaming_words[] = {"FLOW_BBL_STREAMING"};
constexpr const char* wave_coef_words[] = {"WAVE_BOTTOM_FRICTION_COEFFICIENT", "WAVE_BOTTOM_FRICTION_COEF"};
constexpr const char* stress_model_words[] = {"WAVE-CURRENT_MEAN_STRESS", "WAVE_CURRENT_MEAN_STRESS"};
constexpr const char* bedslope_words[] = {"BED_SLOPE_FRICTION_FACTOR", "BEDSLOPE_FRICTION_FACTOR"};

using qel::cards::is_one_of;
using qel::cards::read_on_off;

void dataset(int kind) {
  READ_DATASET_CARD(qel::card_unit(), GRID_DATA::grid_file, RUN_DATA::flow_path, FRIC_DATA::fric_file,
                    FRIC_DATA::fric_path);
  FRIC_DATA::fric_input = kind;
  FRIC_DATA::fric_const = false;
}

// A constant roughness: no measure of it is negative. Manning's n lies above
// 0 and at most 1 s/m^(1/3): the roughest channels with dense vegetation
// stay below 0.2, so a larger value is a wrong unit or a typing error.
void constant(std::string_view card, int kind) {
  qel::read_card_value(card, FRIC_DATA::fric_value);
  if (kind == 2) {
    qel::check_card_above(card, FRIC_DATA::fric_value, 0.0f, 1.0f);
  } else {
    qel::check_card_range(card, FRIC_DATA::fric_value, 0.0f, qel::no_card_limit);
  }
  FRIC_DATA::fric_input = kind;
  FRIC_DATA::fric_const = true;
}

// A word that names no entry leaves the setting as it was; the warning says
// so, since the run would otherwise go on with another friction than asked.
void unknown_value(std::string_view card, std::string_view value) {
  DIAG_WARNING("Invalid value for card: " + std::string(card), "  Value: " + std::string(value),
               std::string("  The setting is left unchanged"));
}

// The index of `word` among entries first..last of fric_names (compared over
// the name length, case-sensitive), or 0.
int name_index(const std::string& word, int first, int last) {
  std::string padded = word.substr(0, FRIC_DATA::fric_name_length);
  padded.resize(FRIC_DATA::fric_name_length, ' ');
  for (int k = first; k <= last; ++k)
    if (padded == FRIC_DATA::fric_names[static_cast<std::size_t>(k)]) return k;
  return 0;
}

void fill(qel::Array1<float>& a, float value) {
  a.allocate(GRID_DATA::ncellsd);
  a.fill(value);
}

// A file line of the summary: label, one blank, the file's base name and extension.
std::string file_line(const std::string& label, const std::string& file) {
  std::string dir, base, ext;
  SPLIT_PATH(file, dir, base, ext);
  return label + " " + std::string(qel::trim_right(base + "." + ext));
}

std::string path_line(const std::string& label, const std::string& path) {
  return label + " " + std::string(qel::trim_right(path));
}

}  // namespace

void FRIC_DEFAULT() {
  qel::cards::register_groups(wall_fric_words, wall_factor_words, mann_dataset_words, mann_const_words,
                              cd_dataset_words, cd_const_words, linear_const_words, ks_dataset_words, ks_const_words,
                              input_kind_words, input_name_words, streaming_words, wave_coef_words,
                              stress_model_words, bedslope_words);

  using namespace FRIC_DATA;
  fric_input = 0;
  fric_const = false;
  fric_file.clear();
  fric_path.clear();
  fric_value = 0.0f;
  stress_model = 1;
  wave_fric_coef = 0.65f;
  use_wall_fric = true;
  wall_fric_factor = 1.0f;
  bedslope_fric = false;
  bbl_streaming = false;
}

void FRIC_CARD(std::string_view card, bool& found) {
  using namespace FRIC_DATA;
  found = true;
  if (is_one_of(card, wall_fric_words)) {
    read_on_off(use_wall_fric);
  } else if (is_one_of(card, wall_factor_words)) {
    // A negative factor would make the walls push the flow along.
    qel::read_card_value(card, wall_fric_factor);
    qel::check_card_range(card, wall_fric_factor, 0.0f, qel::no_card_limit);
  } else if (is_one_of(card, mann_dataset_words)) {
    dataset(2);
  } else if (is_one_of(card, mann_const_words)) {
    constant(card, 2);
  } else if (is_one_of(card, cd_dataset_words)) {
    dataset(1);
  } else if (is_one_of(card, cd_const_words)) {
    constant(card, 1);
  } else if (is_one_of(card, linear_const_words)) {
    constant(card, 4);
  } else if (is_one_of(card, ks_dataset_words)) {
    dataset(3);
  } else if (is_one_of(card, ks_const_words)) {
    int status = 0;
    READ_VALUE_WITH_UNIT(qel::card_unit(), "m", "m", fric_value, status);
    qel::check_card_range(card, fric_value, 0.0f, qel::no_card_limit);
    fric_input = 3;
    fric_const = true;
  } else if (is_one_of(card, input_kind_words)) {
    // The input kind by number; the constant flag is not touched.
    int kind = fric_input;
    qel::read_card_value(card, kind);
    if (kind >= 1 && kind <= 4) {
      fric_input = kind;
    } else {
      unknown_value(card, std::to_string(kind));
    }
  } else if (is_one_of(card, input_name_words)) {
    std::string word;
    qel::read_card_value(card, word);
    const int k = name_index(word, 8, 10);
    if (k > 0) {
      fric_input = k - 7;
    } else {
      unknown_value(card, word);
    }
  } else if (is_one_of(card, streaming_words)) {
    read_on_off(bbl_streaming);
  } else if (is_one_of(card, wave_coef_words)) {
    qel::read_card_value(card, wave_fric_coef);
  } else if (is_one_of(card, stress_model_words)) {
    std::string word;
    qel::read_card_value(card, word);
    const int k = name_index(word, 1, 7);
    if (k > 0) {
      stress_model = k;
    } else {
      unknown_value(card, word);
    }
  } else if (is_one_of(card, bedslope_words)) {
    read_on_off(bedslope_fric);
  } else {
    found = false;
  }
}

void FRIC_INIT() {
  using namespace FRIC_DATA;
  const int ncells = GRID_DATA::ncells;
  const int ncellsd = GRID_DATA::ncellsd;

  // 1. The per-cell state; z0 starts at the smallest roughness length.
  fill(mann, 0.0f);
  fill(cfrict, 0.0f);
  fill(z0, 1.0e-5f);
  fill(uelwc, 0.0f);
  fill(taub, 0.0f);
  fill(ustar, 0.0f);
  if (FLOW_DATA::sol_scheme == 0) {
    fill(fric_sink, 0.0f);
  } else {
    fill(fric_sink_exp, 0.0f);
  }

  // 2. No roughness card at all.
  if (qel::trim_right(fric_path).empty() && !fric_const) {
    DIAG_WARNING("Invalid bottom friction specification", "  Using a constant Manning's N equal to 0.025");
    fric_const = true;
    fric_value = 0.025f;
    fric_input = 2;
  }

  if (fric_const) {
    // 3. A constant; linear friction is used directly by the evaluation.
    switch (fric_input) {
      case 1: cfrict.fill(fric_value); break;
      case 2: mann.fill(fric_value); break;
      case 3: z0.fill(fric_value / 30.0f); break;
      default: break;
    }
  } else if (fric_input >= 1 && fric_input <= 3) {
    // 4. A dataset of the input grid onto the active cells.
    qel::Array1<float>& target = fric_input == 1 ? cfrict : (fric_input == 2 ? mann : z0);
    int status = 0;
    READ_XMDF_SCALAR(fric_file, fric_path, target, status);
    if (status < 0) FRIC_DATASET_ERROR(fric_file, fric_path);
    if (fric_input == 3) {
      // The dataset holds ks; a zero height would give a zero roughness length.
      for (int i = 1; i <= ncellsd; ++i) z0(i) = (z0(i) < 1.0e-5f ? 1.0e-5f : z0(i)) / 30.0f;
    }
  }

  // 5. Flat bed until the bed moves.
  fill(bslope_fac, 1.0f);

  // 6. A ghost cell takes the roughness of its first active neighbour.
  for (int i = ncells + 1; i <= ncellsd; ++i) {
    for (int k = 1; k <= GRID_DATA::ncface(i); ++k) {
      const int j = GRID_DATA::cell2cell(k, i);
      if (j >= 1 && j <= ncells) {
        cfrict(i) = cfrict(j);
        mann(i) = mann(j);
        z0(i) = z0(j);
        break;
      }
    }
  }

  // 7. The fitted mean-stress models' tables.
  if (stress_model > 1) FRIC_COEF_TABLES();
}

void FRIC_DATASET_ERROR(std::string_view file, std::string_view path) {
  using qel::text::free_line;
  DIAG_ERROR("Could not find roughness dataset ", free_line({"       File: ", std::string(qel::trim_right(file))}),
             free_line({"       Path: ", std::string(qel::trim_right(path))}), "  Check input files and restart");
}

void FRIC_PRINT() {
  using namespace FRIC_DATA;
  std::vector<std::string> lines;
  lines.emplace_back("  Bottom and Wall Friction");
  switch (fric_input) {
    case 1:
      if (fric_const) {
        lines.push_back("    Constant Friction Coeff    " + fmt_f(fric_value, 6, 3) + " ");
      } else {
        lines.push_back(file_line("    Friction Coeff File:       ", fric_file));
        lines.push_back(path_line("    Friction Coeff Path:       ", fric_path));
      }
      break;
    case 2:
      if (fric_const) {
        lines.push_back("    Constant Mannings N:       " + fmt_f(fric_value, 6, 3) + " ");
      } else {
        lines.push_back(file_line("    Mannings N File:           ", fric_file));
        lines.push_back(path_line("    Mannings N Path:           ", fric_path));
      }
      break;
    case 3:
      if (fric_const) {
        lines.push_back("    Constant Roughness Height: " + fmt_f(1000.0f * fric_value, 6, 3) + " mm");
      } else {
        lines.push_back(file_line("    Roughness Height File:     ", fric_file));
        lines.push_back(path_line("    Roughness Height Path:     ", fric_path));
      }
      break;
    case 4:
      // The linear friction works with one coefficient for the whole grid.
      if (!fric_const) {
        qel::write_summary(lines);
        DIAG_ERROR("Linear bottom friction must be spatially constant");
      }
      lines.push_back("    Constant Linear Friction Coeff: " + fmt_f(fric_value, 6, 3) + " ");
      break;
    default:
      break;
  }
  if (use_wall_fric) {
    lines.emplace_back("    Wall Friction:              ON");
    lines.push_back("    Wall Friction Factor:       " + fmt_f(wall_fric_factor, 6, 3));
  } else {
    lines.emplace_back("    Wall Friction:              OFF");
  }
  lines.emplace_back(bedslope_fric ? "    Bed-slope Friction Factor:  ON" : "    Bed-slope Friction Factor:  OFF");
  if (STEER_DATA::run_mode == 3 || STEER_DATA::run_mode == 4) {
    const bool known = stress_model >= 1 && stress_model <= 7;
    lines.push_back("    Wave-Current Mean Bottom Shear Stress Model: " +
                    (known ? fric_names[static_cast<std::size_t>(stress_model)] : std::string(fric_name_length, ' ')));
    if (stress_model == 1)
      lines.push_back("      Wave Bottom Friction Coefficient:        " + fmt_f(wave_fric_coef, 6, 3));
  }
  if (bbl_streaming) lines.emplace_back("    Bottom boundary layer streaming: ON");
  qel::write_summary(lines);
}
