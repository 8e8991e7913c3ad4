// sediment_blocks.cpp - growth of the size-class and bed-layer records, the
// two blocks that describe one size class and one bed layer, and the value
// helpers the sediment cards share with them.
//
// A block is read to its END card, however long it is. The card file ending
// inside a block, or a BEGIN card of either block before the END, ends the
// run naming the missing END card and the line of the block's BEGIN card.
#include "sediment/sediment_cards.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "SED_DATA.h"
#include "base/card_values.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/strings.h"
#include "base/text_format.h"
#include "base/text_list.h"

using qel::text::ListCursor;
using qel::text::ListStatus;

namespace sedcards {

namespace {

// Cuts text to n characters and fills a shorter one with blanks, so two names compare equal when
// their first n characters agree: with n = 3, "AB" gives "AB " and "ABCD" gives "ABC".
std::string padded(std::string_view text, size_t n) {
  std::string out(text.substr(0, std::min(text.size(), n)));
  out.resize(n, ' ');
  return out;
}

}  // namespace

// Compares only the first n characters of the word with those of the entries first to last. The
// lowest index wins when two entries share those characters, so entries of a table must differ
// within them. Returns -1 when none matches; callers test for a positive index before they store
// it.
int match_name(const qel::Array1<std::string>& table, int first, int last, std::string_view word, size_t n) {
  const std::string key = padded(word, n);
  for (int i = first; i <= last; ++i)
    if (padded(table(i), n) == key) return i;
  return -1;
}

std::string name_value(std::string_view card) {
  std::string word;
  qel::read_card_value(card, word);
  return qel::card_word(word);
}

// The percentile of a word such as D50_DATASET, which gives 50, or 0 for any other word. The
// length test comes first, so the two digit positions exist when they are read. D00 and a
// percentile without a slot in perc_index also give 0, so a caller that gets a positive number may
// use perc_index on it directly.
int percentile_card(std::string_view word) {
  word = qel::trim_right(word);
  if (word.size() != 11 || word[0] != 'D' || word.substr(3) != "_DATASET") return 0;
  // The casts matter: isdigit is undefined for a negative char, which a byte beyond ASCII can be.
  if (!std::isdigit(static_cast<unsigned char>(word[1])) || !std::isdigit(static_cast<unsigned char>(word[2]))) return 0;
  const int p = (word[1] - '0') * 10 + (word[2] - '0');
  return p >= 1 && SED_DATA::perc_index[p] > 0 ? p : 0;
}

void check_diameter(float diameter, std::string_view where) {
  // The test is written for the accepted range, both ends included, so that a NaN fails it and is
  // refused as well.
  if (diameter >= diameter_least && diameter <= diameter_most) return;
  DIAG_ERROR("Invalid grain size: " + std::string(qel::trim_right(where)),
             qel::text::free_line({"  Diameter (mm): ", diameter}), "  A grain size must lie between 0.001 and 1000 mm");
}

// Works in double, so that a huge count read from a card gives a large number and not an integer
// overflow that could pass for a small one. With 10 layers, 1000 cells and 5 classes the fractions
// take 200000 bytes and the thicknesses 80000, besides the 10 records. Zero cells and classes
// leave the records alone.
double layer_count_bytes(long long layers, long long cells, long long classes) {
  const double n = static_cast<double>(layers), c = static_cast<double>(cells), k = static_cast<double>(classes);
  // The records, then the fractions of every class in every layer of every
  // cell and the thicknesses of every layer of every cell (now and before).
  return n * static_cast<double>(sizeof(SED_DATA::bed_layer_rec)) +
         c * k * n * static_cast<double>(sizeof(float)) + 2.0 * c * n * static_cast<double>(sizeof(float));
}

// Runs `size`, the allocation a count on a card asks for, and turns a failure into a message
// naming that card. The estimate is compared with the machine's memory first, because a system may
// grant an allocation it cannot back and fail only when the pages are touched.
void sized_by_count(std::string_view card, long long count, double bytes, const std::function<void()>& size) {
  const long long memory = qel::machine_memory_bytes();
  if (bytes > static_cast<double>(memory)) {
    // The cap at 9.0e18 keeps the conversion within long long, whose largest value is about
    // 9.22e18; beyond that the cast is undefined.
    DIAG_ERROR("Not enough memory for the count on card: " + std::string(qel::trim_right(card)),
               qel::text::free_line({"  Count: ", count}),
               "  Bytes asked: " + std::to_string(static_cast<long long>(std::min(bytes, 9.0e18))) +
                   ", bytes of the machine: " + std::to_string(memory));
  }
  // An allocation below the machine's memory can still fail, with bad_alloc, or with length_error
  // when a container refuses the size itself.
  try {
    size();
  } catch (const std::bad_alloc&) {
    DIAG_ERROR("Not enough memory for the count on card: " + std::string(qel::trim_right(card)),
               qel::text::free_line({"  Count: ", count}));
  } catch (const std::length_error&) {
    DIAG_ERROR("Not enough memory for the count on card: " + std::string(qel::trim_right(card)),
               qel::text::free_line({"  Count: ", count}));
  }
}

void refuse_value(std::string_view card, float value, std::string_view rule) {
  DIAG_ERROR("Invalid value for card: " + std::string(qel::trim_right(card)), qel::text::free_line({"  Value: ", value}),
             std::string(rule));
}

// The values need not add up to 1, only to something positive and finite, since the caller divides
// by the sum: 20, 30, 50 is accepted like 0.2, 0.3, 0.5. An empty list sums to 0 and is refused.
void check_fractions(const std::vector<float>& values, std::string_view where) {
  float sum = 0.0f;
  bool valid = true;
  for (float f : values) {
    // The negated comparison also catches NaN. The sum gets its own finite test below, because
    // finite values can still overflow a float when added.
    if (!(f >= 0.0f) || !std::isfinite(f)) valid = false;
    sum += f;
  }
  if (valid && sum > 0.0f && std::isfinite(sum)) return;
  DIAG_ERROR("Invalid size class fractions: " + std::string(qel::trim_right(where)),
             "  Fractions must not be negative and must add up to more than 0");
}

void fraction_count_error(std::string_view lead, std::string_view card, int given) {
  using SED_DATA::nsed;
  const std::string line = std::to_string(SED_DATA::nsed_card_line);
  std::string classes = "  Size classes of the run: " + std::to_string(nsed);
  if (SED_DATA::nsed_card_line == 0)
    classes += ", none given before this line";
  else if (SED_DATA::nsed_card == "SEDIMENT_SIZE_CLASS_BEGIN")
    classes += ", one for each SEDIMENT_SIZE_CLASS_BEGIN block (the last on line " + line + ")";
  else
    classes += ", set by " + SED_DATA::nsed_card + " on line " + line + " of the card file";
  DIAG_ERROR("Number of sediment classes is defined incorrectly",
             std::string(lead) + "Check card: SEDIMENT_SIZE_CLASS_DIAMETER",
             qel::text::free_line({"  Card read: " + std::string(qel::trim_right(card)) + " on line",
                                   qel::card_unit().line_number()}),
             "  Count on that line: " + std::to_string(given), classes,
             "  The line gives one value for each size class, from fine to coarse");
}

}  // namespace sedcards

