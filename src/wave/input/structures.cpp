// structures.cpp - structure cells and run-up cells.
//
// The structures file holds a count n and n lines "i j type value":
//   type <= 1  land, reef or trench: value is the feature depth (-10 when absent);
//   type 2     run-up cell: value is the beach height or structure top (m above datum);
//   type 3     floating breakwater: value is its draft (>= 0.05 m and below the depth);
//   type 4, 5  bottom-mound breakwater: value is its crest elevation;
//   type >= 6  flexible porous (6) or normal permeable (7) breakwater: value is
//              the depth without the breakwater.
// Missing items keep j = 0 (the line is ignored), type 0 and value -1000.
#include "wave/input/structures.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "WAVE_MODEL_DATA.h"
#include "base/text_format.h"
#include "base/text_list.h"
#include "wave/wave_io.h"

namespace W = WAVE_MODEL_DATA;

namespace {

// The value -1000 lies below the -999 that first_pass tests, which is how an absent value is told
// from a given one. A line with just i and j therefore ends as land at depth -10.
struct StructLine {
  int i = 0, j = 0, type = 0;
  float value = -1000.0f;
};

// Reads the count and the n lines of the file from its start.
std::vector<StructLine> read_lines() {
  auto& file = W::struct_file;
  file.rewind();
  int n = 0;
  if (!qel::text::read_ok(qel::text::read_list(file, n)))
    qel::wave::stop_input("cannot read the number of structure lines", file);
  std::vector<StructLine> lines;
  std::string text;
  // Each structure is parsed from its own text line, so a short line keeps the StructLine defaults
  // instead of taking numbers from the line after it.
  for (int k = 1; k <= n; ++k) {
    if (!file.read(text))
      qel::wave::stop_input("the file ends after " + std::to_string(k - 1) + " of its " + std::to_string(n) +
                                " structure lines",
                            file);
    StructLine s;
    qel::text::read_list(qel::text::fixed_text(text, 180), s.i, s.j, s.type, s.value);
    // Skipped ahead of the range check: a blank line uses up one of the n lines but does not stop
    // the run.
    if (s.j == 0) continue;
    // first_pass and listed_runup index depth and weta with these cells unchecked, so an index
    // outside the grid has to end here.
    if (s.i < 1 || s.i > W::ni || s.j < 1 || s.j > W::nj)
      qel::wave::stop({"QEL-Wave input error: a structure cell lies outside the grid", "  File: " + file.name(),
                       "  Line: " + std::to_string(file.line_number()),
                       "  Cell: " + std::to_string(s.i) + " " + std::to_string(s.j),
                       "  Grid: " + std::to_string(W::ni) + " x " + std::to_string(W::nj)});
    lines.push_back(s);
  }
  return lines;
}

// Works in file order and writes through a reference into the depth grid, so a cell listed twice
// starts from the depth its earlier line left. Type 2 lines match no branch and wait for
// listed_runup.
void first_pass(const std::vector<StructLine>& lines) {
  for (const auto& s : lines) {
    float value = s.value;
    float& depth = W::depth(s.i, s.j);
    if (s.type <= 1) {
      if (value < -999.0f) value = -10.0f;
      depth = value;
      W::land_cells.push_back({s.i, s.j, value});
    } else if ((s.type == 3 || s.type >= 6) && value >= 0.05f) {
      // The old depth is kept because types 6 and up may deepen the cell. Depth 3 and value 5 make
      // the cell 5 deep, and it is stored with the old 3 before weta is added. A floating
      // breakwater of draft 5 in depth 3 is dropped; a draft equal to the depth is accepted.
      const float depth0 = depth;
      if (s.type >= 6) depth = std::max(value, depth);
      if (depth >= value) {
        W::bw_cells.push_back({s.i, s.j, value, s.type, s.type >= 6 ? depth0 : 0.0f});
        if (s.type >= 6) depth += W::weta(s.i, s.j);
      }
    } else if (s.type == 4 || s.type == 5) {
      // An absent crest is placed at the present bed, so the depth computed below comes out
      // unchanged. A given crest of -2 with weta 0.5 makes the depth 2.5.
      if (value < -999.0f) value = W::weta(s.i, s.j) - depth;
      W::mound_cells.push_back({s.i, s.j, s.type, value});
      depth = W::weta(s.i, s.j) - value;
    }
  }
}

void automatic_runup() {
  for (int j = 1; j <= W::nj; ++j)
    for (int i = 1; i <= W::ni; ++i) {
      // A full list ends the scan with a warning and keeps the cells found so far, whereas
      // listed_runup stops the run.
      if (static_cast<int>(W::runup_cells.size()) >= W::max_runup_cells - 1) {
        const std::string stars(51, '*');
        qel::wave::screen({" ", stars, "************ WARNING  WARNING  WARNING ************", stars,
                           "This version of QEL-Wave is statically dimensioned.",
                           "It has a limit of total wave run-up cells  = 80000.",
                           "The total wave runup cells found is over the limit.",
                           "This Run-up setting covers only partial model area.",
                           "Suggest switch to non-automatic mode, use *.struct.", stars, " "});
        qel::wave::screen_log("*** Automatic Runup trigger ***");
        return;
      }
      const float d = W::depth(i, j);
      // Both bounds are exclusive, so land left at the default -10 is no run-up cell. Depth -1.2
      // gives height 1.2, and the depth itself is not changed.
      if (d > -3.0f && d < 0.05f) W::runup_cells.push_back({i, j, -d});
    }
  qel::wave::screen_log("*** Automatic Runup trigger ***");
}

void listed_runup(const std::vector<StructLine>& lines) {
  for (const auto& s : lines) {
    if (s.type != 2) continue;
    if (static_cast<int>(W::runup_cells.size()) >= W::max_runup_cells) {
      const std::string stars(51, '*');
      qel::wave::stop({" ", stars, "This version of QEL-Wave is statically dimensioned.",
                       "It has a limit of total wave run-up cells  = 80000.",
                       "The input total wave run-up cells is over the limit",
                       "Please revise the data in *.struct file and re-run.", stars});
    }
    float& depth = W::depth(s.i, s.j);
    float height;
    // A value of 2 with weta 0.5 gives height 1.5 and depth -1.5. A negative or absent value
    // leaves the depth alone and takes the height from it.
    if (s.value >= 0.0f) {
      height = s.value - W::weta(s.i, s.j);
      depth = -height;
    } else {
      height = -depth;
    }
    W::runup_cells.push_back({s.i, s.j, height});
  }
}

void report_block(std::initializer_list<std::string_view> lines, std::string_view label, int count) {
  if (count <= 0) return;
  qel::wave::screen_log("");
  for (auto line : lines) qel::wave::screen_log(line);
  qel::wave::screen_log(qel::text::free_line({label, count}));
}

int bw_count(int type) {
  int n = 0;
  for (const auto& b : W::bw_cells) n += b.type == type ? 1 : 0;
  return n;
}

}  // namespace

