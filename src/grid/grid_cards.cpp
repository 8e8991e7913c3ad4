// grid_cards.cpp - the grid module's cards and the horizontal and vertical
// projection blocks.
//
// Card values are read by going back over the card's own line and reading it
// again as a list (word first, then the values, separated by blanks or
// commas; a value missing from the line is taken from the following lines,
// as for every list-read card of the card file). The number cards go through
// the shared unit reader, the latitude and longitude datasets through the
// shared dataset reader.
#include "grid/grid_cards.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>

#include "RUN_DATA.h"
#include "base/card_values.h"
#include "base/messages.h"
#include "base/strings.h"
#include "base/text_list.h"

namespace {

using qel::text::LineFile;
using qel::text::ListCursor;
using qel::text::ListStatus;

// The card-file format holds value texts of 200 characters.
constexpr size_t value_length = 200;

// How many characters of a value are compared with each name table.
constexpr size_t hdatum_width = 5;   // against the 5-character datum names
constexpr size_t hsystem_width = 40; // against the 40-character system names
constexpr size_t hunit_width = 15;   // a 15-character value against the 9-character unit names
constexpr size_t vdatum_width = 6;
constexpr size_t vunit_width = 6;

// A projection block ends after this many lines even without its end card.
constexpr int block_max_lines = 10;

// A text cut to, or blank-padded to, exactly n characters: the fixed-length
// texts the name comparisons are made on.
std::string fixed(std::string_view text, size_t n) {
  std::string out(text.substr(0, std::min(text.size(), n)));
  out.resize(n, ' ');
  return out;
}

// The index of the first entry of `table`, between `first` and `last`, that
// equals `value` when both are taken as texts of `width` characters; -1 when
// no entry does.
int match_name(const qel::Array1<std::string>& table, int first, int last, std::string_view value, size_t width) {
  if (!table.allocated()) return -1;
  const std::string key = fixed(value, width);
  for (int i = std::max(first, table.lbound()); i <= std::min(last, table.ubound()); ++i)
    if (fixed(table(i), width) == key) return i;
  return -1;
}

[[noreturn]] void unreadable_card(std::string_view word) { qel::card_value_missing(word); }

// Goes back over the line just read and reads it again as a list: the card
// word, then the values through `read_values`. Values missing from the line
// are taken from the following lines, never from a card line. A slash on
// the line ends the list and leaves the remaining values as they were; a
// value that cannot be read, or a file or line that ends before it, ends the
// run naming the card.
void reread_line(LineFile& file, std::string_view card, const std::function<ListStatus(ListCursor&)>& read_values) {
  file.backspace();
  ListCursor cursor(file);
  std::string word;
  ListStatus s = cursor.read(word);
  if (s == ListStatus::ok) s = read_values(cursor);
  if (s == ListStatus::end_of_file || s == ListStatus::unreadable) unreadable_card(card);
}

// A file name without a directory part lies beside the card file.
std::string beside_card_file(const std::string& name) {
  std::string dir, base, ext;
  SPLIT_PATH(name, dir, base, ext);
  if (!dir.empty()) return name;
  return std::string(qel::trim_right(RUN_DATA::flow_path)) + name;
}

// A number card in `default_unit`, converted to `wanted_unit`.
float value_card(std::string_view default_unit, std::string_view wanted_unit) {
  float value = 0.0f;
  int status = 0;
  READ_VALUE_WITH_UNIT(qel::card_unit(), default_unit, wanted_unit, value, status);
  return value;
}

// ---- The grid cards ----------------------------------------------------------------

void grid_file_card(std::string_view card) {
  using namespace GRID_DATA;
  std::string name;
  qel::read_card_path(card, name, true);
  grid_file = beside_card_file(name);
  if (qel::grid::is_2dm_file(grid_file)) igridtype = 2;
}

void telescoping_card(std::string_view card) {
  std::string name;
  qel::read_card_path(card, name, true);
  GRID_DATA::tel_file = beside_card_file(name);
}

// The file name is read and not used: the depth dataset is always taken from
// the grid file.
void bathymetry_card(std::string_view card) {
  std::string file_name, path = GRID_DATA::bathy_path;
  reread_line(qel::card_unit(), card, [&](ListCursor& c) {
    const ListStatus s = c.read_path(file_name);
    return s == ListStatus::ok ? c.read_path(path) : s;
  });
  GRID_DATA::bathy_path = path;
}

void cell_types_card(std::string_view card) {
  qel::read_card_path(card, GRID_DATA::celltypes_path, true);
}

void modification_number_card(std::string_view card) {
  qel::read_card_value(card, GRID_DATA::grid_mod_number, true);
}

// The card value is the angle of the grid axes; the model keeps 360 minus it.
void grid_angle_card(std::string_view) { GRID_DATA::grid_angle = 360.0f - value_card("deg", "deg"); }
void origin_x_card(std::string_view) { GRID_DATA::xorigin = value_card("m", "m"); }
void origin_y_card(std::string_view) { GRID_DATA::yorigin = value_card("m", "m"); }
void average_latitude_card(std::string_view card) {
  const float latitude = value_card("deg", "deg");
  qel::check_card_range(card, latitude, -90.0f, 90.0f);
  GRID_DATA::avg_lat = latitude;
}

void cell_latitudes_card(std::string_view) {
  READ_DATASET_CARD(qel::card_unit(), RUN_DATA::params_file, RUN_DATA::flow_path, GRID_DATA::lat_dataset_file,
                    GRID_DATA::lat_dataset_path);
}

void cell_longitudes_card(std::string_view) {
  READ_DATASET_CARD(qel::card_unit(), RUN_DATA::params_file, RUN_DATA::flow_path, GRID_DATA::lon_dataset_file,
                    GRID_DATA::lon_dataset_path);
}

// Accepted for older card files; the longitude is not used.
void average_longitude_card(std::string_view) {
  LineFile& file = qel::card_unit();
  file.backspace();
  std::string line;
  file.read(line);
}

void horizontal_block_card(std::string_view) { HPROJ_BLOCK(qel::card_unit(), GRID_DATA::grid_proj); }
void vertical_block_card(std::string_view) { VPROJ_BLOCK(qel::card_unit(), GRID_DATA::grid_proj); }

// A card keyword, its synonym (empty when it has none) and its reader.
struct GridCard {
  std::string_view keyword, synonym;
  void (*read)(std::string_view card);
};

// The grid cards in the order they are compared.
const GridCard grid_cards[] = {
    {"GRID_MODIFICATION_NUMBER", {}, modification_number_card},
    {"GRID_FILE", {}, grid_file_card},
    {"TELESCOPING", "TELESCOPING_FILE", telescoping_card},
    {"BATHYMETRY_DATASET", {}, bathymetry_card},
    {"GRID_CELL_TYPES", {}, cell_types_card},
    {"GRID_ANGLE", {}, grid_angle_card},
    {"GRID_ORIGIN_X", {}, origin_x_card},
    {"GRID_ORIGIN_Y", {}, origin_y_card},
    {"CELL_LATITUDES", {}, cell_latitudes_card},
    {"CELL_LONGITUDES", {}, cell_longitudes_card},
    {"AVERAGE_LATITUDE", "LATITUDE_AVERAGE", average_latitude_card},
    {"AVERAGE_LONGITUDE", {}, average_longitude_card},
    {"HORIZONTAL_PROJECTION_BEGIN", "HORIZ_PROJ_BEGIN", horizontal_block_card},
    {"VERTICAL_PROJECTION_BEGIN", "VERT_PROJ_BEGIN", vertical_block_card},
};

// ---- Projection blocks ------------------------------------------------------------------

// Reads a projection block: for each of at most block_max_lines lines, its
// first word (cut to the card-word length) is handed to `line` unless it is a
// comment. `line` returns false at the block's end card, and `taken` false
// when it takes no such word: a block of the run's card file then says so
// (a parent run's card file, read for nesting, is that run's to report). The
// end of the file, or a line that cannot be read, ends the block too.
void read_block(LineFile& unit, const std::function<bool(const std::string& word, bool& taken)>& line) {
  std::string begin;
  qel::text::read_list(unit.current(), begin);
  begin = qel::card_word(begin);
  const int begin_line = unit.line_number();
  for (int n = 1; n <= block_max_lines; ++n) {
    std::string word;
    const ListStatus s = qel::text::read_list(unit, word);
    if (s == ListStatus::end_of_file || s == ListStatus::unreadable) return;
    word = std::string(qel::trim_right(qel::card_word(word)));
    if (word.empty() || word[0] == '!' || word[0] == '#') continue;
    bool taken = true;
    if (!line(word, taken)) return;
    if (!taken && &unit == &qel::card_unit()) qel::unknown_block_card(word, unit.line_number(), begin, begin_line);
  }
}

// The text value that follows the word on the block line just read.
std::string text_value(LineFile& unit, std::string_view word) {
  std::string value;
  reread_line(unit, word, [&](ListCursor& c) { return c.read(value); });
  return value.substr(0, std::min(value.size(), value_length));
}

// The words read inside the projection blocks (with the begin cards, which a
// block refuses inside itself).
constexpr std::string_view projection_block_words[] = {
    "COORDINATE_DATUM", "HORIZONTAL_DATUM", "DATUM", "COORDINATE_SYSTEM", "COORD_SYSTEM", "SYSTEM",
    "HORIZONTAL_COORDINATE_SYSTEM", "COORDINATE_ZONE", "ZONE", "COORDINATE_UNITS", "HORIZONTAL_UNITS", "UNITS",
    "HORIZONTAL_PROJECTION_END", "HORIZ_PROJ_END", "VERTICAL_DATUM", "VERTICAL_UNITS", "OFFSET", "VERTICAL_OFFSET",
    "VERTICAL_PROJECTION_END", "VERT_PROJ_END", "HORIZONTAL_PROJECTION_BEGIN", "HORIZ_PROJ_BEGIN",
    "VERTICAL_PROJECTION_BEGIN", "VERT_PROJ_BEGIN"};

// True when the word (trailing blanks ignored) is one of `words`, each a word
// of the projection blocks.
bool is(std::string_view word, std::initializer_list<qel::listed_word<projection_block_words>> words) {
  return qel::is_listed(qel::trim_right(word), words);
}

}  // namespace

