// cell_codes.cpp - classification of the march grid.
//
// Cell codes: -1 blocked, 0 dry, 1 wet, 2 first or last row, 4 dry cell below
// (row j - 1), 5 dry cell above, 6 dry cells behind (column i - 1) and below,
// 7 behind and above, 8 behind only, 9 an edge-row cell behind a dry cell.
// Waves reflect forward off the cells beside a dry cell (codes 4 and 5) and
// backward off the cells in front of one.
#include "wave/loop/cell_codes.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "STEER_DATA.h"
#include "WAVE_MODEL_DATA.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "base/text_list.h"
#include "wave/loop/orientation.h"
#include "wave/wave_io.h"

namespace W = WAVE_MODEL_DATA;

namespace {

int turned_column(int ii, int jj) {
  int i, j;
  qel::wave::input_to_march(ii, jj, i, j);
  return i;
}

bool is_runup_cell(int ii, int jj) {
  for (const auto& r : W::runup_cells)
    if (r.i == ii && r.j == jj) return true;
  return false;
}

// The structures of the set-up in the march grid: the first structure column
// and the depth over the bottom-mound crests.
void place_structures() {
  // Without structures istr1 becomes 9999, out of reach of flag_columns in smaller grids. A first
  // structure in column 12 gives istr1 = 11, and flag_columns then sets its flags from column 10
  // at the latest.
  int first = 10000;
  for (const auto& r : W::runup_cells) first = std::min(first, turned_column(r.i, r.j));
  for (const auto& b : W::bw_cells) first = std::min(first, turned_column(b.i, b.j));
  for (const auto& m : W::mound_cells) first = std::min(first, turned_column(m.i, m.j));
  W::istr1 = first - 1;
  for (auto& m : W::mound_cells) {
    int i, j;
    qel::wave::input_to_march(m.i, m.j, i, j);
    // With tide 0.3, weta 0 and crest -2 the crest depth is 2.3.
    m.crest_depth = W::tide + W::weta(m.i, m.j) - m.crest;
    m.slope_flag = 0;
    if (i + 1 <= W::ncol) {
      int ni, nj;
      qel::wave::march_to_input(i + 1, j, ni, nj);
      if (W::weta(ni, nj) < W::weta(m.i, m.j)) m.slope_flag = 1;
    }
    // A crest above water keeps a depth of 0.01 so that code_cells does not take the mound for
    // dry. Where the cell is also a run-up cell, a negative depth stays and the cell counts as
    // dry.
    W::dep(i, j) = is_runup_cell(m.i, m.j) ? m.crest_depth : std::max(0.01f, m.crest_depth);
  }
}

// colstop: from the first column whose depth varies across the rows (or where
// the structures begin); colvary: from the first whose three-column depth varies.
void flag_columns() {
  const int ni = W::ni, nj = W::nj;
  W::colstop.fill(0);
  W::colvary.fill(0);
  for (int i = 1; i <= ni - 1; ++i) {
    float mean2 = 0.0f, mean3 = 0.0f;
    for (int j = 1; j <= nj; ++j) {
      mean2 += W::dep(i, j) + W::dep(i + 1, j);
      mean3 += i + 2 <= ni ? W::dep(i, j) + W::dep(i + 1, j) + W::dep(i + 2, j) : 0.0f;
    }
    mean2 /= static_cast<float>(nj);
    mean3 /= static_cast<float>(nj);
    if (i + 1 >= W::istr1) {
      W::colstop(i) = 1;
      W::colvary(i) = 1;
      break;
    }
    bool varies = false;
    for (int j = 1; j <= nj && !varies; ++j) varies = std::fabs(W::dep(i, j) + W::dep(i + 1, j) - mean2) > 1.0e-5f;
    if (varies) {
      W::colstop(i) = 1;
      break;
    }
    if (i + 2 <= ni) {
      bool varies3 = false;
      for (int j = 1; j <= nj && !varies3; ++j)
        varies3 = std::fabs(W::dep(i, j) + W::dep(i + 1, j) + W::dep(i + 2, j) - mean3) > 1.0e-5f;
      if (varies3) W::colvary(i) = 1;
    }
  }
  // Runs upwards so that each flag is handed on to the last column: a flag at column 5 of 10 ends
  // as 5 to 10.
  for (int i = 1; i <= ni - 1; ++i) {
    if (W::colstop(i) == 1) W::colstop(i + 1) = 1;
    if (W::colvary(i) == 1) W::colvary(i + 1) = 1;
  }
}

// Corner (i, j) lies between cells i - 1 and i and rows j - 1 and j.
void corner_depths() {
  const int ni = W::ni, nj = W::nj;
  auto& depn = W::depn;
  const auto& dep = W::dep;
  for (int j = 2; j <= nj; ++j)
    for (int i = 2; i <= ni; ++i)
      depn(i, j) = std::max(0.01f, (dep(i - 1, j - 1) + dep(i, j - 1) + dep(i - 1, j) + dep(i, j)) / 4.0f);
  for (const auto& [corner, cell] : {std::pair{1, 1}, std::pair{ni + 1, ni}}) {
    depn(corner, 1) = dep(cell, 1);
    depn(corner, nj + 1) = dep(cell, nj);
    for (int j = 2; j <= nj; ++j) depn(corner, j) = std::max(0.01f, (dep(cell, j - 1) + dep(cell, j)) / 2.0f);
  }
  // Unlike the inner corners, those along the first and last row have no lower limit and can be
  // negative beside land.
  for (const auto& [corner, row] : {std::pair{1, 1}, std::pair{nj + 1, nj}})
    for (int i = 2; i <= ni; ++i) depn(i, corner) = (dep(i - 1, row) + dep(i, row)) / 2.0f;
  bool first_wet = false;
  for (int j = 2; j <= nj && !first_wet; ++j) first_wet = depn(1, j) > 0.01f;
  if (!first_wet && ni >= 2) {
    depn(1, 1) = dep(2, 1);
    depn(2, nj + 1) = dep(2, nj);
    for (int j = 2; j <= nj; ++j) depn(2, j) = std::max(0.01f, (dep(2, j - 1) + dep(2, j)) / 2.0f);
  }
  for (int i = 2; i <= ni; ++i) {
    float m = 999.0f;
    for (int j = 1; j <= nj; ++j) m = std::min(m, dep(i, j));
    W::dmincol(i) = m;
  }
  W::dmincol(1) = ni >= 2 ? W::dmincol(2) : W::dmincol(1);
}

// Later steps overwrite earlier ones, so their order sets the priority. Code 1 is not written
// here: a wet inner cell without dry neighbours keeps its icode, which must already be 1 on entry.
void code_cells() {
  const int ni = W::ni, nj = W::nj;
  auto& code = W::icode;
  const auto& dep = W::dep;
  auto dry = [&](int i, int j) { return dep(i, j) <= 0.0f; };
  for (int i = 1; i <= ni; ++i) {
    code(i, 1) = 2;
    code(i, nj) = 2;
  }
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i)
      if (dry(i, j)) code(i, j) = 0;
  for (int j = 2; j <= nj - 1; ++j)
    for (int i = 2; i <= ni; ++i) {
      if (dry(i, j)) continue;
      // With dry cells both below and above, 5 replaces 4. A dry cell behind replaces either, and
      // then the one below wins: dry behind, below and above gives 6.
      if (dry(i, j - 1)) code(i, j) = 4;
      if (dry(i, j + 1)) code(i, j) = 5;
      if (dry(i - 1, j)) code(i, j) = dry(i, j - 1) ? 6 : dry(i, j + 1) ? 7 : 8;
    }
  for (int i = 2; i <= ni; ++i)
    for (int j : {1, nj})
      if (!dry(i, j) && dry(i - 1, j)) code(i, j) = 9;
}

