// bnd_block_tidal_parent.cpp - the TIDAL and HARMONIC sub-blocks (tidal
// constituents by name, harmonic components by speed), the PARENT sub-block
// (the parent run of a nested boundary) and the TIDAL_DATABASE sub-block.
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "RUN_DATA.h"
#include "base/card_values.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/strings.h"
#include "base/time_lib.h"
#include "base/unitconv.h"
#include "boundary/bnd_block.h"
#include "grid/grid_cards.h"

namespace {

using bnd::is_one_of;

// Direction from which the tide comes in, as given: the boundary
// initialisation turns it into the grid frame.
float incident_direction(std::string_view card) {
  const float direction = bnd::read_real(card);
  bnd::check_direction(card, direction);
  return direction;
}

// A parent file named without a directory that is not found as named is
// taken beside the card file when it is there.
std::string located(std::string name) {
  std::string dir, base, ext;
  SPLIT_PATH(name, dir, base, ext);
  if (!name.empty() && dir.empty() && !qel::file_exists(name)) {
    std::string beside = std::string(qel::trim_right(RUN_DATA::flow_path)) + name;
    if (qel::file_exists(beside)) return beside;
  }
  return name;
}

// A constituent listed twice would be forced twice: it keeps its first place,
// and each repeat is dropped with a warning naming it and the card line.
void drop_repeated_names(int& n, qel::Array1<std::string>& names) {
  std::vector<std::string> kept;
  for (int k = 1; k <= n; ++k) {
    const std::string name(qel::trim_right(names(k)));
    bool seen = false;
    for (const std::string& earlier : kept) seen = seen || earlier == name;
    if (seen) {
      DIAG_WARNING("Tidal constituent named twice: " + name,
                   "  on line " + std::to_string(qel::card_unit().line_number()) + " of the card file",
                   "  The constituent is taken once");
      continue;
    }
    kept.push_back(name);
  }
  if (static_cast<int>(kept.size()) == n) return;
  n = static_cast<int>(kept.size());
  names.allocate(n);
  for (int k = 1; k <= n; ++k) names(k) = kept[static_cast<size_t>(k - 1)];
}

}  // namespace

namespace {

// A unit word of a block and where it was read: the card and its line, which
// a unit error names.
struct block_unit {
  std::string word;
  std::string place;
  void read(const std::string& card) {
    word = bnd::read_text(card, 6);
    place = "Card " + card + ", line " + std::to_string(qel::card_unit().line_number());
  }
  // The factor into `to`; a word of no unit or of another kind stops the run.
  float factor(std::string_view to) const {
    UNIT_CHECK(word, to, place);
    float f = 1.0f;
    UNIT_CONVERSION(word, to, f);
    return f;
  }
};

}  // namespace

void BND_BLOCK_TIDAL(std::string_view begin, bnd_block_work& w) {
  const auto is = &bnd::cards_of<bnd::tidal_words>::is;
  bnd_constituent_lines lines;
  bnd::load_constituent_table(lines);
  block_unit amp_units{"m", {}}, phase_units{"deg", {}};
  w.kind = 2;
  const int begin_line = qel::card_unit().line_number();
  const bnd::end_cards<bnd::tidal_words> end_words = {"TIDAL_CONSTITUENTS_END", "TIDAL_END"};
  bnd::read_block_lines(begin, begin_line, end_words, true, [&](const std::string& word) {
    if (is(word, {"AMPLITUDE_UNITS"})) {
      amp_units.read(word);
    } else if (is(word, {"PHASE_UNITS"})) {
      phase_units.read(word);
    } else if (is(word, {"INCIDENT_ANGLE", "INCIDENT_DIRECTION"})) {
      w.incident_angle = incident_direction(word);
      w.incident_given = true;
    } else if (is(word, {"CONSTITUENT"})) {
      std::string name;
      float amplitude = 0.0f, phase = 0.0f;
      bnd::read_name_and_reals(word, 6, name, amplitude, phase);
      const int j = bnd::constituent_index(lines, name);
      if (j >= 0) bnd::list_constituent(lines, j, amplitude, phase);
    } else {
      bnd::unknown_word(word, begin, begin_line);
    }
  });

  // The units named anywhere in the sub-block apply to all its lines.
  const float amp_factor = amp_units.factor("m"), phase_factor = phase_units.factor("rad");
  w.nconst = static_cast<int>(lines.listed.size());
  bnd::store_constituents(lines, amp_factor, phase_factor, w.amplitude, w.phase, w.speed, w.nodal_f, w.eq_arg,
                          w.cname);
  bnd::check_constituents("CONSTITUENT", w.speed, w.amplitude, w.phase);
}

