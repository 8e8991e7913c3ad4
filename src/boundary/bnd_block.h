// bnd_block.h - the boundary block of the card file (BOUNDARY_BEGIN ...
// BOUNDARY_END), its sub-block readers, the parent-file completion, and the
// line reading they share with the old-form constituent blocks.
//
// A block names the boundary's cell string and holds sub-blocks that say
// what drives it. The sub-block readers fill one set of working values
// (bnd_block_work); the kind of boundary follows from the sub-blocks read
// (the last one decides, a parent or tidal-database sub-block overrides), and
// the block then appends one record of that kind, filled from the working
// values.
//
// Every block and sub-block is read to its own end card, however long it is;
// a card file that ends first, or a BOUNDARY_END inside a sub-block, stops
// the run naming the missing end card and the line of its begin card. A word
// that no reader of the block or sub-block takes (a slipped letter would
// otherwise drop its value unseen) is said once per word, with its line and
// the block's, and with the blocks that take it where it stands outside
// them; the salinity lines of a boundary, which no module takes, are said
// once per block to be read and not used.
//
// Bounds (input_bounds.h): a constant flux and a level at their cards, a
// level with its offset when the block ends, a flux per cell times the
// string's cells and the values of every flux and level series as read when
// the boundaries are set up.
#pragma once

#include <array>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "BND_DATA.h"
#include "GRID_DATA.h"
#include "base/card_values.h"
#include "base/messages.h"
#include "base/text_lines.h"
#include "boundary/tidal_table.h"
#include "qel_array.h"

// Working values of one boundary block, with their values at the start of
// every block. Angles are stored as the records hold them.
struct bnd_block_work {
  int begin_line = 0;            // card-file line of BOUNDARY_BEGIN
  std::string bid_file;          // boundary ID file
  std::string bid_path;          // ID text
  int id = -999;                 // string number
  int string_type = -999;        // 1 cell string, 2 node string
  std::string name;              // NAME (100 characters), kept in no record
  int kind = -999;               // boundary kind: -999 none, 0 undecided, 1 .. 10

  // FLUX sub-block
  int flux_type = 2;
  float qconst = 0.0f;
  std::string flux_value_card;  // the card of a constant flux, as written
  int flux_value_line = 0;      // its line
  std::string flux_value_text;  // its value as written
  int flux_units = 0;
  std::string flux_file, flux_path;
  bool inflow_given = false;
  float inflow_angle = 0.0f;  // degrees as on the card
  float conv_coef = 0.667f;
  int flux_interp_order = 1, flux_tsmooth_iter = 0, flux_tsmooth_width = 0;

  // WSE sub-block
  float wse_const = 0.0f, wse_offset = 0.0f;
  std::string wse_const_card, wse_offset_card;  // the cards that gave them, as written
  float dwse_east = 0.0f, dwse_north = 0.0f;  // as on the card
  std::string wse_file, wse_path;      // also the output file of a nested boundary
  int wse_interp_order = 2;
  int wse_tsmooth_iter = 0, wse_tsmooth_width = 0, wse_ssmooth_iter = 0, wse_ssmooth_width = 0;
  bool wse_out = false;
  bool wind_corr = true;
  bool nodal = true;

  // TIDAL or HARMONIC sub-block
  int nconst = 0;
  qel::Array1<float> amplitude, phase, speed;  // m, rad, rad/h
  qel::Array1<float> nodal_f, eq_arg;          // sized by a TIDAL sub-block only
  qel::Array1<std::string> cname;              // sized by a TIDAL sub-block only
  bool incident_given = false;
  float incident_angle = 0.0f;                 // degrees as on the card

  // VEL sub-block
  std::string vel_file, vel_path;  // also the velocity output file of a nested boundary
  int vel_interp_order = 1;
  int vel_tsmooth_iter = 0, vel_tsmooth_width = 0, vel_ssmooth_iter = 0, vel_ssmooth_width = 0;
  bool vel_out = false;

  // PARENT sub-block
  std::string parent_ctl_file, parent_grid_file;
  std::string parent_wse_file, parent_wse_path, parent_vel_file, parent_vel_path;
  double parent_start_day = -999.0;  // day number
  float parent_start_hrs = -999.0f;  // h after this run's start
  int parent_start_form = 0;         // 0 no start, 1 given as a date, 2 given relative to this run
  proj_rec parent_proj;
  bool parent_proj_given = false;

  // TIDAL_DATABASE sub-block
  std::string db_name, db_path;
  bnd_card_place db_block, db_name_card, db_path_card;
  proj_rec db_proj;
  int db_nconst = 0;
  qel::Array1<std::string> db_cname;
  int db_ssmooth_iter = -999, db_ssmooth_width = -999;