// The blocked cells of "block.dat" (march-grid indices).
std::vector<std::pair<int, int>> read_block_cells() {
  // A file that cannot be opened gives an empty list, and the first unreadable line ends the list
  // with the cells so far. Cells outside the grid stop the run, as classify_cells indexes dep and
  // icode with them.
  qel::text::LineFile file;
  std::vector<std::pair<int, int>> cells;
  if (!file.open("block.dat")) return cells;
  int n = 0;
  qel::text::read_list(file, n);
  for (int k = 0; k < n; ++k) {
    int i = 0, j = 0;
    if (!qel::text::read_ok(qel::text::read_list(file, i, j))) break;
    if (i < 1 || i > W::ni || j < 1 || j > W::nj)
      qel::wave::stop({"QEL-Wave input error: a blocked cell lies outside the march grid", "  File: block.dat",
                       "  Line: " + std::to_string(file.line_number()),
                       "  Cell: " + std::to_string(i) + " " + std::to_string(j),
                       "  March grid: " + std::to_string(W::ni) + " x " + std::to_string(W::nj)});
    cells.emplace_back(i, j);
  }
  return cells;
}

// Returns the last column of the unbroken stretch in which the inner cells have code 1 or -1 or
// are at least 5 deep. Column 1 and the edge rows are not tested. If columns 2 to 7 pass and
// column 8 has a code 4 cell of depth 3, the result is 7.
int count_deep_columns() {
  if (W::hmin1 <= 1.0f) return 1;
  int last = 1;
  for (int i = 2; i <= W::ni; ++i) {
    bool accepted = true;
    for (int j = 2; j <= W::nj - 1 && accepted; ++j) {
      const int c = W::icode(i, j);
      accepted = c == 1 || c == -1 || W::dep(i, j) >= 5.0f;
    }
    if (!accepted) break;
    last = i;
  }
  return last;
}