// Brings sed_class to nsed records. Those already read are kept and only the added ones are reset
// to defaults, so it can be called after each change of nsed and does nothing when the size
// already fits.
void GROW_SIZE_CLASSES() {
  using namespace SED_DATA;
  if (sed_class.allocated() && sed_class.size() == std::max(nsed, 0)) return;
  const int old = sed_class.allocated() ? sed_class.size() : 0;
  sed_class.resize_keep(std::max(nsed, 0));
  for (int k = old + 1; k <= nsed; ++k) sed_class(k) = sed_class_rec{};
}

void GROW_BED_LAYERS() {
  using namespace SED_DATA;
  // Unlike the class count, nlay itself is raised here, so at least one bed layer exists after the
  // call.
  if (nlay <= 0) nlay = 1;
  if (bed_layer.allocated() && bed_layer.size() == nlay) return;
  const int old = bed_layer.allocated() ? bed_layer.size() : 0;
  bed_layer.resize_keep(nlay);
  for (int l = old + 1; l <= nlay; ++l) bed_layer(l) = bed_layer_rec{};
}

namespace {

using sedcards::name_value;

bool is(std::string_view word, std::initializer_list<sedcards::block_word> words) {
  return qel::is_listed(word, words);
}

// The begin and end words of the two blocks.
constexpr sedcards::block_word class_begin = "SEDIMENT_SIZE_CLASS_BEGIN", class_end = "SEDIMENT_SIZE_CLASS_END";
constexpr sedcards::block_word layer_begin = "BED_LAYER_BEGIN", layer_end = "BED_LAYER_END";

// Reads the lines of a block up to its end word; each line's first word,
// unless the line is blank or a comment, goes to `line` with the line of the
// block's begin card.
void read_block(sedcards::block_word end_word, const std::function<void(const std::string&, int)>& line) {
  qel::text::LineFile& unit = qel::card_unit();
  // Taken before the first read, while the unit still stands on the BEGIN card.
  const int begin_line = unit.line_number();
  auto missing_end = [&]() {
    DIAG_ERROR("Missing card: " + std::string(end_word.text()),
               qel::text::free_line({"  Block opened on line", begin_line, " of the card file"}));
  };
  std::string record;
  for (;;) {
    if (!unit.read(record)) missing_end();
    std::string word;
    // Only the first word is taken here; the unit stays on this line, and the handler called below
    // reads the values from it.
    if (qel::text::read_list(std::string_view(record), word) != ListStatus::ok || word.empty()) continue;
    word = std::string(qel::trim_right(qel::card_word(word)));
    if (word[0] == '!' || word[0] == '#') continue;
    if (word == end_word) return;
    // A BEGIN inside a block means the END was forgotten. Without this test the next block's cards
    // would be taken as settings of this one and overwrite them.
    if (word == class_begin || word == layer_begin) missing_end();
    line(word, begin_line);
  }
}

// Reads the reals that follow the word (and, for a list, its count) on the
// line just read, from that line only.
std::vector<float> reals_on_line(std::string_view card, int count, bool counted) {
  qel::text::LineFile& unit = qel::card_unit();
  // The line was already consumed to get its first word, so the unit steps back and reads it again
  // from the start. Holding the cursor to that record makes a short line an error; otherwise list
  // reading would go on and take numbers from the next card.
  unit.backspace();
  ListCursor cursor(unit);
  cursor.hold_record();
  std::string word;
  int n = 0;
  std::vector<float> values(static_cast<size_t>(std::max(count, 0)));
  ListStatus s = cursor.read(word);
  // The count is read only to step over it; the number of values wanted comes from the caller.
  // Once a read fails, the status stops all later ones.
  if (counted && s == ListStatus::ok) s = cursor.read(n);
  for (float& v : values)
    if (s == ListStatus::ok) s = cursor.read(v);
  if (s != ListStatus::ok) qel::card_value_missing(card);
  return values;
}

// ---- Size-class block ----------------------------------------------------------------

// "SO..." gives the Soulsby form, the word "WU" the Wu form, 0 any other word.
int soulsby_or_wu(const std::string& word, int soulsby, int wu) {
  // rfind from position 0 is a starts-with test, so SOULSBY and any other word beginning with SO
  // match, while WU must match whole. The caller supplies the codes, since the two settings number
  // their forms differently.
  if (word.rfind("SO", 0) == 0) return soulsby;
  if (word == "WU") return wu;
  return 0;
}

// A word a block does not take: its own lines, then where it stands; said
// once per word of the card file.
void unknown_word(const std::string& word, std::string_view block, int begin_line,
                  const std::vector<std::string>& lines) {
  // Warns without ending the run, and a word met before returns here, so a mistake repeated in
  // many blocks is reported once.
  if (!qel::first_unknown_block_card(word)) return;
  std::vector<std::string> all = lines;
  all.push_back(qel::block_line_place(qel::card_unit().line_number(), block, begin_line));
  qel::warning_lines(all);
}

// Applies one line of a size-class block to its record. Beside the values, the record keeps codes
// for how each was given, and the last card read decides: ws_form is 1 for a given velocity, 2
// Soulsby, 3 Wu; crit_form is 1 for a Shields number, 2 for a stress, 3 Soulsby, 4 Wu. A formula
// card with another name leaves its code as it was.
void size_class_line(const std::string& word, SED_DATA::sed_class_rec& c, int begin_line) {
  if (is(word, {"NAME"})) {
    std::string name;
    qel::read_card_value(word, name);
    c.name = name.substr(0, std::min<size_t>(name.size(), 100));
  } else if (is(word, {"DIAMETER", "CHARACTERISTIC_DIAMETER"})) {
    c.diameter = qel::read_card_unit_value("mm", "mm");
    sedcards::check_diameter(c.diameter, std::string(class_begin.text()) + ": " + word);
    c.diam_spec = 1;
  } else if (is(word, {"DIAMETER_LIMITS", "DIAMETER_BOUNDS"})) {
    const std::vector<float> v = reals_on_line(word, 2, false);
    sedcards::check_diameter(v[0], std::string(class_begin.text()) + ": " + word);
    if (!(v[1] > v[0]) || !std::isfinite(v[1]))
      DIAG_ERROR("Invalid grain size limits: " + std::string(class_begin.text()) + ": " + word,
                 qel::text::free_line({"  Limits (mm): ", v[0], v[1]}), "  The upper limit must exceed the lower");
    c.diam_lower = v[0];
    c.diam_upper = v[1];
    c.diam_spec = 2;
  } else if (is(word, {"COREY_SHAPE_FACTOR", "SHAPE_FACTOR", "SHAPE"})) {
    qel::read_card_value(word, c.corey_sf);
  } else if (is(word, {"FALL_VELOCITY"})) {
    // A formula name, or else a settling velocity with its unit.
    const int form = soulsby_or_wu(name_value(word), 2, 3);
    // A result of 0 means the value was no formula name, so the same line is read again as a
    // number with a unit.
    if (form > 0) {
      c.ws_form = form;
    } else {
      c.ws = qel::read_card_unit_value("m/s", "m/s");
      c.ws_form = 1;
    }
  } else if (is(word, {"FALL_VELOCITY_FORMULA"})) {
    const int form = soulsby_or_wu(name_value(word), 2, 3);
    if (form > 0) c.ws_form = form;
  } else if (is(word, {"SHIELDS_PARAMETER", "SHIELDS", "CRITICAL_SHIELDS", "CRITICAL_SHIELDS_PARAMETER"})) {
    qel::read_card_value(word, c.shields_crit);  // dimensionless
    c.crit_form = 1;
  } else if (is(word, {"CRITICAL_SHEAR_FORMULA", "CRITICAL_STRESS_FORMULA"})) {
    const int form = soulsby_or_wu(name_value(word), 3, 4);
    if (form > 0) c.crit_form = form;
  } else if (is(word, {"CRITICAL_SHEAR_STRESS", "CRITICAL_STRESS", "CRITICAL_SHEAR"})) {
    c.tau_crit = qel::read_card_unit_value("Pa", "Pa");
    c.crit_form = 2;
  } else {
    unknown_word(word, class_begin.text(), begin_line,
                 {"Invalid Card: ", word, "  Found in block: ", "    SEDIMENT_SIZE_CLASS_BEGIN"});
  }
}

// ---- Bed-layer block -------------------------------------------------------------------

void bed_layer_line(const std::string& word, int& layer, int begin_line) {
  using namespace SED_DATA;
  // nlay is set before the allocation because GROW_BED_LAYERS takes its size from it. The number
  // comes straight from a card, hence the memory check; cells and classes are 0 there, as only the
  // records grow.
  auto grow_to = [](int l) {
    if (nlay < l) {
      nlay = l;
      sedcards::sized_by_count(std::string(layer_begin.text()) + ": LAYER", l, sedcards::layer_count_bytes(l, 0, 0),
                               GROW_BED_LAYERS);
    }
  };
  // `layer` is the block's own variable, so this card redirects the lines that follow and the
  // final mark of the block to another layer. Lines read before it have already gone to the layer
  // the block started with.
  if (is(word, {"BED_LAYER_NUMBER", "LAYER_NUMBER", "BED_LAYER_ID", "LAYER", "LAYER_ID"})) {
    int l = layer;
    qel::read_card_value(word, l);
    if (l < 1) DIAG_ERROR("Invalid bed layer number: " + word, qel::text::free_line({"  Layer: ", l}));
    layer = l;
    grow_to(layer);
  } else if (is(word, {"INITIAL_THICKNESS_VALUE", "INITIAL_THICKNESS", "THICKNESS_VALUE", "THICKNESS",
                              "THICKNESS_CONSTANT"})) {
    bed_layer(layer).thick = qel::read_card_unit_value("m", "m");
    bed_layer(layer).thick_method = 1;
  } else if (is(word, {"INITIAL_THICKNESS_DATASET", "THICKNESS_DATASET"})) {
    qel::read_card_file_and_path(word, bed_layer(layer).thick_file, bed_layer(layer).thick_path);
    bed_layer(layer).thick_method = 3;
  } else if (is(word, {"BED_COMPOSITION_INPUT", "COMPOSITION_INPUT", "COMPOSITION"})) {
    GROW_BED_LAYERS();
    // Three characters decide the name, and its position in comp_names, 1 to 6, is itself the
    // method code stored.
    const int code = sedcards::match_name(comp_names, 1, 6, name_value(word), 3);
    if (code > 0) bed_layer(layer).comp_method = code;
  } else if (is(word, {"SEDIMENT_STANDARD_DEVIATION", "GEOMETRIC_STANDARD_DEVIATION", "GEO_STD_DEV",
                              "STANDARD_DEVIATION", "SIGMA"})) {
    // Values outside the range are moved to its nearer end without a message: 0.9 becomes 1.1 and
    // 15 becomes 10.
    bed_layer(layer).sigma = std::clamp(qel::read_card_unit_value("mm", "mm"), 1.1f, 10.0f);
  } else if (is(word, {"SEDIMENT_SIZE_CLASS_FRACTIONS", "SIZE_CLASS_FRACTIONS", "FRACTIONS"})) {
    int n = 0;
    qel::read_card_value(word, n);
    // The count must equal nsed as it stands now, so the size classes have to be given earlier in
    // the card file than this line.
    if (n != nsed) sedcards::fraction_count_error("", word, n);
    std::vector<float> v;
    {
      qel::text::LineFile& unit = qel::card_unit();
      unit.backspace();
      ListCursor cursor(unit);
      cursor.hold_record();
      std::string w;
      v.assign(static_cast<size_t>(nsed), 0.0f);
      ListStatus s = cursor.read_all(w, n);
      for (float& f : v)
        if (s == ListStatus::ok) s = cursor.read(f);
      if (s != ListStatus::ok)
        DIAG_ERROR("Could not read sediment size class fractions ", qel::text::free_line({" for bed layer ", layer}));
    }
    // Must come before the division below, which needs a positive, finite sum.
    sedcards::check_fractions(v, word + " in bed layer " + std::to_string(layer));
    float sum = 0.0f;
    for (float f : v) sum += f;
    bed_layer_rec& rec = bed_layer(layer);
    rec.fractions.allocate(nsed);
    // Scales the fractions to add up to 1: 20, 30, 50 become 0.2, 0.3, 0.5. The vector counts from
    // 0 and the record from 1.
    for (int k = 1; k <= nsed; ++k) rec.fractions(k) = v[static_cast<size_t>(k - 1)] / sum;
    rec.comp_method = 4;
  } else if (const int p = sedcards::percentile_card(word); p > 0) {
    std::string file, path;
    READ_DATASET_CARD(qel::card_unit(), GRID_DATA::grid_file, RUN_DATA::flow_path, file, path);
    // With a blank file or path the entry is not marked as given and keeps what it had.
    if (qel::trim_right(file).empty() || qel::trim_right(path).empty()) return;
    // perc_index holds slots counted from 1, and percentile_card accepted the word only for a slot
    // above 0, so the index cannot fall below 0.
    perc_entry_rec& e = bed_layer(layer).perc[static_cast<size_t>(perc_index[p] - 1)];
    e.file = file;
    e.path = path;
    e.given = true;
  } else {
    unknown_word(word, layer_begin.text(), begin_line,
                 {"Invalid Card: ", qel::text::free_line({"  ", word}), qel::text::free_line({"Found in block:"}),
                  qel::text::free_line({"  BED_LAYER_BEGIN"})});
  }
}

}  // namespace