void REGISTER_GRID_CARD_WORDS() {
  for (const GridCard& c : grid_cards) {
    qel::register_card_word(c.keyword);
    if (!c.synonym.empty()) qel::register_card_word(c.synonym);
  }
  qel::register_card_words(projection_block_words);
}

void GRID_CARDS(std::string_view card, bool& found) {
  for (const GridCard& c : grid_cards) {
    const std::string_view w = qel::trim_right(card);
    if (w == c.keyword || (!c.synonym.empty() && w == c.synonym)) {
      c.read(card);
      found = true;
      return;
    }
  }
  found = false;
}

void HPROJ_BLOCK(qel::text::LineFile& unit, proj_rec& proj) {
  using namespace GRID_DATA;
  read_block(unit, [&](const std::string& word, bool& taken) {
    if (is(word, {"COORDINATE_DATUM", "HORIZONTAL_DATUM", "DATUM"})) {
      const int i = match_name(hdatum_names, 0, 2, text_value(unit, word), hdatum_width);
      if (i >= 0) proj.hdatum = i;
    } else if (is(word, {"COORDINATE_SYSTEM", "COORD_SYSTEM", "SYSTEM", "HORIZONTAL_COORDINATE_SYSTEM"})) {
      const int i = match_name(proj_names, 0, 22, text_value(unit, word), hsystem_width);
      if (i >= 0) proj.hsystem = i;
    } else if (is(word, {"COORDINATE_ZONE", "ZONE"})) {
      int zone = proj.hzone;
      reread_line(unit, word, [&](ListCursor& c) { return c.read(zone); });
      proj.hzone = zone;
    } else if (is(word, {"COORDINATE_UNITS", "HORIZONTAL_UNITS", "UNITS"})) {
      // Only the first five unit names (radians to degrees) are accepted for
      // horizontal coordinates.
      const int i = match_name(hunit_names, 0, 4, text_value(unit, word), hunit_width);
      if (i >= 0) proj.hunits = i;
    } else if (is(word, {"HORIZONTAL_PROJECTION_END", "HORIZ_PROJ_END"})) {
      return false;
    } else if (is(word, {"HORIZONTAL_PROJECTION_BEGIN", "HORIZ_PROJ_BEGIN"})) {
      DIAG_ERROR("Found a horizontal projection block within another ", "  horizontal projection block");
    } else {
      taken = false;
    }
    return true;
  });
}

