// flow_init.cpp - the start-up order of a flow run.
//
// The card file is the one input that configures every flow module. Every
// module's defaults run before it is read; the card routines read it in a
// fixed chain; the grid is read between the cards and the modules'
// initialisation; the settings summaries follow when everything is resolved.
#include "run/flow_init.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "DER_LIB.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "HOTSTART_DATA.h"
#include "OUTPUT_DATA.h"
#include "RUN_DATA.h"
#include "SAL_DATA.h"
#include "SED_DATA.h"
#include "boundary/boundary.h"
#include "coupling/roller.h"
#include "coupling/steering.h"
#include "flow/flow.h"
#include "flow/flow_step.h"
#include "flow/friction.h"
#include "flow/old_level.h"
#include "grid/face_interp.h"
#include "grid/geometry_2dm.h"
#include "grid/geometry_cart.h"
#include "grid/grid_cards.h"
#include "grid/grid_defaults.h"
#include "grid/grid_summary.h"
#include "grid/read_grid_2dm.h"
#include "grid/read_grid_cart.h"
#include "grid/read_grid_tel.h"
#include "met/met.h"
#include "numerics/der_grad.h"
#include "numerics/der_settings.h"
#include "output/hotstart.h"
#include "output/restart.h"
#include "run/flow_run.h"
#include "output/output.h"
#include "output/statistics.h"
#include "output/xmdf_output.h"
#include "wave/output/xmdf_out.h"
#include "base/card_values.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/strings.h"
#include "base/text_format.h"
#include "base/text_list.h"
#include "base/time_lib.h"
#include "salinity/salinity.h"
#include "sediment/sediment.h"
#include "solver/solve.h"
#include "structures/structures.h"

namespace {

using qel::console_write_line;
using qel::text::free_line;

constexpr int max_card_words = 1000;

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The first item of a card line, read as a free-form value and cut to the
// card-word length. Returns false for a line that cannot be read; a blank
// line gives an empty word.
bool first_word(std::string_view record, std::string& word, bool& blank) {
  word.clear();
  const auto status = qel::text::read_list(record, word);
  blank = status == qel::text::ListStatus::end_of_file;
  if (status == qel::text::ListStatus::unreadable) return false;
  word = qel::card_word(word);
  return true;
}

}  // namespace

// 2. The defaults of every module, in their fixed order.
void qel::module_defaults() {
  console_write_line(free_line({"Setting Module Defaults"}));
  GRID_DEFAULTS();
  FLOW_DEFAULTS();
  SOLVER_DEFAULTS();
  FRIC_DEFAULT();
  BND_DEFAULT();
  STRUCT_DEFAULT();
  HOT_DEFAULT();
  SEDIMENT_DEFAULTS();
  SAL_DEFAULT();
  MET_DEFAULT();
  ROL_DEFAULT();
  OUTPUT_DEFAULT();
  STATISTICS_DEFAULTS();
  DER_DEFAULTS();
}

