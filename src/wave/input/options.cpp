// options.cpp - the options file, "std.dat", limits, thread count and the
// parameter echo.
//
// The options file comes in two forms. Positional: all 25 option words on the
// first line, in the order of the table below, with the selected and nest
// cells further down the file. Named: one value per line followed by its tag
// ("0.8 !akap"); a "!kout" or "!inest" line is followed by its (i, j) pairs.
// The file is in the named form when a "!" stands in the first 80 columns of
// its first line.
#include "wave/input/options.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "STEER_DATA.h"
#include "WAVE_MODEL_DATA.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "base/text_list.h"
#include "wave/wave_io.h"

namespace W = WAVE_MODEL_DATA;
using qel::text::ListStatus;

namespace {

// One option word: its tag in the named form and its default. The table
// order is the positional order.
struct Option {
  std::string_view name;
  std::string_view tag;
  int* iword;
  float* fword;
  int idefault;
  float fdefault;
};

const std::array<Option, 25>& option_table() {
  static const std::array<Option, 25> table = {{
      {"iprp", "!iprp", &W::iprp, nullptr, 1, 0.0f},       {"icur", "!icur", &W::icur, nullptr, 0, 0.0f},
      {"ibk", "!ibre", &W::ibk, nullptr, 0, 0.0f},         {"irs", "!irs", &W::irs, nullptr, 0, 0.0f},
      {"kout", "!kout", &W::kout, nullptr, 0, 0.0f},       {"ibnd", "!ibnd", &W::ibnd, nullptr, 0, 0.0f},
      {"iwet", "!iwet", &W::iwet, nullptr, 0, 0.0f},       {"ibf", "!ibf", &W::ibf, nullptr, 0, 0.0f},
      {"iark", "!iark", &W::iark, nullptr, 0, 0.0f},       {"iarkr", "!iarkr", &W::iarkr, nullptr, 0, 0.0f},
      {"akap", "!akap", nullptr, &W::akap, 0, 1.0f},       {"bf", "!bf", nullptr, &W::bf, 0, 0.0f},
      {"ark", "!ark", nullptr, &W::ark, 0, 0.5f},          {"arkr", "!arkr", nullptr, &W::arkr, 0, 0.3f},
      {"iwvbk", "!iwvb", &W::iwvbk, nullptr, 0, 0.0f},     {"nonln", "!nonln", &W::nonln, nullptr, 0, 0.0f},
      {"igrav", "!igrav", &W::igrav, nullptr, 0, 0.0f},    {"irunup", "!irunu", &W::irunup, nullptr, 0, 0.0f},
      {"imud", "!imud", &W::imud, nullptr, 0, 0.0f},       {"iwnd", "!iwnd", &W::iwnd, nullptr, 0, 0.0f},
      {"isolv", "!isolv", &W::isolv, nullptr, 0, 0.0f},    {"ixmdf", "!ixmdf", &W::ixmdf, nullptr, 0, 0.0f},
      {"iproc", "!iproc", &W::iproc, nullptr, 1, 0.0f},    {"iview", "!iview", &W::iview, nullptr, 0, 0.0f},
      {"iroll", "!iroll", &W::iroll, nullptr, 0, 0.0f},
  }};
  return table;
}

// A tag of the named form: an option of the table, the nest count, or the
// comment tag "!free".
struct Tag {
  std::string_view text;
  const Option* option;  // null for "!free" and "!inest"
  bool nest;
};

// The tags in the order they are tested at each column.
const std::vector<Tag>& tag_order() {
  static const std::vector<Tag> tags = [] {
    const auto& t = option_table();
    std::vector<Tag> v;
    v.push_back({"!free", nullptr, false});
    for (int k = 0; k < 25; ++k) {
      v.push_back({t[k].tag, &t[k], false});
      if (t[k].tag == "!kout") v.push_back({"!inest", nullptr, true});
    }
    return v;
  }();
  return tags;
}

// The tag standing in the line (the first found from column 1 to 75), or null.
const Tag* find_tag(std::string_view line) {
  for (std::size_t col = 0; col < 75 && col < line.size(); ++col) {
    for (const auto& tag : tag_order()) {
      if (line.compare(col, tag.text.size(), tag.text) != 0) continue;
      // "!iark" and "!ark" are not the beginnings of "!iarkr" and "!arkr".
      if ((tag.text == "!iark" || tag.text == "!ark") && col + tag.text.size() < line.size() &&
          line[col + tag.text.size()] == 'r')
        continue;
      return &tag;
    }
  }
  return nullptr;
}

// A "!" directly followed by a word, which no tag matched.
std::string unknown_word(std::string_view line) {
  for (std::size_t p = 0; p + 1 < line.size(); ++p) {
    if (line[p] != '!' || !std::isalpha(static_cast<unsigned char>(line[p + 1]))) continue;
    std::size_t e = p + 1;
    while (e < line.size() && std::isalnum(static_cast<unsigned char>(line[e]))) ++e;
    return std::string(line.substr(p, e - p));
  }
  return {};
}

bool blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

[[noreturn]] void stop_option(std::string_view what, int line) {
  qel::wave::stop_input(what, W::opts_file.name(), line);
}

ListStatus read_word(qel::text::ListCursor& cursor, const Option& option) {
  return option.iword ? cursor.read(*option.iword) : cursor.read(*option.fword);
}

// Values that no run can use stop the run where they are read. The
// diffraction, friction and reflection coefficients have upper limits (a
// value above is reset, see limit_options); below zero diffraction turns into
// anti-diffusion and friction or reflection into a source of energy. A solver
// number other than 0, 1 and 2 would solve nothing.
void check_option_value(const Option& option, const std::string& file, int line) {
  const std::string_view name = option.name;
  std::string value;
  if (option.fword && *option.fword < 0.0f &&
      (name == "akap" || name == "bf" || name == "ark" || name == "arkr")) {
    value = qel::text::short_real(*option.fword);
  } else if (option.iword == &W::isolv && (W::isolv < 0 || W::isolv > 2)) {
    value = std::to_string(W::isolv);
  } else {
    return;
  }
  const std::string rule = option.iword == &W::isolv ? "must be 0, 1 or 2" : "must not be below zero";
  qel::wave::stop_input("option " + std::string(name) + " " + rule + ": " + value, file, line);
}

// Reads `count` (i, j) pairs in one read, free across lines. The lists grow
// as the pairs are read: a count beyond the file ends at its end, not in an
// allocation of that size.
void read_pairs(long long count, std::vector<int>& ci, std::vector<int>& cj, std::string_view what) {
  ci.clear();
  cj.clear();
  qel::text::ListCursor cursor(W::opts_file);
  for (long long n = 0; n < count; ++n) {
    int i = 0, j = 0;
    const auto s = cursor.read_all(i, j);
    ci.push_back(i);
    cj.push_back(j);
    if (s == ListStatus::end_of_file)
      stop_option("the file ends before the " + std::to_string(count) + " " + std::string(what) + " are read",
                  W::opts_file.line_number());
    if (s == ListStatus::unreadable)
      stop_option("cannot read the " + std::string(what), W::opts_file.line_number());
  }
}

// After the pairs: lines blank in columns 1-10 are passed over (at most 80);
// false at the end of the file, which ends the options.
bool skip_pair_tail() {
  std::string line;
  for (int k = 0; k < 80; ++k) {
    if (!W::opts_file.read(line)) return false;
    if (!blank(qel::text::fixed_text(line, 10))) {
      W::opts_file.backspace();
      return true;
    }
  }
  return true;
}

void read_named_form() {
  W::opts_file.rewind();
  std::string record;
  for (int count = 0; count < 500; ++count) {
    if (!W::opts_file.read(record)) return;
    const std::string line = qel::text::fixed_text(record, 80);
    const int line_no = W::opts_file.line_number();
    const Tag* tag = find_tag(line);
    if (!tag) {
      const std::string word = unknown_word(line);
      if (!word.empty()) stop_option("unknown option " + word, line_no);
      if (blank(line)) continue;
      // An untagged line ends the options; a tag further down would be lost.
      std::string later;
      while (W::opts_file.read(later))
        if (find_tag(qel::text::fixed_text(later, 80)))
          stop_option("the options end at an untagged line, but line " + std::to_string(W::opts_file.line_number()) +
                          " still holds an option",
                      line_no);
      return;
    }
    if (tag->text == "!free") continue;
    qel::text::ListCursor cursor(line);
    ListStatus s;
    if (tag->nest) {
      s = cursor.read(W::inest);
    } else {
      s = read_word(cursor, *tag->option);
    }
    if (!qel::text::read_ok(s)) stop_option("cannot read the value of option " + std::string(tag->text), line_no);
    if (tag->option) check_option_value(*tag->option, W::opts_file.name(), line_no);
    // A count of cells is followed by their pairs. A negative kout (selected
    // heights only) still lists |kout| cells.
    if (tag->nest && W::inest >= 1) {
      read_pairs(W::inest, W::nest_i, W::nest_j, "nest cells");
      if (!skip_pair_tail()) return;
    } else if (!tag->nest && tag->option->iword == &W::kout && W::kout != 0) {
      read_pairs(std::llabs(W::kout), W::kout_i, W::kout_j, "selected cells");
      if (!skip_pair_tail()) return;
    }
  }
}

void read_positional_form(const std::string& first_line) {
  qel::text::ListCursor cursor(first_line);
  for (const auto& option : option_table()) {
    const auto s = read_word(cursor, option);
    if (s == ListStatus::unreadable) stop_option("cannot read the value of option " + std::string(option.name), 1);
    if (s != ListStatus::ok) return;  // fewer values: the rest keep their defaults
    check_option_value(option, W::opts_file.name(), 1);
  }
}

}  // namespace