  // The card that made the boundary nested (WSE_NEST, VEL_NEST, ...) and its line
  std::string nest_card;
  int nest_line = 0;

  // Sub-blocks read
  bool flux_seen = false, wse_seen = false, vel_seen = false, parent_seen = false, tdb_seen = false;
};

// Reads a boundary block; the card file is positioned after BOUNDARY_BEGIN.
// Appends at most one boundary record and at most one parent record.
void BND_BLOCK();

// The sub-block readers, called by BND_BLOCK with the card file after the
// sub-block's begin card (`begin` is that card's word).
void BND_BLOCK_FLUX(std::string_view begin, bnd_block_work& w);
void BND_BLOCK_WSE(std::string_view begin, bnd_block_work& w);
void BND_BLOCK_VEL(std::string_view begin, bnd_block_work& w);
void BND_BLOCK_TIDAL(std::string_view begin, bnd_block_work& w);
void BND_BLOCK_HARMONIC(std::string_view begin, bnd_block_work& w);
void BND_BLOCK_PARENT(std::string_view begin, bnd_block_work& w);
void BND_BLOCK_TIDAL_DATABASE(std::string_view begin, bnd_block_work& w);

// Completes whichever of the parent grid file and parent card file is blank
// from the other, and checks that both exist (fatal otherwise). A grid name
// derived from a card file that does not exist is first looked for in that
// card file: a parent on a 2dm mesh stops with the mesh's stop, naming the
// boundary block that opens on `block_line`.
void BND_PARENT_FILES(std::string& grid_file, std::string& ctl_file, int block_line = 0);

// ---- Constituent and component lines -------------------------------------------------------
// The constituents the lines of a TIDAL sub-block or an old-form tidal block
// list: the table's names and speeds, the table index of every constituent
// taken (a constituent named twice is listed once, at its first place, with
// a warning), and the last amplitude and phase given for each constituent.
// Nodal factors and arguments are filled later, by BND_NODAL_CORRECTIONS.
struct bnd_constituent_lines {
  std::array<std::string, ntide_const> names;
  std::array<float, ntide_const> speeds{}, nodal_factors{}, args{};
  std::array<int, ntide_const> species{};
  std::array<float, ntide_const> amp_of{}, phase_of{};
  std::vector<int> listed;
};

// One harmonic component as given: speed, amplitude, phase (card units).
using bnd_component = std::array<float, 3>;

namespace bnd {

// The constituent table's names and speeds, with neutral nodal factors and
// arguments.
void load_constituent_table(bnd_constituent_lines& c);
// The table index (from 0) of a constituent name, compared exactly; -1, with
// a warning naming it and its card-file line, when the table has no such name.
int constituent_index(const bnd_constituent_lines& c, const std::string& name);
void list_constituent(bnd_constituent_lines& c, int index, float amplitude, float phase);
// Sizes the arrays to the lines taken and stores, line by line, amplitude
// and phase (times their unit factors), speed (rad/h), nodal factor,
// equilibrium argument (rad) and name.
void store_constituents(const bnd_constituent_lines& c, float amp_factor, float phase_factor,
                        qel::Array1<float>& amplitude, qel::Array1<float>& phase, qel::Array1<float>& speed,
                        qel::Array1<float>& nodal_f, qel::Array1<float>& eq_arg, qel::Array1<std::string>& cname);
// Sizes the arrays to the components and stores them times their unit
// factors (speed_factor turns the card's speed unit into rad/h).
void store_components(const std::vector<bnd_component>& components, float speed_factor, float amp_factor,
                      float phase_factor, qel::Array1<float>& speed, qel::Array1<float>& amplitude,
                      qel::Array1<float>& phase);
// The constituents of a block, after their unit conversion: speeds (rad/h)
// beyond ten thousand degrees an hour, amplitudes (m) beyond a hundred metres
// and phases (radians) beyond a million degrees are no tide a modeller meant
// (input_bounds.h): the run ends naming the card, the value and its range.
// Directions (degrees, as given) beyond a million degrees likewise.
void check_constituents(std::string_view card, const qel::Array1<float>& speed, const qel::Array1<float>& amplitude,
                        const qel::Array1<float>& phase);
void check_direction(std::string_view card, float degrees);

}  // namespace bnd