namespace {

// The card routines in the order they are offered a card word.
using CardRoutine = void (*)(std::string_view, bool&);
constexpr CardRoutine card_chain[] = {
    STEER_CARDS, GRID_CARDS,         READ_HYDRO_CARD, BND_CARD,  STRUCT_CARD,  FRIC_CARD,   HOT_CARDS,
    READ_SEDIMENT_CARD, SAL_CARD,    MET_CARDS,       ROL_CARDS, OUTPUT_CARDS, DER_CARDS,   READ_STATISTICS_CARD};

// A word no card routine takes: " <word> not found". A word of a block
// standing outside it (a PARENT_BEGIN block written after BOUNDARY_END) is
// read by no block either: its line is named, and the block that takes it.
void report_unknown_card(const std::string& word) {
  std::vector<std::string> lines = {free_line({std::string(qel::trim_right(word)), " not found"})};
  if (qel::is_card_word(word)) {
    lines.push_back("  Line " + std::to_string(qel::card_unit().line_number()) +
                    " of the card file: a card of a block, read outside the block");
    if (const std::string note = bnd::blocks_taking(word); !note.empty()) lines.push_back(note);
  }
  for (const std::string& line : lines) console_write_line(line);
  const bool was_open = RUN_DATA::diag_unit.is_open();
  if (!was_open) RUN_DATA::diag_unit.open(RUN_DATA::diag_file, qel::TextUnit::Mode::Append);
  for (const std::string& line : lines) RUN_DATA::diag_unit.write_line(line);
  if (!was_open) RUN_DATA::diag_unit.close();
}

// 3. The cards.
void read_cards() {
  std::string directory, stem, extension;
  SPLIT_PATH(RUN_DATA::card_file, directory, stem, extension);
  console_write_line(free_line({"Reading QEL-Flow Card File: ", stem, ".", extension}));
  if (!qel::card_unit().open(RUN_DATA::card_file)) {
    DIAG_ERROR("Could not open the card file: ", RUN_DATA::card_file);
  }
  qel::read_card_chain(max_card_words);
  qel::card_unit().close();
}

// A card file without a duration or a start date sets up a run of no steps
// or one dated day 0 (30 December 1899; 0-00-00 in the summary, where the
// start date's parts stay 0, Julian day 0 in the datasets): allowed (set-up
// checks rely on it), but said.
void warn_of_missing_time_cards() {
  if (!FLOW_DATA::duration_given) DIAG_WARNING("No run duration given: DURATION_RUN", "  The run sets up and stops");
  // One step past the run's end would integrate the flow far beyond it and
  // no output time could be met within a step's rounding; a set-up run of
  // no duration stays legal.
  if (FLOW_DATA::tstop > 0.0f && FLOW_DATA::dt0 > FLOW_DATA::tstop)
    DIAG_ERROR("The time step is longer than the run: HYDRO_TIMESTEP",
               "  HYDRO_TIMESTEP:" + qel::text::wide::fmt_f(FLOW_DATA::dt0, 14, 2) +
                   " sec, DURATION_RUN:" + qel::text::wide::fmt_f(FLOW_DATA::duration, 12, 4) + " hrs");
  // The clock counts in single precision: an end that is not a number, or
  // one below which a step no longer moves the clock on (time_lib.h), is
  // never reached.
  const float end = FLOW_DATA::tstop, step = FLOW_DATA::dt0;
  if (!std::isfinite(end) || (end > 0.0f && step > 0.0f && !time_clock_reaches(end, step)))
    DIAG_ERROR("The run never reaches its end: DURATION_RUN",
               "  DURATION_RUN:" + qel::text::wide::fmt_f(FLOW_DATA::duration, 12, 4) +
                   " hrs, HYDRO_TIMESTEP:" + qel::text::wide::fmt_f(step, 14, 2) + " sec",
               "  At its end a step no longer moves the clock");
  if (!FLOW_DATA::start_date_given) {
    DIAG_WARNING("No start date given: STARTING_DATE_TIME", "  The run starts on day 0 (1899-12-30 00:00:00)");
  }
}

// 5. The grid and its geometry. `named_grid_file` and `named_tel_file` are the
// names the run files gave the two grid files, before the cards.
void read_grid(const std::string& named_grid_file, const std::string& named_tel_file) {
  using GRID_DATA::grid_file, GRID_DATA::tel_file;
  console_write_line(free_line({"Reading Grid"}));
  if (qel::file_exists(tel_file)) {
    // A telescoping grid file named after the card file and lying beside it
    // is read whatever grid the cards name: the modeller is told when they
    // named another one.
    if (tel_file == named_tel_file && (GRID_DATA::igridtype == 2 || grid_file != named_grid_file)) {
      DIAG_WARNING("The telescoping grid file beside the card file replaces the grid file",
                   "  Grid read:          " + tel_file, "  Grid file of cards: " + grid_file);
    }
    GRID_DATA::igridtype = 1;
  }
  const qel::ActivityScope reading("reading the grid file " +
                                   (GRID_DATA::igridtype == 1 ? tel_file : grid_file));
  switch (GRID_DATA::igridtype) {
    case 0: READ_GRID_CART(); break;
    case 1: READ_GRID_TEL(); break;
    case 2: READ_GRID_2DM(); break;
    default: DIAG_ERROR("Unsupported Input Grid Type");
  }
  if (GRID_DATA::igridtype == 2) {
    GRID_GEOMETRY_2DM();
  } else {
    GRID_GEOMETRY();
  }
}

// 6. The modules' initialisation, in its fixed order.
void module_init() {
  console_write_line(free_line({"Initializing Modules"}));
  const qel::ActivityScope building("setting up the modules");
  BND_INIT();
  STRUCT_INIT();
  PREPARE_SOLVER_ARRAYS();
  PREPARE_FLOW();
  // The rubble-mound drag takes the viscosity the flow set-up has just fixed.
  STRUCT_FORCHHEIMER();
  INTERP_WEIGHTS_INIT();
  DER_INIT();
  FRIC_INIT();
  MET_INIT();
  if (SED_DATA::sed_on) PREPARE_SEDIMENT();
  if (SAL_DATA::calc_salinity) SAL_INIT();
  OUTPUT_FILES_INIT();
  // The wave model's file a coupled run continues is read back with the
  // flow's, before any series file is touched; then every file read back is
  // made whole.
  WAVE_XMDF_CONTINUE();
  qel::end_read_back_files_after_their_data();
  if (OUTPUT_DATA::obs_on) OBS_CELL_FILES();
  if (OUTPUT_DATA::save_points_on) SAVE_POINT_FILES();
  STRUCT_FLOW_FILES();
  PREPARE_STATISTICS();
}

// 7. The settings summaries.
void module_summaries() {
  STEER_SUMMARY();
  GRID_SUMMARY();
  REPORT_HYDRO_SETTINGS();
  BND_PRINT();
  STRUCT_PRINT();
  FRIC_PRINT();
  MET_PRINT();
  REPORT_SEDIMENT_SETTINGS();
  SAL_PRINT();
  OUTPUT_PRINT();
  REPORT_STATISTICS();
  ROL_SUMMARY();
  HOT_SUMMARY();
}

// Bed slopes. With the cell reconstruction a gradient carries a lagged term
// (the previous gradient of the reconstruction members), which one evaluation
// leaves at the zero of the geometry: the evaluation is repeated, as the flow
// step repeats its own, until the slopes settle (a linear bed after one more
// call, to the last digits).
void bed_slopes() {
  using GRID_DATA::dzbx, GRID_DATA::dzby;
  constexpr int max_evaluations = 10;
  const int ncells = GRID_DATA::ncells;
  DER_GRAD_EVAL(DER_LIB::der_op_all, 0, GRID_DATA::zb, dzbx, dzby);
  if (DER_LIB::der_op_all.method != 2) return;
  std::vector<float> previous(2 * static_cast<std::size_t>(ncells));
  for (int n = 2; n <= max_evaluations; ++n) {
    for (int i = 1; i <= ncells; ++i) {
      previous[2 * static_cast<std::size_t>(i - 1)] = dzbx(i);
      previous[2 * static_cast<std::size_t>(i - 1) + 1] = dzby(i);
    }
    DER_GRAD_EVAL(DER_LIB::der_op_all, 0, GRID_DATA::zb, dzbx, dzby);
    float change = 0.0f, largest = 0.0f;
    for (int i = 1; i <= ncells; ++i) {
      change = std::max({change, std::fabs(dzbx(i) - previous[2 * static_cast<std::size_t>(i - 1)]),
                         std::fabs(dzby(i) - previous[2 * static_cast<std::size_t>(i - 1) + 1])});
      largest = std::max({largest, std::fabs(dzbx(i)), std::fabs(dzby(i))});
    }
    if (change <= 1.0e-6f * largest) break;
  }
}

// A start where no active cell stands the drying depth deep can be intended
// (a basin filled by its boundary), but is more often a wrong datum or sign
// of the depths: the modeller is told, and the run goes on.
void warn_of_a_dry_start() {
  using namespace FLOW_DATA;
  for (int i = 1; i <= GRID_DATA::ncells; ++i)
    if (p(i) * gravinv - GRID_DATA::zb(i) >= drydep) return;
  DIAG_WARNING("No active cell is wet at the start",
               "  Grid file: " + std::string(qel::trim_right(GRID_DATA::igridtype == 1 ? GRID_DATA::tel_file
                                                                                        : GRID_DATA::grid_file)));
}

// The water a dry cell of level `level_depth` m over its bed holds: that
// depth, or none where the level lies below the bed.
float starting_held_depth(int i) { return static_cast<float>(std::max(qel::flow::level_depth(i), 0.0)); }

// Every dry active cell holds the water its level gives it.
void hold_starting_water() {
  using namespace FLOW_DATA;
  for (int i = 1; i <= GRID_DATA::ncells; ++i)
    if (iwet(i) == 0) hdry(i) = starting_held_depth(i);
}

// The water the dry cells of a restart block hold. A block that carries
// the mark of held water gives each its held depth. One of an older build
// does not: its held depths (none at all, or the film of the drying depth
// in every dry cell) and the level it carries over dry land are not water,
// nor is that level where a held depth is missing.
// Its dry cells hold the water of the level the file writes for them, as at
// a start from levels: none where it writes them dry, which it does for
// every dry cell. The run's water then starts from what the cells hold: the
// balance books each step's change from it. A wet cell without a held
// depth keeps the depth its level gives it, a ghost none. The salt and the
// sediment in the water of dry cells, where the file holds none, are those
// of the water they now hold.
void hold_restart_water() {
  using namespace FLOW_DATA;
  const bool marked = HOTSTART_DATA::restart_held_water;
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
    if (i > GRID_DATA::ncells) {
      if (std::isnan(hdry(i))) hdry(i) = 0.0f;
    } else if (iwet(i) == 0 && (!marked || std::isnan(hdry(i)))) {
      hdry(i) = eta(i) == -999.0f ? 0.0f : static_cast<float>(std::max(double(eta(i)) - GRID_DATA::zb(i), 0.0));
      hdry_rem(i) = 0.0f;
    } else if (std::isnan(hdry(i))) {
      hdry(i) = starting_held_depth(i);
    }
  }
  if (SAL_DATA::calc_salinity && GRID_DATA::ncells > 0 && std::isnan(SAL_DATA::sal_held(1))) SAL_HELD_START();
  if (SED_DATA::sed_on && GRID_DATA::ncells > 0 && SED_DATA::nsed > 0 && std::isnan(SED_DATA::ctk_held(1, 1)))
    SED_HELD_START();
}

