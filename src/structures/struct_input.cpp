// struct_input.cpp - reading the values of structure cards, and the checks
// and fatal reports of structure input.
//
// The structure arrays are sized from counts on the cards; a count or a
// running total that does not match the items present would write outside
// them, and a code outside its range leaves the flow terms undefined. Every
// such input ends the run here, before anything is stored out of place.
#include "structures/struct_input.h"

#include <algorithm>
#include <cstdio>

#include "GRID_DATA.h"
#include "base/card_values.h"
#include "base/input_bounds.h"
#include "base/messages.h"
#include "base/text_format.h"

using qel::text::ListStatus;

namespace structin {

namespace {

// Overloads for int and float let the messages below join either kind of value in the same way; a
// real goes through short_real, as it does in the rubble mound reports.
std::string number(int n) { return std::to_string(n); }
std::string number(float x) { return qel::text::short_real(x); }

}  // namespace

// The line is given for every card. The block and its opening line are added only when the card
// stands in one, so an empty block name marks a card given on its own.
std::string where(const card_place& at) {
  std::string text = "  Line " + number(at.line) + " of the card file";
  if (!at.block.empty()) text += ", in the " + at.block + " block of line " + number(at.block_line);
  return text;
}

void unreadable(const card_place& at) { qel::card_value_missing_at(at.card, at.line, where(at)); }

// Common exit of the range checks below: the headline names the value, then come the card, its
// place and the rule it breaks. The checks rely on the run ending here, since they go on to store
// or use the value with no test of their own.
void invalid(const card_place& at, const std::string& what, const std::string& rule) {
  DIAG_ERROR(what, "  Card: " + at.card, where(at), rule);
}

void too_early(const card_place& at, std::string_view needed) {
  DIAG_ERROR("Card given before the card it needs: " + at.card, where(at),
             "  " + std::string(needed) + " must come first in the block");
}

// An absent card has no line of its own to point to, so the caller gives the opening line of the
// block that should hold it.
void missing(std::string_view card, std::string_view block, int block_line) {
  DIAG_ERROR("Missing card: " + std::string(card),
             "  In the " + std::string(block) + " block of line " + number(block_line));
}

// A recorded line above 0 is the sign that this kind was already described, so the caller must
// pass a positive line number. STRUCT_INIT's checks later quote the same record in their own
// messages.
void describe_once(STRUCT_DATA::struct_place& first, std::string_view card, int line) {
  if (first.line > 0) {
    DIAG_ERROR("Structures of one kind described twice: " + std::string(card),
               "  First: " + first.card + " on line " + number(first.line) + " of the card file",
               "  Again: " + std::string(card) + " on line " + number(line) + " of the card file",
               "  Describe all structures of a kind on one card or in one block");
  }
  first.card = std::string(card);
  first.line = line;
}

// ---- Values of a card line --------------------------------------------------------------------

line_values open_values(const card_place& at, bool own_line_only) {
  qel::text::LineFile& unit = qel::card_unit();
  // Steps the unit back one record so that the list read starts again at the beginning of that
  // line. The first word is then read and dropped, which leaves the cursor at the first value for
  // next_int, next_real, next_word and next_path.
  unit.backspace();
  line_values v{qel::text::ListCursor(unit), at};
  // Set before the first word is read, so that it covers every read made through this cursor.
  if (own_line_only) v.cursor.hold_record();
  std::string word;
  if (v.cursor.read(word) != ListStatus::ok) unreadable(at);
  return v;
}

namespace {

// Shared body of the three typed readers: any status but ok, whether from a missing item or a bad
// one, is reported as unreadable at the card the values were opened for.
template <class T>
T next_item(line_values& v) {
  T item{};
  if (v.cursor.read(item) != ListStatus::ok) unreadable(v.at);
  return item;
}

}  // namespace

int next_int(line_values& v) { return next_item<int>(v); }
float next_real(line_values& v) { return next_item<float>(v); }
std::string next_word(line_values& v) { return next_item<std::string>(v); }

std::string next_path(line_values& v) {
  std::string item;
  // An empty path is refused here even when the read succeeds, so a caller always gets a name with
  // at least one character.
  if (v.cursor.read_path(item) != ListStatus::ok || item.empty()) unreadable(v.at);
  return name_text(item);
}

// ---- Counts -------------------------------------------------------------------------------------

namespace {

// The most values the card file can hold: each takes a character and a
// separator at least. A count beyond it cannot be followed by its values,
// and the arrays it sizes would exhaust the memory before that shows.
long long card_file_values() {
  const qel::text::LineFile& unit = qel::card_unit();
  long long characters = 0;
  // The added 1 counts the line end as a separator. A file whose only record is "1 2 3" gives 5 +
  // 1 = 6 characters, and half of that is the 3 values it can hold.
  for (int n = 1; n <= unit.record_count(); ++n) characters += static_cast<long long>(unit.record(n).size()) + 1;
  return characters / 2;
}

// The default limit is worked out anew at each call that leaves it off, and that walks the whole
// card file. A loop should fetch the limit once and pass it in, as sum_counts does.
void check_fits_card_file(const card_place& at, long long n, std::string_view what,
                          long long limit = card_file_values()) {
  if (n > limit) {
    invalid(at, "Too many " + std::string(what) + ": " + std::to_string(n),
            "  The card file cannot hold the values of that many");
  }
}

}  // namespace

// Zero is accepted. The sign needs its own test because the card file check only bounds a count
// from above.
int checked_count(const card_place& at, int n, std::string_view what) {
  if (n < 0) {
    invalid(at, "Invalid number of " + std::string(what) + ": " + number(n), "  A count must not be negative");
  }
  check_fits_card_file(at, n, what);
  return n;
}

// For input that already gives running totals: totals of 3 and 5 put cells 1 to 3 in the first
// structure and 4 to 5 in the second. The caller must have set ptr(0). Equal neighbours pass and
// mean a structure without cells.
int checked_totals(const card_place& at, const qel::Array1<int>& ptr, int n, std::string_view what) {
  for (int i = 1; i <= n; ++i) {
    if (ptr(i) < ptr(i - 1)) {
      invalid(at,
              "Invalid running total of " + std::string(what) + " " + number(i) + ": " + number(ptr(i)),
              "  Each total counts the cells up to and including its structure and never decreases");
    }
  }
  // The totals never decrease, so checking the last one bounds all of them.
  check_fits_card_file(at, ptr(n), what);
  return ptr(n);
}

// Turns counts into running totals in place: 3, 2, 4 become 3, 5, 9, and 9 is returned as the
// number of cells. It must run once only on an array, as a second call would sum the totals again.
int sum_counts(const card_place& at, qel::Array1<int>& ptr, int n, std::string_view what) {
  ptr(0) = 0;
  const long long limit = card_file_values();
  for (int i = 1; i <= n; ++i) {
    if (ptr(i) < 0) {
      invalid(at, "Invalid count of " + std::string(what) + " " + number(i) + ": " + number(ptr(i)),
              "  A count must not be negative");
    }
    // The running total is checked before it is stored: counts beyond the
    // card file's values would also overflow it.
    check_fits_card_file(at, static_cast<long long>(ptr(i)) + ptr(i - 1), what, limit);
    ptr(i) += ptr(i - 1);
  }
  return ptr(n);
}

// ---- Codes and values ---------------------------------------------------------------------------

void side_directions(const card_place& at, std::string_view kind, int n, const qel::Array1<int>& orient,
                     qel::Array1<int>& dirfw, qel::Array1<int>& dirbk) {
  // Face directions run 1 north, 2 east, 3 south, 4 west: the opposite of d
  // is d + 2 folded into 1..4.
  for (int i = 1; i <= n; ++i) {
    const int d = orient(i);
    // Checked before the opposite is worked out: feed_across matches these codes against the face
    // directions, and require_two_sides uses them as an index into its side names.
    if (d < 1 || d > 4) {
      invalid(at, "Invalid orientation of " + std::string(kind) + " " + number(i) + ": " + number(d),
              "  Orientation is 1 (north), 2 (east), 3 (south) or 4 (west)");
    }
    dirfw(i) = d;
    // The fold gives 1 to 3, 2 to 4, 3 to 1 and 4 to 2; for d = 4, (4 + 1) % 4 + 1 = 2.
    dirbk(i) = (d + 1) % 4 + 1;
  }
}

// The flow code tests for 1 and for 2 separately. A gate or weir with any other code would match
// neither: its cells would be set dry and would feed no neighbour.
void check_methods(const card_place& at, std::string_view kind, int n, const qel::Array1<int>& meth) {
  for (int i = 1; i <= n; ++i) {
    if (meth(i) != 1 && meth(i) != 2) {
      invalid(at, "Invalid method of " + std::string(kind) + " " + number(i) + ": " + number(meth(i)),
              "  Method is 1 (flow through the structure) or 2 (resistance)");
    }
  }
}

namespace {

// The largest value of a structure: flow and loss coefficients of any
// structure are of order 1, a Manning coefficient at most that of the
// roughest bed; sizes are metres and a length a few kilometres at most.
// Beyond these a value is a slip of unit or keyboard that would make the
// structure's flow or head loss no finite number.
float largest(std::string_view what) {
  // The quantity's wording picks the limit, so the order of the tests matters: "Manning
  // coefficient" also contains "coefficient" and must be caught first, and the distribution
  // coefficient is left out of the next test to reach 1.0e5. A name that matches nothing, such as
  // "rock diameter", gets 1.0e4.
  if (what == "Manning coefficient") return 1.0f;
  if (what.find("coefficient") != std::string_view::npos && what != "distribution coefficient") return 100.0f;
  if (what.find("loss") != std::string_view::npos || what == "Darcy friction factor") return 100.0f;
  if (what == "length" || what == "distribution coefficient") return 1.0e5f;
  return 1.0e4f;
}

[[noreturn]] void too_large(const card_place& at, std::string_view kind, std::string_view what, int i,
                            float value, std::string_view rule) {
  invalid(at, "Invalid " + std::string(what) + " of " + std::string(kind) + " " + number(i) + ": " + number(value),
          "  The " + std::string(what) + " must be " + std::string(rule) + " and at most " + number(largest(what)));
}

}  // namespace

void check_positive(const card_place& at, std::string_view kind, std::string_view what, int n,
                    const qel::Array1<float>& values) {
  for (int i = 1; i <= n; ++i) {
    if (values(i) > largest(what)) too_large(at, kind, what, i, values(i), "larger than 0");
    // Written as a negated comparison so that a NaN, which passes the upper test above, is refused
    // here along with zero and negative values.
    if (!(values(i) > 0.0f)) {
      invalid(at,
              "Invalid " + std::string(what) + " of " + std::string(kind) + " " + number(i) + ": " +
                  number(values(i)),
              "  The " + std::string(what) + " must be larger than 0");
    }
  }
}

namespace {

void not_negative(const card_place& at, std::string_view kind, std::string_view what, int i, float value) {
  if (value > largest(what)) too_large(at, kind, what, i, value, "0 or more");
  // A NaN fails this comparison as well as the one above and so ends in the report below; zero is
  // accepted.
  if (value >= 0.0f) return;
  invalid(at, "Invalid " + std::string(what) + " of " + std::string(kind) + " " + number(i) + ": " + number(value),
          "  The " + std::string(what) + " must not be negative");
}

}  // namespace

void check_not_negative(const card_place& at, std::string_view kind, std::string_view what, int n,
                        const qel::Array1<float>& values) {
  for (int i = 1; i <= n; ++i) not_negative(at, kind, what, i, values(i));
}

// Same check for one column of a table with a row per structure, such as the two flow coefficients
// of a gate or weir.
void check_not_negative(const card_place& at, std::string_view kind, std::string_view what, int n,
                        const qel::Array2<float>& values, int column) {
  for (int i = 1; i <= n; ++i) not_negative(at, kind, what, i, values(i, column));
}

// Walks the cells of each structure, so ptr must already hold running totals. The report names the
// structure i, not the cell j.
void check_distribution(const card_place& at, std::string_view kind, int n, const qel::Array1<int>& ptr,
                        const qel::Array1<float>& dist) {
  for (int i = 1; i <= n; ++i)
    for (int j = ptr(i - 1) + 1; j <= ptr(i); ++j) not_negative(at, kind, "distribution coefficient", i, dist(j));
}

namespace {

void check_within(const card_place& at, std::string_view kind, std::string_view what, int n,
                  const qel::Array1<float>& values, double bound) {
  // Cast to a whole number so that the message shows the bound without the six decimals
  // std::to_string gives a double.
  const std::string limit = std::to_string(static_cast<long long>(bound));
  for (int i = 1; i <= n; ++i) {
    if (qel::bounds::within(values(i), bound)) continue;
    invalid(at, "Invalid " + std::string(what) + " of " + std::string(kind) + " " + number(i) + ": " +
                    number(values(i)),
            "  The " + std::string(what) + " must lie between -" + limit + " and " + limit);
  }
}

}  // namespace

void check_elevations(const card_place& at, std::string_view kind, std::string_view what, int n,
                      const qel::Array1<float>& values) {
  check_within(at, kind, what, n, values, qel::bounds::bed);
}

void check_angles(const card_place& at, std::string_view kind, std::string_view what, int n,
                  const qel::Array1<float>& degrees) {
  check_within(at, kind, what, n, degrees, qel::bounds::angle);
}

// Takes one value, not an array. Zero has to be refused because STRUCT_FORCHHEIMER divides by
// powers of the porosity; exactly 1 is allowed.
void check_porosity(const card_place& at, std::string_view kind, int i, float porosity) {
  if (porosity > 0.0f && porosity <= 1.0f) return;
  invalid(at, "Invalid porosity of " + std::string(kind) + " " + number(i) + ": " + number(porosity),
          "  Porosity is a fraction larger than 0 and at most 1");
}

void check_diameter(const card_place& at, std::string_view kind, int i, float diameter) {
  // The upper limit comes first so that its message can state both ends of the range. A NaN passes
  // it and is caught by the last report, which matters because the Forchheimer fits divide by the
  // diameter.
  if (diameter > largest("rock diameter")) too_large(at, kind, "rock diameter", i, diameter, "larger than 0");
  if (diameter > 0.0f) return;
  invalid(at, "Invalid rock diameter of " + std::string(kind) + " " + number(i) + ": " + number(diameter),
          "  The rock diameter must be larger than 0");
}

void check_schedule(const card_place& at) {
  using namespace STRUCT_DATA;
  for (int i = 1; i <= ntg; ++i) {
    const int k = tg_schptr(i - 1);
    // Gate i owns the values k + 1 to k + count. With pointers 0, 3, 7 the second gate has k = 3
    // and count = 4, its values being 4 to 7.
    const int count = tg_schptr(i) - k;
    // Designated openings come in pairs of a start and a duration: an odd
    // count leaves a start without its duration, which would be dropped.
    if (tg_optype(i) == 2 && count % 2 != 0) {
      invalid(at, "Invalid schedule of tide gate " + number(i) + ": " + number(count) + " values",
              "  A schedule of designated times gives pairs of a start time and an open duration");
    }
    // The remaining tests concern regular operation only; gate_open reads no schedule values for
    // types 3 and 4.
    if (tg_optype(i) != 1) continue;
    // Values beyond the third are accepted, but gate_open passes only the first three to
    // regular_open.
    if (count < 3) {
      invalid(at, "Invalid schedule of tide gate " + number(i) + ": " + number(count) + " values",
              "  A regular schedule gives a start time, a period and an open duration");
    }
    // regular_open divides by the period, so zero cannot be let through.
    if (!(tg_sched(k + 2) > 0.0f)) {
      invalid(at, "Invalid period of tide gate " + number(i) + ": " + number(tg_sched(k + 2)),
              "  The period of a regular schedule must be larger than 0");
    }
  }
}

// ---- Sizing ------------------------------------------------------------------------------------

void size_gates(int n) {
  using namespace STRUCT_DATA;
  // Starts at index 0 so that the cells of gate i run from tg_ptr(i - 1) + 1 to tg_ptr(i) for the
  // first gate too.
  tg_ptr.allocate(0, n);
  tg_orient.allocate(n);
  tg_dirfw.allocate(n);
  tg_dirbk.allocate(n);
  tg_coef.allocate(n, 2);
  tg_hopen.allocate(n);
  tg_zbot.allocate(n);
  tg_meth.allocate(n);
  tg_q.allocate(n);
}

// m is the number of cells over all gates, the last running total, not the number of gates.
void size_gate_cells(int m) {
  using namespace STRUCT_DATA;
  tg_cell.allocate(m);
  tg_dist.allocate(m);
  tg_open.allocate(m);
  tg_qcell.allocate(m);
  tg_dq1.allocate(m);
  tg_dq2.allocate(m);
}

void size_schedule(int n) {
  using namespace STRUCT_DATA;
  tg_optype.allocate(n);
  tg_schptr.allocate(0, n);
  // Left with no elements, as the number of gates does not tell how many schedule values there
  // are.
  tg_sched.allocate(0);
}

void size_weirs(int n) {
  using namespace STRUCT_DATA;
  wr_ptr.allocate(0, n);
  wr_orient.allocate(n);
  wr_dirfw.allocate(n);
  wr_dirbk.allocate(n);
  wr_type.allocate(n);
  wr_coef.allocate(n, 2);
  wr_zcrest.allocate(n);
  wr_meth.allocate(n);
  wr_q.allocate(n);
}

void size_weir_cells(int m) {
  using namespace STRUCT_DATA;
  wr_cell.allocate(m);
  wr_dist.allocate(m);
  wr_qcell.allocate(m);
  wr_dq1.allocate(m);
  wr_dq2.allocate(m);
}

// One row for each face a cell can have and one column for each structure cell. The cell lists
// must have their final length by now, which is why STRUCT_INIT calls this after the rubble mound
// is built and the cells are mapped.
void size_passed_flows() {
  using namespace STRUCT_DATA;
  tg_qpass.allocate(GRID_DATA::nmaxfaces, tg_cell.size());
  wr_qpass.allocate(GRID_DATA::nmaxfaces, wr_cell.size());
}

void size_culverts(int n) {
  using namespace STRUCT_DATA;
  cv_cell.allocate(n, 2);
  for (auto* a : {&cv_rad, &cv_width, &cv_height, &cv_zinv1, &cv_zinv2, &cv_len, &cv_kent1, &cv_kexit1, &cv_kent2,
                  &cv_kexit2, &cv_darcy, &cv_mann, &cv_angle1, &cv_angle2, &cv_q, &cv_dq1, &cv_dq2, &cv_vel, &cv_qpass})
    a->allocate(n);
  cv_type.allocate(n);
  cv_flap.allocate(n);
  // Starting values for the culvert properties that have one. They must be in place before any
  // values from the cards are stored, since a later call would overwrite those. Flap 0 lets water
  // pass from either end; STRUCT_WET_DOWNSTREAM holds back end 2 only for flap 1.
  cv_type.fill(2);
  cv_flap.fill(0);
  cv_darcy.fill(0.04f);
  cv_mann.fill(0.02f);
  for (auto* a : {&cv_kent1, &cv_kent2, &cv_kexit1, &cv_kexit2}) a->fill(0.5f);
}

// The cell list and the base depths are not sized here; rubble_from_datasets allocates them itself
// right after this call.
void size_rubble_mounds(int n) {
  using namespace STRUCT_DATA;
  rm_ptr.allocate(0, n);
  for (auto* a : {&rm_diam, &rm_poros, &rm_meth, &rm_forcha, &rm_forchb}) a->allocate(n);
}

// Longer text is cut without a report, and shorter text comes back unchanged.
std::string name_text(const std::string& text) {
  return text.substr(0, std::min<size_t>(text.size(), qel::card_line_length));
}

}  // namespace structin