// The coefficient of a reflection cell: the option's constant, or the field's value.
float reflection_coefficient(int sw, float constant, const W::Plane& field, int i, int j) {
  // The field is held on the input grid, so the cell is turned back first. With constant 0.5, a
  // field value of 0.3 gives 0.3, but 1.2 gives 0.5.
  if (sw == 0 || sw == 1) return constant;
  int ii, jj;
  qel::wave::march_to_input(i, j, ii, jj);
  const float c = field(ii, jj);
  return c > 1.0f ? constant : c;
}

// Collects the cells of codes 4 and 5. A wall here is a neighbour of code 4 or more, that is a wet
// cell next to a dry one, not the dry cell itself.
void list_forward_cells() {
  const auto& code = W::icode;
  auto wall = [&](int i, int j) { return code(i, j) >= 4; };
  W::fref_i.clear();
  W::fref_j.clear();
  int count = 0;
  for (int j = 2; j <= W::nj - 1 && count <= W::max_fref_cells; ++j)
    for (int i = 2; i <= W::ni - 1 && count <= W::max_fref_cells; ++i) {
      if (code(i, j) != 4 && code(i, j) != 5) continue;
      // The count may go one past the limit while the lists do not: the break comes before
      // anything is stored, and the surplus is what the test after the loops sees.
      ++count;
      if (count > W::max_fref_cells) break;
      float dir = 0.0f;
      // Several tests can hold, and the last one wins. With walls at just (i - 1, j - 1), (i - 1,
      // j) and (i + 1, j + 1), dir is 45 at first and ends as 30.
      if (wall(i - 1, j - 1) && !wall(i + 1, j - 1)) dir = 45.0f;
      if (wall(i - 1, j + 1) && !wall(i + 1, j + 1)) dir = -45.0f;
      if (wall(i + 1, j - 1) && !wall(i - 1, j - 1)) dir = -45.0f;
      if (wall(i + 1, j + 1) && !wall(i - 1, j + 1)) dir = 45.0f;
      if (wall(i - 1, j) && wall(i + 1, j + 1)) dir = 30.0f;
      if (wall(i - 1, j) && wall(i + 1, j - 1)) dir = -30.0f;
      if (wall(i + 1, j) && wall(i - 1, j + 1)) dir = -30.0f;
      if (wall(i + 1, j) && wall(i - 1, j - 1)) dir = 30.0f;
      W::fref_i.push_back(i);
      W::fref_j.push_back(j);
      // fref_dir and fref_c are filled from 1, so the first cell pushed belongs to fref_dir(1).
      W::fref_dir(count) = dir;
      W::fref_c(count) = reflection_coefficient(W::iark, W::ark, W::fref_f, i, j);
    }
  W::nfref = static_cast<int>(W::fref_i.size());
  if (W::iark <= 0) return;
  if (count > W::max_fref_cells) {
    qel::wave::stop({qel::text::free_line({"Total forward reflection cells >", W::max_fref_cells}),
                     "Need to increase total reflection cells", "allowed -- Stop run"});
  }
  qel::wave::screen(qel::text::free_line({"Total forward reflection cells  =", W::nfref}));
  qel::wave::screen("");
}