void VPROJ_BLOCK(qel::text::LineFile& unit, proj_rec& proj) {
  using namespace GRID_DATA;
  read_block(unit, [&](const std::string& word, bool& taken) {
    if (is(word, {"DATUM", "VERTICAL_DATUM"})) {
      const std::string value = text_value(unit, word);
      const int i = match_name(vdatum_names, 0, 9, value, vdatum_width);
      if (i < 0) DIAG_ERROR("Invalid Input Vertical Coordinate Datum: ", value);
      proj.vdatum = i;
    } else if (is(word, {"UNITS", "VERTICAL_UNITS"})) {
      // Six characters are compared, so "US_FEET" is US feet (3) and
      // "INTL_FEET" international feet (4).
      const std::string value = text_value(unit, word);
      const int i = match_name(vunit_names, 1, 4, value, vunit_width);
      if (i < 0) DIAG_ERROR("Invalid Input Vertical Coordinate Units: ", value);
      proj.vunits = i;
    } else if (is(word, {"OFFSET", "VERTICAL_OFFSET"})) {
      float offset = proj.voffset;
      reread_line(unit, word, [&](ListCursor& c) { return c.read(offset); });
      proj.voffset = offset;
    } else if (is(word, {"VERTICAL_PROJECTION_END", "VERT_PROJ_END"})) {
      return false;
    } else if (is(word, {"VERTICAL_PROJECTION_BEGIN", "VERT_PROJ_BEGIN"})) {
      DIAG_ERROR("Found a vertical projection block within another ", "  vertical projection block");
    } else {
      taken = false;
    }
    return true;
  });
}

bool qel::grid::is_2dm_file(std::string_view file) {
  std::string dir, base, ext;
  SPLIT_PATH(file, dir, base, ext);
  TO_LOWER(ext);
  return ext.substr(0, std::min<size_t>(ext.size(), 3)) == "2dm";
}
