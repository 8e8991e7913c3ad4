// struct_input.h - what the structure cards and blocks share: reading the
// values of a card line, the fatal reports of bad structure input, and the
// values derived where the input is read (side directions).
//
// Every bad input ends the run through DIAG_ERROR naming the card and its
// card-file line (and, inside a block, the block and the line of its begin
// card), and the structure kind and number where one is concerned.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "STRUCT_DATA.h"
#include "base/card_values.h"
#include "base/text_list.h"
#include "qel_array.h"

namespace structin {

// The words the structure cards and blocks take, registered as card words:
// the nine card words, then the keywords of the five blocks. A word the
// readers compare is a `word` of this list (qel::listed_word).
inline constexpr std::string_view struct_card_words[] = {
    "TIDE_GATE", "TIDE_GATE_OPERATION_SCHEDULE", "TIDE_GATE_BEGIN", "WEIR", "WEIR_BEGIN", "CULVERT", "CULVERT_BEGIN",
    "RUBBLE_MOUND", "RUBBLE_MOUND_BEGIN",
    // tide-gate block
    "NUMBER_TIDE_GATE", "NUM_CELL_TIDE_GATE", "CELLS", "DISTRIBUTION_COEFFICIENT", "ORIENTATION", "FLOW_COEFFICIENT",
    "OPEN_HEIGHT", "BOTTOM_ELEVATION", "METH", "SCHEDULE_BEGIN", "TIDE_GATE_END",
    // schedule block
    "OPERATION_TYPE", "NUM_CONTROL_ELEMENT", "REG_START_TIME", "REG_OPEN_FREQUENCY", "REG_OPEN_DURATION",
    "DES_START_TIME", "DES_OPEN_DURATION", "SCHEDULE_END",
    // weir block
    "NUMBER_WEIRS", "NUM_CELL_WEIRS", "TYPE", "CREST_ELEVATION", "WEIR_END",
    // culvert block
    "NUMBER_CULVERTS", "FLAP_GATE", "RADIUS", "WIDTH", "HEIGHT", "LENGTH", "DARCY_FRICTION_FACTOR",
    "MANNINGS_COEFFICIENT", "INVERT_ELEVATIONS", "ENTRY_HEAD_LOSSES", "EXIT_HEAD_LOSSES", "OUTFLOW_ANGLES",
    "CULVERT_END",
    // rubble-mound block
    "RUBBLE_MOUND_DATASET", "ROCK_DIAMETER_DATASET", "ROCK_DIAMETER_CONSTANT", "STRUCTURE_POROSITY_DATASET",
    "STRUCTURE_POROSITY_CONSTANT", "STRUCTURE_BASE_DEPTH_DATASET", "STRUCTURE_BASE_DEPTH_CONSTANT",
    "FORCHHEIMER_COEFF_METHOD_DATASET", "FORCHHEIMER_COEFF_METHOD", "RUBBLE_MOUND_END"};

using word = qel::listed_word<struct_card_words>;
inline bool is(std::string_view card, std::initializer_list<word> words) { return qel::is_listed(card, words); }

// Where a card was read: its word and card-file line, and the block that
// holds it (empty block for a one-line card).
struct card_place {
  std::string card;
  int line = 0;
  std::string block;
  int block_line = 0;
};

// "  Line 12 of the card file" or "  Line 14 of the card file, in the
// TIDE_GATE_BEGIN block of line 10".
std::string where(const card_place& at);

// Fatal reports.
[[noreturn]] void unreadable(const card_place& at);
[[noreturn]] void invalid(const card_place& at, const std::string& what, const std::string& rule);
// A block card whose values need a count (or values) that its block has not given yet.
[[noreturn]] void too_early(const card_place& at, std::string_view needed);
// A block without a card that its structures need.
[[noreturn]] void missing(std::string_view card, std::string_view block, int block_line);

// A second description of a kind already described at `first`; records
// `place` as the description otherwise.
void describe_once(STRUCT_DATA::struct_place& first, std::string_view card, int line);

// The values of one card line, read one by one after its word. On a one-line
// card they must all stand on the card's own line; the values of a block
// card may go on to the following lines (not to a line that begins with a
// card word). A value that is missing or cannot be read ends the run
// ("Could not read value of card: ").
struct line_values {
  qel::text::ListCursor cursor;
  card_place at;
};
// Steps the card file back to the line just read and reads its word.
line_values open_values(const card_place& at, bool own_line_only);
int next_int(line_values& v);
float next_real(line_values& v);
std::string next_word(line_values& v);
std::string next_path(line_values& v);

// Counts and running totals.
// A count of structures: negative counts are fatal.
int checked_count(const card_place& at, int n, std::string_view what);
// Running totals read as given (one-line cards): P(0) = 0, P never
// decreases; returns P(n).
int checked_totals(const card_place& at, const qel::Array1<int>& ptr, int n, std::string_view what);
// Counts per structure (blocks) turned into running totals in place; a
// negative count is fatal. Returns P(n).
int sum_counts(const card_place& at, qel::Array1<int>& ptr, int n, std::string_view what);

// Derived side directions: forward = orientation, back = the opposite one.
// An orientation outside 1..4 is fatal; `kind` names the structure.
void side_directions(const card_place& at, std::string_view kind, int n, const qel::Array1<int>& orient,
                     qel::Array1<int>& dirfw, qel::Array1<int>& dirbk);
// Method codes 1 (through-flow) or 2 (resistance).
void check_methods(const card_place& at, std::string_view kind, int n, const qel::Array1<int>& meth);
// Values that must be above 0 (lengths, open heights); `what` names the value.
void check_positive(const card_place& at, std::string_view kind, std::string_view what, int n,
                    const qel::Array1<float>& values);
// Values that must not be negative (flow, distribution and loss
// coefficients, friction factors): 0 passes nothing or adds nothing, a
// negative value would turn a structure into a pump. `what` names the value;
// with `column` the values are column `column` of a per-structure table.
void check_not_negative(const card_place& at, std::string_view kind, std::string_view what, int n,
                        const qel::Array1<float>& values);
void check_not_negative(const card_place& at, std::string_view kind, std::string_view what, int n,
                        const qel::Array2<float>& values, int column);
// The distribution coefficients of the cells of each structure (running
// totals ptr), named by their structure.
void check_distribution(const card_place& at, std::string_view kind, int n, const qel::Array1<int>& ptr,
                        const qel::Array1<float>& dist);
// Elevations (m: gate bottoms, weir crests, culvert inverts) within the bed
// bound and angles (degrees: culvert outflow) within a million degrees
// (input_bounds.h); beyond them a value is a slip of sign, unit or keyboard
// that would move a structure kilometres above or below its bed or turn its
// outflow by noise. `what` names the value.
void check_elevations(const card_place& at, std::string_view kind, std::string_view what, int n,
                      const qel::Array1<float>& values);
void check_angles(const card_place& at, std::string_view kind, std::string_view what, int n,
                  const qel::Array1<float>& degrees);
// Rubble-mound porosity in (0, 1] and rock diameter above 0.
void check_porosity(const card_place& at, std::string_view kind, int i, float porosity);
void check_diameter(const card_place& at, std::string_view kind, int i, float diameter);
// The schedule of every gate: operation types 1..4; a regular gate needs
// its three values and a period above 0.
void check_schedule(const card_place& at);

// ---- Sizing ------------------------------------------------------------------------------------
// Each allocates the arrays of its kind once, zeroed (running totals from
// index 0). Culverts also get the block defaults: box, no flap gate, Darcy
// factor 0.04, Manning coefficient 0.02, head losses 0.5.
void size_gates(int n);
void size_gate_cells(int m);
void size_schedule(int n);
void size_weirs(int n);
void size_weir_cells(int m);
void size_culverts(int n);
// The passed flows of the gate and weir cells, one per face of the grid's
// largest cell: sized once the grid and the structure cells are known.
void size_passed_flows();
void size_rubble_mounds(int n);

// A text value cut to a name's length (200 characters).
std::string name_text(const std::string& text);

}  // namespace structin