// The depths of a restart block whose bed this run does not keep (a run
// without sediment continuing one with): the depth of each level the block
// holds over the grid's bed, as the step forms it from that level's
// pressure, and the faces' depths over the grid's face beds. The levels,
// the velocities, the fluxes and the water the dry cells hold stay the
// file's.
void depths_over_the_grid_bed() {
  using namespace FLOW_DATA;
  const auto depth = [](float pressure, int i) { return std::max(mindep, pressure * gravinv - GRID_DATA::zb(i)); };
  const bool older = h2.allocated() && p2.allocated();
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
    h(i) = depth(p(i), i);
    h1(i) = depth(p1(i), i);
    if (older) h2(i) = depth(p2(i), i);
  }
  FLOW_FACE_REFRESH();
}

// 10 to 15. The first wet/dry state and the first face values, fluxes,
// friction and eddy viscosity.
void first_state() {
  using namespace FLOW_DATA;
  const int ncells = GRID_DATA::ncells;
  const int ncellsd = GRID_DATA::ncellsd;

  warn_of_a_dry_start();
  // The gradient operator of wet cells follows every wet/dry pass.
  FLOW_WETDRY(0);
  DER_WETDRY_UPDATE();
  int ndry = 0;
  for (int i = 1; i <= ncells; ++i) ndry += iwet(i) == 0 ? 1 : 0;
  if (ncells > 0 && ndry == ncells) {
    // Every cell dry: let water pond and wet/dry again.
    ponding_on = true;
    FLOW_WETDRY(0);
    DER_WETDRY_UPDATE();
  }

  for (int i = 1; i <= ncellsd; ++i) iwet1(i) = iwet(i);
  // The dry cells of the initial state hold the water their level gives
  // them (none where it lies below the bed), not the film the pass gives
  // their depth: held as the film, that water was made when the cell wetted
  // (a closed basin dry under rain ended the film deeper than its rain).
  hold_starting_water();
  for (int i = 1; i <= ncellsd; ++i) hdry1(i) = hdry(i);
  // Water-surface elevation; -999 marks a dry cell.
  for (int i = 1; i <= ncellsd; ++i) {
    eta(i) = static_cast<float>(iwet(i)) * p(i) * gravinv - static_cast<float>(1 - iwet(i)) * 999.0f;
  }
  if (water_balance_on) {
    // The water each cell holds at the start: a wet cell its depth, a dry
    // one what it holds.
    for (int i = 1; i <= ncellsd; ++i) hwb0(i) = i <= ncells && iwet(i) == 0 ? hdry(i) : h(i);
  }

  // Bed slopes and face bed elevations.
  bed_slopes();
  INTERP_SCAL_CELL2FACE(GRID_DATA::zb, 0, &GRID_DATA::dzbx, &GRID_DATA::dzby, GRID_DATA::zbk);

  FLOW_GRAD_INTERP();
  FLOW_CONVFLUX();
  FRIC_EVAL();
  FLOW_EDDYVIS();
}

}  // namespace