void BND_BLOCK_HARMONIC(std::string_view begin, bnd_block_work& w) {
  const auto is = &bnd::cards_of<bnd::harmonic_words>::is;
  block_unit amp_units{"m", {}}, phase_units{"deg", {}}, speed_units{"deg", {}};
  std::vector<bnd_component> components;
  std::string component_card;
  w.kind = 2;
  const int begin_line = qel::card_unit().line_number();
  const bnd::end_cards<bnd::harmonic_words> end_words = {"HARMONIC_CONSTITUENTS_END", "HARMONIC_END"};
  bnd::read_block_lines(begin, begin_line, end_words, true, [&](const std::string& word) {
    if (is(word, {"AMPLITUDE_UNITS"})) {
      amp_units.read(word);
    } else if (is(word, {"PHASE_UNITS"})) {
      phase_units.read(word);
    } else if (is(word, {"SPEED_UNITS"})) {
      // Speeds are per hour; only their angle unit is named.
      speed_units.read(word);
    } else if (is(word, {"INCIDENT_ANGLE", "INCIDENT_DIRECTION"})) {
      w.incident_angle = incident_direction(word);
      w.incident_given = true;
    } else if (is(word, {"HARMONIC", "CONSTITUENT"})) {
      bnd_component c{};
      bnd::read_reals(word, c[0], c[1], c[2]);
      components.push_back(c);
      component_card = word;
    } else {
      bnd::unknown_word(word, begin, begin_line);
    }
  });

  const float amp_factor = amp_units.factor("m"), phase_factor = phase_units.factor("rad"),
              speed_factor = speed_units.factor("rad");
  w.nconst = static_cast<int>(components.size());
  bnd::store_components(components, speed_factor, amp_factor, phase_factor, w.speed, w.amplitude, w.phase);
  bnd::check_constituents(component_card, w.speed, w.amplitude, w.phase);
  // Components carry no nodal factors, arguments or names.
  w.nodal_f.deallocate();
  w.eq_arg.deallocate();
  w.cname.deallocate();
}

void BND_BLOCK_PARENT(std::string_view begin, bnd_block_work& w) {
  const auto is = &bnd::cards_of<bnd::parent_words>::is;
  std::string params_file;  // default file of the dataset cards below
  std::string ctl_dir;      // directory of the parent card file
  const int begin_line = qel::card_unit().line_number();
  const bnd::end_cards<bnd::parent_words> end_words = {"PARENT_END", "PARENT_SIMULATION_END"};
  bnd::read_block_lines(begin, begin_line, end_words, true, [&](const std::string& word) {
    if (is(word, {"CONTROL_FILE", "PARENT_CONTROL_FILE", "PARENT_CTL_FILE", "CTL_FILE"})) {
      w.parent_ctl_file = located(bnd::read_text(word, 200));
      std::string base, ext;
      SPLIT_PATH(w.parent_ctl_file, ctl_dir, base, ext);
    } else if (is(word, {"GRID_FILE", "PARENT_GRID_FILE"})) {
      w.parent_grid_file = located(bnd::read_text(word, 200));
    } else if (is(word, {"PARAMS_FILE", "PARAMETERS_FILE", "PARENT_PARAMETERS_FILE"})) {
      params_file = bnd::read_text(word, 200);
    } else if (is(word, {"SOL_FILE", "SOLUTION_FILE"})) {
      w.parent_wse_file = located(bnd::read_text(word, 200));
      w.parent_vel_file = w.parent_wse_file;
    } else if (is(word, {"WSE_FILE", "PARENT_WSE_FILE", "WSE_OUT_FILE", "WSE_SOL_FILE"})) {
      w.parent_wse_file = located(bnd::read_text(word, 200));
    } else if (is(word, {"VEL_FILE", "PARENT_VEL_FILE", "VEL_OUT_FILE", "VEL_SOL_FILE"})) {
      w.parent_vel_file = located(bnd::read_text(word, 200));
    } else if (is(word, {"WSE_SOLUTION", "WSE_DATASET"})) {
      READ_DATASET_CARD(qel::card_unit(), params_file, ctl_dir, w.parent_wse_file, w.parent_wse_path);
    } else if (is(word, {"VEL_SOLUTION", "VEL_DATASET"})) {
      READ_DATASET_CARD(qel::card_unit(), params_file, ctl_dir, w.parent_vel_file, w.parent_vel_path);
    } else if (is(word, {"STARTING_DATE_TIME", "START_DATE_TIME", "PARENT_STARTING_DATE_TIME"})) {
      int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
      READ_DATE_CARD(qel::card_unit(), year, month, day, hour, minute, second);
      w.parent_start_day = time_cal2jul(year, month, day, hour, minute, second);
      w.parent_start_hrs = static_cast<float>((w.parent_start_day - FLOW_DATA::startjdate) * 24.0);
      w.parent_start_form = 1;
    } else if (is(word, {"RELATIVE_START_TIME", "REFERENCE_TIME", "PARENT_STARTING_TIME"})) {
      float hours = 0.0f;
      int status = 0;
      READ_VALUE_WITH_UNIT(qel::card_unit(), "hrs", "hrs", hours, status);
      w.parent_start_hrs = hours;
      w.parent_start_day = static_cast<double>(hours) / 24.0 + FLOW_DATA::startjdate;
      w.parent_start_form = 2;
    } else if (is(word, {"TEMPORAL_INTERPOLATION_ORDER", "ORDER", "ORDER_INTERP"})) {
      w.wse_interp_order = bnd::clamped(bnd::read_int(word), 1, 3);
    } else if (is(word, {"HORIZONTAL_PROJECTION_BEGIN", "HORIZ_PROJ_BEGIN"})) {
      HPROJ_BLOCK(qel::card_unit(), w.parent_proj);
      w.parent_proj_given = true;
    } else {
      bnd::unknown_word(word, begin, begin_line);
    }
  });
}