void list_backward_cells() {
  const auto& code = W::icode;
  const int nj = W::nj;
  // Goes by code, not by depth, so a blocked cell (-1) in front does not make a reflection cell.
  auto dry = [&](int i, int j) { return code(i, j) == 0; };
  W::bref_i.clear();
  W::bref_j.clear();
  int count = 0;
  for (int j = 1; j <= nj && count <= W::max_bref_cells; ++j)
    for (int i = 2; i <= W::ni - 1 && count <= W::max_bref_cells; ++i) {
      if (dry(i, j) || !dry(i + 1, j)) continue;
      ++count;
      if (count > W::max_bref_cells) break;
      const int ju = std::min(j + 1, nj), jd = std::max(j - 1, 1);
      float dir = 0.0f;
      if (dry(i + 1, ju) && !dry(i + 1, jd)) dir = 30.0f;
      if (dry(i + 1, jd) && !dry(i + 1, ju)) dir = -30.0f;
      // These two overrule the tests above. Dry cells at (i + 1, ju) and (i, ju) with both jd
      // cells wet give 30 first and 45 here; if (i + 1, jd) were dry as well, dir would be 30.
      if (dry(i, ju) && !dry(i, jd)) dir = dry(i + 1, jd) ? 30.0f : 45.0f;
      if (dry(i, jd) && !dry(i, ju)) dir = dry(i + 1, ju) ? -30.0f : -45.0f;
      // An edge row has neighbours on one side, so the result above is dropped and dir set again;
      // a dry cell diagonally behind overrules one beside.
      if (j == 1) {
        dir = 0.0f;
        if (dry(i, ju)) dir = -30.0f;
        if (dry(i - 1, ju)) dir = -45.0f;
      }
      if (j == nj) {
        dir = 0.0f;
        if (dry(i, jd)) dir = 30.0f;
        if (dry(i - 1, jd)) dir = 45.0f;
      }
      W::bref_i.push_back(i);
      W::bref_j.push_back(j);
      W::bref_dir(count) = dir;
      W::bref_c(count) = reflection_coefficient(W::iarkr, W::arkr, W::bref_f, i, j);
    }
  W::nbref = static_cast<int>(W::bref_i.size());
  if (W::iarkr <= 0) return;
  if (count > W::max_bref_cells) {
    qel::wave::stop({qel::text::free_line({"Total backward reflection cells >", W::max_bref_cells}),
                     "Need to increase total reflection cells", "allowed -- Stop run"});
  }
  qel::wave::screen(qel::text::free_line({"Total backward reflection cells =", W::nbref}));
  qel::wave::screen("");
}