namespace qel {

void first_flow_state() { first_state(); }

void read_input_version() {
  RUN_DATA::input_version = 0.0f;
  text::LineFile& file = card_unit();
  if (!file.open(RUN_DATA::card_file)) {
    DIAG_ERROR("Could not open the card file: ", RUN_DATA::card_file);
  }
  std::string record, word;
  int words = 0;
  while (words < max_card_words && file.read(record)) {
    bool blank = false;
    if (!first_word(record, word, blank)) break;
    if (blank) continue;
    ++words;
    if (starts_with(word, "QEL_VERSION")) {
      // The card's line is read again from the file: a number that is not on
      // the line itself is taken from the following lines.
      file.backspace();
      text::ListCursor cursor(file);
      std::string card;
      float version = 0.0f;
      const auto status = cursor.read_all(card, version);
      if (status != text::ListStatus::ok && status != text::ListStatus::end_of_data) {
        qel::card_value_missing(word);
      }
      RUN_DATA::input_version = version;
      break;
    }
  }
  file.close();
}

void read_card_chain(int max_words) {
  text::LineFile& file = card_unit();
  std::string record, word;
  int words = 0;
  while (words < max_words && file.read(record)) {
    bool blank = false;
    if (!first_word(record, word, blank)) break;
    if (blank) continue;
    ++words;
    if (starts_with(word, "END_PARAMETERS")) break;
    if (starts_with(word, "!") || starts_with(word, "#")) continue;
    const ActivityScope reading("reading card " + std::string(trim_right(word)) + " on line " +
                                std::to_string(file.line_number()) + " of the card file " + RUN_DATA::card_file);
    bool found = false;
    for (CardRoutine routine : card_chain) {
      routine(word, found);
      if (found) break;
    }
    if (!found) report_unknown_card(word);
  }
}

}  // namespace qel

