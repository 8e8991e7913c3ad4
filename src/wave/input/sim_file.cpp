// sim_file.cpp - the simulation file (".sim").
//
// Line 1 is a header: a model keyword in columns 1-10 (of which the first six
// count) and, from column 11, the grid origin and angle in map coordinates.
// Every further line is a key line: a key in columns 1-6 and a file name from
// column 7. A key line whose name starts within the key's columns (the key
// and one blank, "XMDF waves.h5") would lose the name's first letters to the
// key: it stops the run, naming the line. Each entry of the file-name table has a default, so a run without
// a simulation file still works on default names. The names of entries 1 to
// 18 are taken beside the simulation file; the XMDF output (entry 19) is
// named after the value of the last key line; the set-up output (entry 20)
// stays in the working directory.
#include "wave/input/sim_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "RUN_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_MODEL_DATA.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/text_lines.h"
#include "base/text_list.h"
#include "wave/wave_io.h"

namespace W = WAVE_MODEL_DATA;

namespace {

constexpr std::size_t name_length = 180;

const std::array<std::string, 21> default_names = {
    "",           "options.std", "dep.in",       "current.in",  "spec.in",     "wavfld",   "selhts.out",
    "spec.out",   "nest.out",    "break",        "radstress",   "struct.dat",  "eta.in",   "mud.dat",
    "friction.dat", "forward.dat", "backward.dat", "wave.spc",  "wind.dat",    "qel-wave_out.h5", "setup.wav"};

// Keys in the order they are tested (the first match wins) and their entries.
struct Key {
  std::string_view letters;
  int entry;
};
constexpr std::array<Key, 20> keys = {{{"OPTS", 1},  {"DEP", 2},   {"CURR", 3},  {"SPEC2", 17}, {"SPEC", 4},
                                       {"WAVE", 5},  {"OBSE", 7},  {"SELHT", 6}, {"NEST", 8},   {"BREAK", 9},
                                       {"RADS", 10}, {"STRUC", 11}, {"SUR", 12}, {"ETA", 12},   {"MUD", 13},
                                       {"FRIC", 14}, {"FREF", 15}, {"BREF", 16}, {"WIND", 18},  {"XMDF", 19}}};

// Entries that name input files: the XMDF output may not replace one of them.
constexpr std::array<int, 12> input_entries = {1, 2, 3, 4, 11, 12, 13, 14, 15, 16, 17, 18};

int key_entry(std::string_view key) {
  for (const auto& k : keys)
    if (key.substr(0, k.letters.size()) == k.letters) return k.entry;
  return 0;
}

bool blank(char c) { return c == ' ' || c == '\t'; }

// Whether the name of key line `line` starts before column 7: within the
// key's six columns a blank follows the key's letters and is followed by
// more than blanks. (Letters that run on from the key, as in DEPTH, belong
// to the key.)
bool name_in_key_columns(const std::string& line) {
  const std::size_t field = std::min<std::size_t>(line.size(), 6);
  std::size_t k = 0;
  while (k < field && !blank(line[k])) ++k;
  while (k < field && blank(line[k])) ++k;
  return k < field;
}

// The line as it should be written: its key, blanks to column 6, its name
// from column 7.
std::string padded_key_line(const std::string& line) {
  std::size_t k = 0;
  while (k < line.size() && !blank(line[k])) ++k;
  std::string key = line.substr(0, k);
  while (k < line.size() && blank(line[k])) ++k;
  if (key.size() < 6) key.resize(6, ' ');
  return key + line.substr(k);
}

std::string cut(std::string text) {
  if (text.size() > name_length) text.resize(name_length);
  return text;
}

std::string after_last_slash(const std::string& name) {
  const auto slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

// The stem of a value: the characters before its first ".".
std::string stem_of(const std::string& value) {
  const auto dot = value.find('.');
  return dot == std::string::npos ? value : value.substr(0, dot);
}

}  // namespace

namespace qel::wave {
const std::string& default_sim_file(int entry) { return default_names.at(static_cast<std::size_t>(entry)); }
std::vector<std::string_view> sim_file_keys() {
  std::vector<std::string_view> letters;
  for (const auto& k : keys) letters.push_back(k.letters);
  return letters;
}
}  // namespace qel::wave

void GET_SIM_ARG(std::string& name) {
  if (RUN_DATA::run_args.empty()) {
    name = cut(std::string(qel::trim_right(STEER_DATA::wave_path)) + STEER_DATA::wave_sim_file);
    return;
  }
  name = cut(RUN_DATA::run_args.front());
  if (!qel::file_exists(name)) {
    qel::wave::screen("!ERROR - Simulation file \"" + std::string(qel::trim_right(name)) +
                      "\" not found, use defaults.");
    name = "none";
  }
}

void WAVE_SIM_PATH(std::string& name) {
  name = cut(std::string(qel::trim_right(STEER_DATA::wave_path)) + STEER_DATA::wave_sim_file);
  READ_SIM_FILE(name);
}

void READ_SIM_FILE(const std::string& name) {
  for (int k = 1; k <= 20; ++k) W::sim_files[k] = default_names[k];
  if (name.compare(0, 4, "none") == 0) return;

  qel::text::LineFile file;
  if (!file.open(name)) qel::wave::stop_input("the simulation file does not exist", name);

  std::string header;
  if (!file.read(header)) return;  // an empty file: default names without a directory
  const std::string keyword = qel::text::fixed_text(header, 10);
  const std::string placement = header.size() > 10 ? qel::text::fixed_text(header.substr(10), 80) : std::string();
  const auto status = qel::text::read_list(placement, W::xorig, W::yorig, W::azimuth);
  if (!qel::text::read_ok(status)) return;  // what was read stands; default names without a directory
  W::sin_az = std::sin(W::azimuth * W::deg2rad);
  W::cos_az = std::cos(W::azimuth * W::deg2rad);

  const bool accepted = keyword.compare(0, 6, "DRENOL") == 0 || keyword.compare(0, 5, "MOSKU") == 0 ||
                        keyword.compare(0, 3, "QEL") == 0;
  std::string last_value;
  bool any_key = false;
  if (accepted) {
    std::string line;
    while (file.read(line)) {
      const int entry = key_entry(qel::text::fixed_text(line, 6));
      if (entry == 0) continue;
      if (name_in_key_columns(line))
        qel::wave::stop({"QEL-Wave input error: the file name of a key line starts before column 7",
                         "  File: " + name, "  Line: " + std::to_string(file.line_number()), "  Line read: " + line,
                         "  A key stands in columns 1 to 6, its file name from column 7: " + padded_key_line(line)});
      const std::string value = line.size() > 6 ? trimmed(line.substr(6, 180)) : std::string();
      W::sim_files[entry] = value;
      last_value = value;
      any_key = true;
    }
  }

  // Names are taken beside the simulation file (only "/" separates directories).
  const auto slash = name.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
  for (int k = 1; k <= 18; ++k) W::sim_files[k] = cut(dir + after_last_slash(W::sim_files[k]));

  // The XMDF output is named after the value of the last key line; an empty
  // stem (no key line, or a value starting with ".") takes the simulation
  // file's own stem.
  std::string stem = any_key ? stem_of(last_value) : std::string();
  if (stem.empty()) stem = stem_of(after_last_slash(name));
  W::sim_files[19] = cut(dir + stem + "_out.h5");
  W::sim_files[20] = default_names[20];

  // The output file is deleted at the first wave condition: it may not be one
  // of the inputs.
  for (int k : input_entries)
    if (W::sim_files[19] == W::sim_files[k])
      qel::wave::stop({"QEL-Wave input error: the XMDF output would replace an input file",
                       "  File: " + W::sim_files[19], "  Simulation file: " + name,
                       "  Name the XMDF output on the last key line of the simulation file"});
}