void BND_BLOCK_TIDAL_DATABASE(std::string_view begin, bnd_block_work& w) {
  const auto is = &bnd::cards_of<bnd::database_words>::is;
  const int begin_line = qel::card_unit().line_number();
  w.db_block = {std::string(qel::trim_right(begin)), begin_line};
  const bnd::end_cards<bnd::database_words> end_words = {"TIDAL_DATABASE_END", "DATABASE_END"};
  bnd::read_block_lines(begin, begin_line, end_words, true, [&](const std::string& word) {
    const bnd_card_place here{std::string(qel::trim_right(word)), qel::card_unit().line_number()};
    if (is(word, {"CONSTITUENTS"})) {
      bnd::read_count_and_names(word, 6, w.db_nconst, w.db_cname);
      drop_repeated_names(w.db_nconst, w.db_cname);
    } else if (is(word, {"TIDAL_DATABASE_NAME", "DATABASE_NAME", "NAME"})) {
      w.db_name = bnd::read_text(word, 10);
      w.db_name_card = here;
    } else if (is(word, {"TIDAL_DATABASE_PATH", "DATABASE_PATH", "PATH"})) {
      w.db_path_card = here;
      // The database files are named by appending to the path: it must end
      // in a separator. A path written with backslashes only gets one;
      // otherwise it gets this platform's slash.
      std::string path = bnd::read_text(word, 200);
      const std::string_view trimmed = qel::trim_right(path);
      if (!trimmed.empty() && trimmed.back() != '\\' && trimmed.back() != '/') {
        const bool backslashes = trimmed.find('\\') != std::string_view::npos &&
                                 trimmed.find('/') == std::string_view::npos;
        path = std::string(trimmed) + (backslashes ? "\\" : "/");
      }
      w.db_path = path;
    } else if (is(word, {"HORIZONTAL_PROJECTION_BEGIN", "HORIZ_PROJ_BEGIN"})) {
      HPROJ_BLOCK(qel::card_unit(), w.db_proj);
    } else if (bnd::is_space_smooth_iter<bnd::database_words>(word)) {
      w.db_ssmooth_iter = bnd::read_int(word);
    } else if (bnd::is_space_smooth_width<bnd::database_words>(word)) {
      w.db_ssmooth_width = bnd::even_width(bnd::read_int(word));
    } else {
      bnd::unknown_word(word, begin, begin_line);
    }
  });
}