namespace qel::wave {

std::vector<std::pair<std::string_view, std::string_view>> option_names_and_tags() {
  std::vector<std::pair<std::string_view, std::string_view>> out;
  for (const Option& o : option_table()) out.emplace_back(o.name, o.tag);
  return out;
}

void set_option_defaults() {
  for (const auto& option : option_table()) {
    if (option.iword) *option.iword = option.idefault;
    else *option.fword = option.fdefault;
  }
  W::inest = 0;
  W::kout_i.clear();
  W::kout_j.clear();
  W::nest_i.clear();
  W::nest_j.clear();
}

bool read_options_file() {
  set_option_defaults();

  W::opts_file.rewind();
  std::string first;
  W::opts_file.read(first);
  const std::string head = qel::text::fixed_text(first, 150);
  if (qel::text::fixed_text(head, 80).find('!') != std::string::npos) {
    read_named_form();
    return false;
  }
  read_positional_form(head);
  return true;
}

int read_std_dat() {
  if (!qel::file_exists("std.dat")) return 0;
  qel::text::LineFile file;
  std::string line;
  if (!file.open("std.dat") || !file.read(line)) return 0;
  file.close();
  qel::text::ListCursor cursor(qel::text::fixed_text(line, 150));
  int discard = 0, min_ibk = 0, kout = W::kout;
  bool complete = true;
  const auto& table = option_table();
  for (int pos = 1; pos <= 25 && complete; ++pos) {
    ListStatus s;
    if (pos == 1 || pos == 2 || pos == 4 || pos == 6) s = cursor.read(discard);
    else if (pos == 3) s = cursor.read(min_ibk);
    else if (pos == 5) s = cursor.read(kout);
    else s = read_word(cursor, table[static_cast<std::size_t>(pos - 1)]);
    complete = s == ListStatus::ok;
    if (complete && pos >= 7) check_option_value(table[static_cast<std::size_t>(pos - 1)], "std.dat", 1);
  }
  if (complete) W::kout = kout;
  return min_ibk;
}

void settle_thread_count() {
  if (W::iproc == 0) W::iproc = 1;
  if (W::isolv != 0) W::iproc = 1;
  const int n = qel::parallel_max_threads();
  if (W::iproc > 1 && n > 1) W::iproc = std::min(W::iproc, n);
  if (!coupled() && W::iproc > 1) qel::set_thread_count(W::iproc);
}

void limit_options(int min_ibk) {
  using qel::text::free_line;
  if (W::ibk < min_ibk) {
    screen(free_line({"*** Reset dissipation index to", min_ibk, " ***"}));
    W::ibk = min_ibk;
  }
  if (W::akap > 4.0f) {
    screen_log("*** diffraction coef akap > 4, reset to 4 ***");
    W::akap = 4.0f;
  }
  if (W::bf > 1.0f) {
    screen_log("*** bed friction index bf > 3, reset to 1 ***");
    W::bf = 1.0f;
  }
  if (W::ibf == 0) W::bf = 0.0f;
  if (W::ark > 1.0f) {
    screen_log("*** norm reflect index ark > 1, reset to 1 ***");
    W::ark = 1.0f;
  }
  if (W::arkr > 1.0f) {
    screen_log("*** sea reflect index arkr > 1, reset to 1 ***");
    W::arkr = 1.0f;
  }
}

void resolve_view_conflicts() {
  if (W::iprp == 2 && W::iview == 2) {
    screen("*** Conflict: iprp(=iview)= 2, reset to 0 ***");
    W::iprp = 0;
  } else if (W::iprp == 2 && W::iview == 1) {
    screen("*** Given: iview=1 but iprp=2, reset to 0 ***");
    W::iview = 0;
  }
}

void read_positional_cells() {
  auto read_pair = [](int& i, int& j, std::string_view what) {
    const auto s = qel::text::read_list(W::opts_file, i, j);
    if (!qel::text::read_ok(s))
      stop_option("cannot read the " + std::string(what), W::opts_file.line_number());
  };
  // The lists grow as the pairs are read: a count beyond the file stops at its end.
  const long long n = std::llabs(W::kout);
  W::kout_i.clear();
  W::kout_j.clear();
  for (long long k = 0; k < n; ++k) {
    W::kout_i.push_back(0);
    W::kout_j.push_back(0);
    read_pair(W::kout_i.back(), W::kout_j.back(), "selected cells");
  }
  int inest = 0;
  const auto s = qel::text::read_list(W::opts_file, inest);
  if (s == ListStatus::end_of_file) return;
  if (s == ListStatus::unreadable) stop_option("cannot read the number of nest cells", W::opts_file.line_number());
  W::inest = inest;
  W::nest_i.clear();
  W::nest_j.clear();
  for (int k = 0; k < inest; ++k) {
    W::nest_i.push_back(0);
    W::nest_j.push_back(0);
    read_pair(W::nest_i.back(), W::nest_j.back(), "nest cells");
  }
}

void check_option_cells() {
  auto check = [](const std::vector<int>& ci, const std::vector<int>& cj, std::string_view what) {
    for (std::size_t k = 0; k < ci.size(); ++k)
      if (ci[k] < 1 || ci[k] > W::ni || cj[k] < 1 || cj[k] > W::nj)
        stop({"QEL-Wave input error: a " + std::string(what) + " lies outside the grid",
              "  File: " + W::opts_file.name(),
              "  Cell: " + std::to_string(ci[k]) + " " + std::to_string(cj[k]),
              "  Grid: " + std::to_string(W::ni) + " x " + std::to_string(W::nj)});
  };
  check(W::kout_i, W::kout_j, "selected cell");
  check(W::nest_i, W::nest_j, "nest cell");
}

void write_parameter_echo() {
  using qel::text::format;
  using qel::text::free_line;
  auto both = [](const std::string& screen_text, const std::string& log_text) {
    screen(screen_text);
    log_line(log_text);
  };
  const std::string h1 = free_line({"iprp    icur    ibk     irs    kout", "     ibnd     iwet    ibf     iark    iarkr"});
  const std::string v1 = format("(3(I3,5X),I3,3X,I5,5X,5(I3,5X))", {W::iprp, W::icur, W::ibk, W::irs, W::kout, W::ibnd,
                                                                     W::iwet, W::ibf, W::iark, W::iarkr})[0];
  const std::string v1_log = format("(10(I3,5X))", {W::iprp, W::icur, W::ibk, W::irs, W::kout, W::ibnd, W::iwet, W::ibf,
                                                    W::iark, W::iarkr})[0];
  both(h1, h1);
  both(v1, v1_log);
  both("", "");
  const std::string h2 = free_line({"akap    bf      ark     arkr   iwvbk ", "   nonln    igrav   irunup  imud    iwnd "});
  const std::string v2 = format("(4(F7.4,1X),6(I3,5X))", {W::akap, W::bf, W::ark, W::arkr, W::iwvbk, W::nonln, W::igrav,
                                                          W::irunup, W::imud, W::iwnd})[0];
  both(h2, h2);
  both(v2, v2);
  both("", "");
  const std::string h3 = free_line({"isolv   ixmdf   iproc   iview   iroll"});
  const std::string v3 = format("(5(I3,5X))", {W::isolv, W::ixmdf, W::iproc, W::iview, W::iroll})[0];
  both(h3, h3);
  both(v3, v3);
  both("", "");
}

}  // namespace qel::wave