namespace qel::wave {

void read_structures() {
  W::land_cells.clear();
  W::runup_cells.clear();
  W::bw_cells.clear();
  W::mound_cells.clear();

  std::vector<StructLine> lines;
  if (W::struct_file.is_open()) {
    lines = read_lines();
    first_pass(lines);
  }
  // The automatic search replaces the type 2 lines, which are then not used. When dmin is not
  // below -0.01, the listed cells are taken even with irunup > 0. Both ways read the depths that
  // first_pass may have changed, so they must follow it.
  if (W::irunup > 0 && W::dmin < -0.01f) {
    automatic_runup();
  } else if (W::struct_file.is_open()) {
    listed_runup(lines);
  }
  W::struct_file.close();

  report_block({"*** Land/reef/trench feature ***", "   (need feature depth info,", "    can be negative for land)"},
               "Total Struc 1 Cell(s)=", static_cast<int>(W::land_cells.size()));
  report_block({"*** Wave run-up calculation ***", "    (input max beach height,", "     or top structure elev.,",
                "     no effect if elev < 0 m)"},
               "Total Struc 2 Cell(s)=  ", static_cast<int>(W::runup_cells.size()));
  if (!W::runup_cells.empty()) W::irs = 2;
  report_block({"*** Floating Breakwater ***", "    (need average draft", "     < depth & > 0.05 m)"},
               "Total Struc 3 Cell(s)=", bw_count(3));
  report_block({"*** Flexible Porous Breakwater ***", "    (need without-breakwater", "     depth & > 0.05 m)"},
               "Total Struc 6 Cell(s)=", bw_count(6));
  report_block({"*** Normal Permeable Breakwater ***", "    (need without-breakwater", "     depth & > 0.05 m)"},
               "Total Struc 7 Cell(s)=", bw_count(7));
  const int mounds = static_cast<int>(W::mound_cells.size());
  report_block({"*** Bottom-mound Breakwater ***", "    (input crest elevation,", "     can be submerged < 0 m)"},
               "Total Struc 4/5 Cell(s)=", mounds);
  if (mounds > 0) screen_log("");
}

}  // namespace qel::wave