// Currents at the cell corners: the mean of the cells around each corner.
void corner_currents() {
  const int ni = W::ni, nj = W::nj;
  for (int j = 1; j <= nj + 1; ++j)
    for (int i = 1; i <= ni + 1; ++i) {
      float su = 0.0f, sv = 0.0f;
      int n = 0;
      for (int cj = j - 1; cj <= j; ++cj)
        for (int ci = i - 1; ci <= i; ++ci) {
          // The mean takes 4 cells inside, 2 along an edge and 1 at a grid corner, so n does not
          // reach zero.
          if (ci < 1 || ci > ni || cj < 1 || cj > nj) continue;
          su += W::ucur(ci, cj);
          sv += W::vcur(ci, cj);
          ++n;
        }
      W::ucurn(i, j) = su / static_cast<float>(n);
      W::vcurn(i, j) = sv / static_cast<float>(n);
    }
}

}  // namespace

namespace qel::wave {

void classify_cells() {
  // place_structures reads ncol, so the sizes are set first. It also sets istr1 and changes dep,
  // which the next two steps use. Those run before blocked cells are zeroed, so blocks do not
  // enter the column flags or corner depths.
  W::ncol = W::ni;
  W::nrow = W::nj;
  place_structures();
  flag_columns();
  corner_depths();

  W::block_on = 0;
  std::vector<std::pair<int, int>> blocked;
  if (qel::file_exists("block.dat")) {
    W::block_on = 1;
    screen({" *** block.dat FILE FOUND ***", "     Read block cell file", ""});
    blocked = read_block_cells();
    // Depth 0 makes code_cells treat the block as dry; cells in column 1 keep their depth.
    for (const auto& [i, j] : blocked)
      if (i != 1) W::dep(i, j) = 0.0f;
  }
  code_cells();
  for (const auto& [i, j] : blocked) {
    // The cells above and below a block were coded 4 and 5 as if beside land; code 2 keeps them
    // out of the forward reflection list. The counts and lists that follow read these codes.
    W::icode(i, j) = -1;
    if (j + 1 <= W::nj && W::icode(i, j + 1) == 4) W::icode(i, j + 1) = 2;
    if (j - 1 >= 1 && W::icode(i, j - 1) == 5) W::icode(i, j - 1) = 2;
  }
  W::ndeep = count_deep_columns();
  list_forward_cells();
  list_backward_cells();
  if (!coupled() && W::icur > 0) corner_currents();
}

void prepare_march() {
  if (W::hs_in >= 0.001f && W::imod == 0 && W::icur > 0 && W::fric_max < 0.005f) {
    // On a steep slope a strong alongshore current turns offshore.
    for (int j = 1; j <= W::nrow; ++j)
      for (int i = 1; i <= W::ncol - 1; ++i) {
        // The floor of 0.02 also covers level or deepening ground. Depths 4 and 3 over a dxc of 10
        // give 0.1; with fp 0.1 and hs_in 1 the test value is then 1 and the current can turn,
        // while at the floor it is 25 and the current stays.
        const float s = std::max(0.02f, (W::dep(i, j) - W::dep(i + 1, j)) / W::dxc(i));
        if (W::fp * W::fp * W::hs_in / (s * s) < 20.0f && std::fabs(W::vcur(i, j)) > std::fabs(W::ucur(i, j))) {
          // Afterwards both components are equal in size, so the strict comparison leaves the cell
          // alone if this runs again on the same currents.
          W::ucur(i, j) = -std::fabs(W::vcur(i, j));
          W::ucurn(i, j) = -std::fabs(W::vcurn(i, j));
        }
      }
  }
  W::refl_f_on = W::iark > 0 ? 1 : 0;
  W::refl_b_on = W::iarkr > 0 ? 1 : 0;
  for (int j = 1; j <= W::nrow; ++j) W::dirrow(j) = W::dir_inc;
}

}  // namespace qel::wave