void READ_SIZE_CLASS_BLOCK() {
  using namespace SED_DATA;
  // A count still negative is treated as 0, so the first block becomes class 1.
  nsed = std::max(nsed, 0) + 1;
  GROW_SIZE_CLASSES();
  const int k = nsed;
  read_block(class_end, [&](const std::string& word, int begin_line) { size_class_line(word, sed_class(k), begin_line); });
  // A diameter still negative after the END card means no DIAMETER card was given; limits alone do
  // not set it.
  if (sed_class(k).diameter < 0.0f) DIAG_ERROR("No characteristic grain size specified for sediment size class");

  // Selection sort from fine to coarse; whole records move, so each class
  // keeps its name and its settling and threshold settings.
  for (int j = 1; j < nsed; ++j) {
    // Sorting after every block keeps the list ordered at all times, but a class's number can
    // change with each block read. With 0.2 and 0.5 present and 0.1 added, the first pass gives
    // 0.1, 0.5, 0.2 and the second 0.1, 0.2, 0.5. Lists given per class follow this order, not
    // that of the blocks.
    int smallest = j;
    for (int m = j + 1; m <= nsed; ++m)
      if (sed_class(m).diameter < sed_class(smallest).diameter) smallest = m;
    if (smallest != j) std::swap(sed_class(j), sed_class(smallest));
  }
}

void READ_BED_LAYER_BLOCK() {
  using namespace SED_DATA;
  // Counts blocks, not layer numbers: if the first block names layer 3, the second still starts at
  // layer 2 unless it names its own.
  lay_count = lay_count + 1;
  int layer = lay_count;
  if (nlay < layer) {
    nlay = layer;
    GROW_BED_LAYERS();
  }
  read_block(layer_end, [&](const std::string& word, int begin_line) { bed_layer_line(word, layer, begin_line); });
  // Tested only after the END card, since a layer-number card inside the block can change `layer`.
  // Two blocks that end on the same layer stop the run, so neither silently replaces the other.
  if (bed_layer(layer).specified)
    DIAG_ERROR("Problem specify sediment bed layers", qel::text::free_line({"Bed layer ", layer, " already specified"}));
  bed_layer(layer).specified = true;
}