void FLOW_INIT() {
  qel::read_input_version();
  qel::module_defaults();
  const std::string named_grid_file = GRID_DATA::grid_file, named_tel_file = GRID_DATA::tel_file;
  read_cards();
  warn_of_missing_time_cards();
  WARN_OF_SALINITY_CARDS();
  WARN_OF_WAVE_DATASET_FILES();
  CHECK_STEERING_INTERVAL();

  // 4. An earlier hot-start file stays until this run's first one replaces
  // it; one of the default name is announced.
  {
    using namespace HOTSTART_DATA;
    if (hot_out_on && !hot_file_named && qel::file_exists(hot_file) && (cold_start || ic_file != hot_file)) {
      DIAG_WARNING("The hot start file of an earlier run will be replaced: ",
                   "  " + std::string(qel::trim_right(hot_file)));
    }
  }

  read_grid(named_grid_file, named_tel_file);
  HOT_CHECK_FILE();
  module_init();
  module_summaries();

  // 8. Initial condition.
  if (!HOTSTART_DATA::cold_start) {
    HOT_READ();
    // The series files of the earlier run are taken up once its restart
    // state is read: one that does not fit this run stops it before any
    // file is touched.
    if (OUTPUT_DATA::obs_on) OBS_CELL_CONTINUE_FILES();
    if (OUTPUT_DATA::save_points_on) SAVE_POINT_CONTINUE_FILES();
    STRUCT_FLOW_CONTINUE_FILES();
    HOT_INIT();
    FLOW_UPDATE();
  }

  // 9. The first wave fields.
  STEER_START();

  first_state();
  // A scatter salinity of a run started from an initial-condition file is
  // smoothed over the wet cells of the file's levels.
  if (SAL_DATA::calc_salinity) SAL_IC_SMOOTH_AT_START();
  // The water the dry cells hold carries the salt and sediment of their
  // start values.
  if (SED_DATA::sed_on) {
    SED_HELD_START();
    SED_START_TOTAL();
  }
  if (SAL_DATA::calc_salinity) SAL_HELD_START();

  // A hot-start file of this model: the state derived above is replaced by
  // the one the writing run held at the end of its step, before its copy to
  // the previous level, which follows as in that run.
  if (HOTSTART_DATA::restart_read) {
    constexpr float unread = std::numeric_limits<float>::quiet_NaN();
    FLOW_DATA::hdry.fill(unread);
    if (SAL_DATA::calc_salinity) SAL_DATA::sal_held.fill(unread);
    if (SED_DATA::sed_on) SED_DATA::ctk_held.fill(unread);
    RESTART_READ(std::string(qel::trim_right(HOTSTART_DATA::ic_file)));
    if (HOTSTART_DATA::restart_bed_left) depths_over_the_grid_bed();
    hold_restart_water();
    DER_WETDRY_UPDATE();
    FLOW_UPDATE();
  }
}