// ---- Line reading shared by the boundary blocks ----------------------------------------
namespace bnd {

// The words of the boundary cards of the card loop (BND_CARD) and of the
// old-form constituent blocks, beside the words of the boundary block and its
// sub-blocks below: no card's value is ever taken from a line that begins
// with one of them.
inline constexpr std::string_view card_loop_words[] = {
    "BOUNDARY_VELOCITY_DAMPING", "VELOCITY_DAMPING", "BOUNDARY_BEGIN", "QDRIVER_CELLSTRING", "TIDAL_CELLSTRING",
    "TIDAL_CONSTITUENTS_BEGIN", "TIDAL_CONSTITUENTS_END", "HARMONIC_END", "HARMONICS_END",
    "HARMONIC_COMPONENTS_END", "HARMONIC_CELLSTRING", "HARMONIC_BEGIN", "HARMONICS_BEGIN",
    "HARMONIC_COMPONENTS_BEGIN", "TIDAL_CORRECTIONS", "HDRIVER_CELLSTRING", "MULTI_HDRIVER_CELLSTRING",
    "MULTI_VDRIVER_CELLSTRING", "MULTI_HVDRIVER_CELLSTRING", "CROSS-SHORE_CELLSTRING", "CROSS_SHORE_CELLSTRING"};

// The words each block of a boundary takes, by the block's begin word, and
// the salinity lines a boundary block passes over (the salinity module's
// words). Every word the block readers compare is a word of their block's
// list (`cards_of`), and every list is registered as card words.
inline constexpr std::string_view boundary_words[] = {
    "NAME", "CELLSTRING", "NODESTRING", "FLUX_BEGIN", "FLUX_BOUNDARY_BEGIN", "WSE_BEGIN", "WSE_BOUNDARY_BEGIN",
    "WSE_FORCING_BEGIN", "VEL_BEGIN", "TIDAL_CONSTITUENTS_BEGIN", "TIDAL_BEGIN", "HARMONIC_CONSTITUENTS_BEGIN",
    "HARMONIC_BEGIN", "PARENT_BEGIN", "PARENT_SIMULATION_BEGIN", "TIDAL_DATABASE_BEGIN", "DATABASE_BEGIN",
    "SALINITY_BLOCK", "SALT_BLOCK", "SAL_BLOCK", "BOUNDARY_END"};
inline constexpr std::string_view boundary_salinity_words[] = {"SALINITY_CURVE", "SALINITY_CONSTANT", "SALINITY_END",
                                                               "SALT_END", "SAL_END"};
inline constexpr std::string_view flux_words[] = {
    "FLUX_CONSTANT", "FLUX_VALUE", "VALUE", "FLUX_CURVE", "FLUX_DATA", "FLUX_TIMESERIES", "CURVE", "FLUX_UNITS",
    "UNITS", "INFLOW_DIRECTION", "INFLOW_ANGLE", "ANGLE", "DIRECTION", "POSITIVE_FLOW_DIRECTION",
    "CONVEYANCE_COEFFICIENT", "CONVEYANCE_COEF", "CONVEYANCE", "TEMPORAL_INTERPOLATION_ORDER", "ORDER",
    "ORDER_INTERP", "TIME_SMOOTH_ITER", "TIME_SMOOTH_WIDTH", "FLUX_BOUNDARY_END", "FLUX_END"};
inline constexpr std::string_view wse_words[] = {
    "WSE_CONSTANT", "WSE_VALUE", "VALUE", "WSE_CURVE", "CURVE", "WSE_DATA", "WSE_DATASET", "DATASET", "DATA",
    "CURVES", "WSE_OUTPUT", "OUT", "OUTPUT", "WSE_OUTPUT_FILE", "OUTPUT_FILE", "WSE_NEST", "WSE_PARENT",
    "SIMULATION", "SOLUTION", "WSE_SOLUTION", "TIME_INTERP_ORDER", "TIME_SMOOTH_ITER", "TIME_SMOOTH_WIDTH",
    "SPACE_SMOOTH_ITER", "SPACE_SMOOTH_ITERATIONS", "SPACIAL_SMOOTHING_ITERATIONS", "SMOOTHING_ITERATIONS",
    "SMOOTH_ITERATIONS", "SMOOTHING_ITER", "SPACE_SMOOTH_WIDTH", "SPACAIAL_SMOOTHING_WIDTH", "SMOOTHING_WIDTH",
    "SMOOTH_WIDTH", "WSE_OFFSET", "OFFSET_WSE", "OFFSET", "WSE_ADJUSTMENT", "ADJUSTMENT", "WIND_WAVE_CORRECTION",
    "WIND_WAVE_ADJUSTMENT", "CORRECTION", "WSE_GRADIENTS", "WSE_CONSTITUENTS", "WSE_BOUNDARY_END", "WSE_END",
    "WSE_FORCING_END"};
inline constexpr std::string_view vel_words[] = {
    "VEL_DATA", "VEL_DATASET", "DATASET", "DATA", "CURVES", "VEL_NEST", "VEL_PARENT", "SIMULATION", "SOLUTION",
    "VEL_SOLUTION", "VEL_OUTPUT", "OUT", "OUTPUT", "VEL_OUTPUT_FILE", "OUTPUT_FILE", "TEMPORAL_INTERPOLATION_ORDER",
    "ORDER", "ORDER_INTERP", "TIME_SMOOTH_ITER", "TIME_SMOOTH_WIDTH", "SPACE_SMOOTH_ITER", "SPACE_SMOOTH_ITERATIONS",
    "SPACIAL_SMOOTHING_ITERATIONS", "SMOOTHING_ITERATIONS", "SMOOTH_ITERATIONS", "SMOOTHING_ITER",
    "SPACE_SMOOTH_WIDTH", "SPACAIAL_SMOOTHING_WIDTH", "SMOOTHING_WIDTH", "SMOOTH_WIDTH", "VEL_CONSTITUENTS",
    "VEL_BOUNDARY_END", "VEL_END", "VEL_FORCING_END"};
inline constexpr std::string_view tidal_words[] = {"AMPLITUDE_UNITS",    "PHASE_UNITS", "INCIDENT_ANGLE",
                                                   "INCIDENT_DIRECTION", "CONSTITUENT", "TIDAL_CONSTITUENTS_END",
                                                   "TIDAL_END"};
inline constexpr std::string_view harmonic_words[] = {
    "AMPLITUDE_UNITS", "PHASE_UNITS", "SPEED_UNITS", "INCIDENT_ANGLE", "INCIDENT_DIRECTION", "HARMONIC",
    "CONSTITUENT", "HARMONIC_CONSTITUENTS_END", "HARMONIC_END"};
inline constexpr std::string_view parent_words[] = {
    "CONTROL_FILE", "PARENT_CONTROL_FILE", "PARENT_CTL_FILE", "CTL_FILE", "GRID_FILE", "PARENT_GRID_FILE",
    "PARAMS_FILE", "PARAMETERS_FILE", "PARENT_PARAMETERS_FILE", "SOL_FILE", "SOLUTION_FILE", "WSE_FILE",
    "PARENT_WSE_FILE", "WSE_OUT_FILE", "WSE_SOL_FILE", "VEL_FILE", "PARENT_VEL_FILE", "VEL_OUT_FILE",
    "VEL_SOL_FILE", "WSE_SOLUTION", "WSE_DATASET", "VEL_SOLUTION", "VEL_DATASET", "STARTING_DATE_TIME",
    "START_DATE_TIME", "PARENT_STARTING_DATE_TIME", "RELATIVE_START_TIME", "REFERENCE_TIME", "PARENT_STARTING_TIME",
    "TEMPORAL_INTERPOLATION_ORDER", "ORDER", "ORDER_INTERP", "HORIZONTAL_PROJECTION_BEGIN", "HORIZ_PROJ_BEGIN",
    "PARENT_END", "PARENT_SIMULATION_END"};
inline constexpr std::string_view database_words[] = {
    "CONSTITUENTS", "TIDAL_DATABASE_NAME", "DATABASE_NAME", "NAME", "TIDAL_DATABASE_PATH", "DATABASE_PATH", "PATH",
    "HORIZONTAL_PROJECTION_BEGIN", "HORIZ_PROJ_BEGIN", "SPACE_SMOOTH_ITER", "SPACE_SMOOTH_ITERATIONS",
    "SPACIAL_SMOOTHING_ITERATIONS", "SMOOTHING_ITERATIONS", "SMOOTH_ITERATIONS", "SMOOTHING_ITER",
    "SPACE_SMOOTH_WIDTH", "SPACAIAL_SMOOTHING_WIDTH", "SMOOTHING_WIDTH", "SMOOTH_WIDTH", "TIDAL_DATABASE_END",
    "DATABASE_END"};

// The card words of the lists `Lists`: is(word, {...}) is true when the word
// (trailing blanks ignored) is one of the cards given, each a word of those
// lists (a word of none of them does not compile).
template <const auto&... Lists>
struct cards_of;

// The end cards of a block, words of its list.
template <const auto& List>
using end_cards = std::initializer_list<qel::listed_word<List>>;

template <const auto&... Lists>
struct cards_of {
  static bool is(std::string_view word, std::initializer_list<qel::listed_word<Lists...>> cards) {
    return qel::is_listed(qel::trim_right(word), cards);
  }
};

// True when the word (trailing blanks ignored) is one of `keywords`
// (values of cards: units, kinds of constituents), compared exactly, letter
// case included.
bool is_one_of(std::string_view word, std::initializer_list<std::string_view> keywords);

// Reads the next line of the card file and its first word, cut to the
// card-word length (empty for a blank line). False at the end of the file.
bool next_word(std::string& word);

// True for a comment word ("!" or "#" first).
bool is_comment(std::string_view word);

// Reads the lines of a block after its begin card `begin` (read on line
// `begin_line`) up to one of `end_words`, handing every other first word to
// `on_word` (comments and blank lines are skipped). A card file that ends
// first is fatal, as is a BOUNDARY_END inside a sub-block (`sub_block`).
template <const auto& List, class OnWord>
void read_block_lines(std::string_view begin, int begin_line, end_cards<List> end_words, bool sub_block,
                      OnWord&& on_word);

// The fatal report of a block without its end card: the card file ended, or
// (`boundary_end`) the line just read is a BOUNDARY_END inside a sub-block.
[[noreturn]] void missing_end_card(std::string_view begin, int begin_line, bool boundary_end);

// The end card that belongs to a begin card: "_BEGIN" becomes "_END".
std::string end_card_of(std::string_view begin);

// A word of the line just read that no reader of the block opened by `begin`
// on line `begin_line` takes: said once per word of the card file, naming
// the word, its line and the block (qel::unknown_block_card), and the
// blocks of a boundary that take it where it stands outside them
// (FLUX_VALUE directly in BOUNDARY_BEGIN belongs in a FLUX_BEGIN block).
void unknown_word(std::string_view word, std::string_view begin, int begin_line);

// The words a block of a boundary takes, by the begin word of the block:
// the boundary block itself and each of its sub-blocks (the first spelling
// of its begin card). Registered as card words, and named where a word
// stands outside its block.
struct block_words_rec {
  std::string_view begin;
  std::span<const std::string_view> words;
};
std::span<const block_words_rec> block_words();

// Card values, read from the card's own line through the shared card-value
// reader; a missing or unreadable value ends the run naming the card.
int read_int(std::string_view card);
float read_real(std::string_view card);
// One text value cut to `width` characters: a word, or (paths) a file name
// or dataset path in which slashes stay.
std::string read_text(std::string_view card, int width);

// Several values of one card's own line after the word: reals, or a name
// (cut to `width`) and reals. Missing or unreadable values are fatal.
void read_reals(std::string_view card, float& a, float& b);
void read_reals(std::string_view card, float& a, float& b, float& c);
void read_name_and_reals(std::string_view card, int width, std::string& name, float& a, float& b);
// A count n and then n names (each cut to `width`) on the card's own line.
// A negative count, or fewer names than the count, is fatal.
void read_count_and_names(std::string_view card, int width, int& n, qel::Array1<std::string>& names);

// Clamps of the integer cards.
int clamped(int value, int lo, int hi);
// Smoothing along a string takes an even width: an odd one is raised by one.
int even_width(int width);
// The spellings of the spatial smoothing cards, words of the block list `List`.
template <const auto& List>
bool is_space_smooth_iter(std::string_view word) {
  return cards_of<List>::is(word, {"SPACE_SMOOTH_ITER", "SPACE_SMOOTH_ITERATIONS", "SPACIAL_SMOOTHING_ITERATIONS",
                              "SMOOTHING_ITERATIONS", "SMOOTH_ITERATIONS", "SMOOTHING_ITER"});
}
template <const auto& List>
bool is_space_smooth_width(std::string_view word) {
  return cards_of<List>::is(word,
                            {"SPACE_SMOOTH_WIDTH", "SPACAIAL_SMOOTHING_WIDTH", "SMOOTHING_WIDTH", "SMOOTH_WIDTH"});
}

// A direction in degrees folded into [0, 360] by whole turns.
float fold_direction(float degrees);

}  // namespace bnd

template <const auto& List, class OnWord>
void bnd::read_block_lines(std::string_view begin, int begin_line, end_cards<List> end_words, bool sub_block,
                           OnWord&& on_word) {
  std::string word;
  for (;;) {
    if (!next_word(word)) missing_end_card(begin, begin_line, false);
    if (word.empty() || is_comment(word)) continue;
    if (qel::is_listed(qel::trim_right(word), end_words)) return;
    if (sub_block && cards_of<boundary_words>::is(word, {"BOUNDARY_END"})) missing_end_card(begin, begin_line, true);
    on_word(word);
  }
}
