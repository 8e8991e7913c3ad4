// field_files.cpp - reflection, mud and friction field files.
//
// Each file starts with "ni nj cell-size" (the friction file: "ni nj"), which
// must match the grid exactly; the reflection files then hold one coefficient
// per cell in the depth-file order. Mud and friction fields are read per wave
// condition; here only their headers are checked.
#include "wave/input/field_files.h"

#include <string>

#include "WAVE_MODEL_DATA.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "base/text_lines.h"
#include "base/text_list.h"
#include "wave/input/depth_grid.h"
#include "wave/wave_io.h"

namespace W = WAVE_MODEL_DATA;

namespace {

// True when the header holds the grid's ni, nj (and cell size when asked).
bool header_matches(qel::text::LineFile& file, bool with_size, bool& readable) {
  int ni = 0, nj = 0;
  float size = 0.0f;
  const auto s = with_size ? qel::text::read_list(file, ni, nj, size) : qel::text::read_list(file, ni, nj);
  readable = qel::text::read_ok(s);
  return readable && ni == W::ni && nj == W::nj && (!with_size || size == W::dx0);
}

[[noreturn]] void stop_wrong(const std::string& line, const std::string& file) {
  qel::wave::stop({line, "  File: " + file, "  Grid: " + std::to_string(W::ni) + " x " + std::to_string(W::nj) +
                                                   " cells of " + qel::text::free_line({W::dx0}).substr(1)});
}

// One reflection file: "found" lines, header check, the field.
void read_reflection(int& switch_word, float& coefficient, int entry, W::Plane& field, bool forward) {
  if (switch_word == 0) {
    coefficient = 0.0f;
    return;
  }
  if (switch_word != 2) return;
  const std::string& name = W::sim_files[entry];
  if (!qel::file_exists(name)) {
    switch_word = 1;
    return;
  }
  if (forward) {
    qel::wave::screen_log({" *** FrflFile Found ***", "     Read forward reflection coef file", " "});
  } else {
    qel::wave::screen_log({" *** BrflFile FOUND ***", "     Read backward reflection coef file", " "});
  }
  qel::text::LineFile file;
  file.open(name);
  bool readable = false;
  if (!header_matches(file, true, readable))
    stop_wrong(forward ? "Wrong forward reflection field file" : "Wrong backward reflection field file", name);
  field.allocate(0, W::ni + 1, 0, W::nj + 1);
  qel::wave::read_grid_rows(file, field, W::ni, W::nj,
                            forward ? "the forward reflection field" : "the backward reflection field");
}

}  // namespace

namespace qel::wave {

void check_field_files() {
  read_reflection(W::iark, W::ark, 15, W::fref_f, true);
  read_reflection(W::iarkr, W::arkr, 16, W::bref_f, false);

  const std::string& mud = W::sim_files[13];
  W::mud_on_file = qel::file_exists(mud);
  if (W::mud_on_file && W::imud <= 0) {
    screen_log({" ", " *** MudFile Found ***", " "});
    qel::text::LineFile file;
    file.open(mud);
    bool readable = false;
    const bool matches = header_matches(file, true, readable);
    if (!readable) {
      W::imud = 1;
    } else if (!matches) {
      stop_wrong("Wrong mud field file", mud);
    }
  } else {
    W::imud = 1;
  }

  if (W::ibf != 0) {
    const std::string& fric = W::sim_files[14];
    if (qel::file_exists(fric)) {
      screen({" ", " *** FricFile FOUND ***", "     Read friction coef file", " "});
      qel::text::LineFile file;
      file.open(fric);
      bool readable = false;
      if (!header_matches(file, false, readable)) stop_wrong("Wrong friction field file", fric);
    }
  }
}

}  // namespace qel::wave
