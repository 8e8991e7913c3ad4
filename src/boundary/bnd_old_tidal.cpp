// bnd_old_tidal.cpp - the old two-card form of a tidal or harmonic boundary:
// a cell-string card (TIDAL_CELLSTRING, HARMONIC_CELLSTRING) and a block of
// constituent lines (TIDAL_CONSTITUENTS_BEGIN, HARMONIC_BEGIN and its
// spellings), in either order. Whichever comes second fills the tidal record
// the first one appended; the pending flags of BND_DATA carry the pairing
// from one card to the next.
//
// The constituent blocks leave their end line unread: the card loop reads it
// next and BND_CARD accepts it without a message.
#include "boundary/bnd_old_tidal.h"

#include <string>
#include <vector>

#include "BND_DATA.h"
#include "RUN_DATA.h"
#include "base/card_values.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "base/text_list.h"
#include "boundary/bnd_add.h"
#include "boundary/bnd_block.h"

using namespace BND_DATA;

namespace {

constexpr float deg2rad = 0.017453292f;

// The old-form blocks compare the first 32 characters of a line's first word.
constexpr size_t old_word_length = 32;

// A record whose constituents came from a harmonic block: it holds speeds but
// no nodal factors, so it cannot take nodal corrections.
bool holds_harmonic_components(const tide_bnd_rec& r) {
  return r.nconst > 0 && !(r.nodal_f.allocated() && r.nodal_f.size() == r.nconst);
}

void warn_stays_harmonic(std::string_view why) {
  DIAG_WARNING(why, "  The boundary keeps its harmonic components without nodal corrections");
}

// The next line's first word (cut to 32 characters), the file stepped back so
// that the line can be read again. The card file ending first is fatal.
std::string peek_word(std::string_view begin, int begin_line) {
  std::string word;
  if (!bnd::next_word(word)) bnd::missing_end_card(begin, begin_line, false);
  qel::card_unit().backspace();
  if (word.size() > old_word_length) word.resize(old_word_length);
  return word;
}

// The word of the begin card just read by the card loop.
std::string begin_card() {
  std::string word;
  qel::text::read_list(qel::card_unit().current(), word);
  return qel::card_word(word);
}

// The tidal record a constituent block fills: a new one, unless a cell-string
// card is waiting for its constituents.
tide_bnd_rec& record_for_block(int begin_line) {
  if (!tide_str_pending) {
    BND_ADD_TIDAL();
    tide_bnd(n_tide_bnd).card_line = begin_line;
  }
  return tide_bnd(n_tide_bnd);
}

// After a constituent block read to its end: a waiting cell string is now
// complete; otherwise the block waits for its cell string.
void block_read() {
  if (tide_str_pending) {
    tide_str_pending = false;
    tide_const_pending = false;
  } else {
    tide_const_pending = true;
  }
}

}  // namespace

void BND_OLD_TIDAL_CELLSTRING(bool nodal) {
  if (!tide_const_pending) BND_ADD_TIDAL();
  tide_bnd_rec& r = tide_bnd(n_tide_bnd);
  r.card_line = qel::card_unit().line_number();
  READ_BOUNDARY_ID_FILE(RUN_DATA::flow_path, r.bid_file, r.bid_path, r.id);
  tide_str_pending = !tide_const_pending;
  tide_const_pending = false;
  r.string_type = 1;
  if (nodal && holds_harmonic_components(r)) {
    warn_stays_harmonic("TIDAL_CELLSTRING paired with harmonic components");
    nodal = false;
  }
  r.nodal = nodal;
}

void BND_TIDAL_CORRECTIONS() {
  bool on = true;
  int status = 0;
  READ_ON_OFF_CARD(qel::card_unit(), on, status);
  if (status != 0) return;
  if (n_tide_bnd == 0) {
    DIAG_WARNING("TIDAL_CORRECTIONS ignored: no tidal boundary is defined before it");
    return;
  }
  tide_bnd_rec& r = tide_bnd(n_tide_bnd);
  if (on && holds_harmonic_components(r)) {
    warn_stays_harmonic("TIDAL_CORRECTIONS ON for harmonic components");
    return;
  }
  r.nodal = on;
}

void BND_READ_TIDAL() {
  const std::string begin = begin_card();
  const int begin_line = qel::card_unit().line_number();
  bnd_constituent_lines lines;
  bnd::load_constituent_table(lines);
  // A line's word names its constituent from its 19th character on
  // ("TIDAL_CONSTITUENT_M2"); "_END" there ends the block. Values are read
  // only from the lines of known constituents.
  for (;;) {
    const std::string word = peek_word(begin, begin_line);
    if (word.size() >= 22 && word.substr(18, 4) == "_END") break;
    std::string line;
    qel::card_unit().read(line);
    const std::string name = word.size() > 18 ? word.substr(18, 6) : std::string();
    if (word.empty() || bnd::is_comment(word)) continue;
    // A word too short to name a constituent names no line of the block.
    if (name.empty()) {
      bnd::unknown_word(word, begin, begin_line);
      continue;
    }
    const int j = bnd::constituent_index(lines, name);
    if (j < 0) continue;
    float amplitude = 0.0f, phase = 0.0f;
    bnd::read_reals(word, amplitude, phase);
    bnd::list_constituent(lines, j, amplitude, phase);
  }

  tide_bnd_rec& r = record_for_block(begin_line);
  r.nconst = static_cast<int>(lines.listed.size());
  bnd::store_constituents(lines, 1.0f, deg2rad, r.amplitude, r.phase, r.speed, r.nodal_f, r.eq_arg, r.cname);
  bnd::check_constituents(begin, r.speed, r.amplitude, r.phase);
  block_read();
  qel::console_write_line(qel::text::free_line({"Tidal Constituents read"}));
}

void BND_READ_HARMONIC() {
  const std::string begin = begin_card();
  const int begin_line = qel::card_unit().line_number();
  std::vector<bnd_component> components;  // speed (deg/h), amplitude (m), phase (deg)
  for (;;) {
    const std::string word = peek_word(begin, begin_line);
    if (bnd::cards_of<bnd::card_loop_words>::is(word, {"HARMONIC_END", "HARMONICS_END", "HARMONIC_COMPONENTS_END"}))
      break;
    std::string line;
    qel::card_unit().read(line);
    if (word.empty() || bnd::is_comment(word)) continue;
    // "HARM..." lines give amplitude, phase and a speed in half-turns per
    // hour; other lines speed (deg/h), amplitude and phase. A line that does
    // not hold its three numbers ends the block.
    qel::text::ListCursor cursor(line);
    std::string w;
    float a = 0.0f, b = 0.0f, c = 0.0f;
    if (cursor.read_all(w, a, b, c) != qel::text::ListStatus::ok) break;
    if (word.substr(0, 4) == "HARM") {
      components.push_back({c * 180.0f, a, b});
    } else {
      components.push_back({a, b, c});
    }
  }

  tide_bnd_rec& r = record_for_block(begin_line);
  if (tide_str_pending && r.nodal) warn_stays_harmonic("TIDAL_CELLSTRING paired with harmonic components");
  r.nodal = false;
  r.nconst = static_cast<int>(components.size());
  bnd::store_components(components, deg2rad, 1.0f, deg2rad, r.speed, r.amplitude, r.phase);
  bnd::check_constituents(begin, r.speed, r.amplitude, r.phase);
  r.nodal_f.deallocate();
  r.eq_arg.deallocate();
  r.cname.deallocate();
  block_read();
  qel::console_write_line(qel::text::free_line({"Harmonic components read"}));
}
