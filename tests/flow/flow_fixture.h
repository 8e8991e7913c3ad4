// Test helper of the flow tests: the flow module on a fixture grid of
// GRID_DATA (see support/grid_fixtures.h), with the face weights, no open
// boundary and the wall-face list, the water level at 0 (so each cell's depth
// is its input depth) and a flow-only run. Not part of the model.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "BND_DATA.h"
#include "FLOW_DATA.h"
#include "FRIC_DATA.h"
#include "GRID_DATA.h"
#include "STEER_DATA.h"
#include "boundary/bnd_lists.h"
#include "flow/flow.h"
#include "grid/face_interp.h"
#include "support/card_fixtures.h"
#include "support/grid_fixtures.h"

namespace qel::test {

// The flow state on the grid now in GRID_DATA, with the given open strings.
inline void flow_on_grid(const std::vector<OpenString>& strings = {}) {
  STEER_DATA::run_mode = 2;
  FLOW_DEFAULTS();
  ALLOCATE_FLOW_ARRAYS();
  FLOW_DATA::mindep = FLOW_DATA::drydep;
  // The friction a newly wetted cell starts from (no drag until a test sets one).
  for (auto* a : {&FRIC_DATA::cfrict, &FRIC_DATA::uelwc}) {
    a->allocate(GRID_DATA::ncellsd);
    a->fill(0.0f);
  }
  FACE_WEIGHTS();
  set_open_strings(strings);
  BND_WALL_LIST();
}

// The active cell at column i, row j of a Cartesian fixture (0 when inactive).
inline int cell_at(int i, int j) {
  for (int c = 1; c <= GRID_DATA::ncells; ++c)
    if (GRID_DATA::cell_i(c) == i && GRID_DATA::cell_j(c) == j) return c;
  return 0;
}

// Cartesian cell types and depths from rows of text, top row first: '.' a
// land cell (inactive), a digit d a water cell of depth d / 10 m, 'x' a cell
// of depth 2 m, '^' a dry ridge (bed 1 m above the water level).
struct CharGrid {
  int ni = 0, nj = 0;
  std::vector<int> types;
  std::vector<float> depths;
};

inline CharGrid char_grid(const std::vector<std::string>& rows_top_first) {
  CharGrid g;
  g.nj = static_cast<int>(rows_top_first.size());
  g.ni = static_cast<int>(rows_top_first.front().size());
  g.types.assign(static_cast<std::size_t>(g.ni * g.nj), 0);
  g.depths.assign(static_cast<std::size_t>(g.ni * g.nj), 0.0f);
  for (int j = 1; j <= g.nj; ++j) {
    const std::string& row = rows_top_first[static_cast<std::size_t>(g.nj - j)];
    for (int i = 1; i <= g.ni; ++i) {
      const char c = row[static_cast<std::size_t>(i - 1)];
      const auto f = static_cast<std::size_t>(i - 1 + (j - 1) * g.ni);
      if (c == '.') continue;
      g.types[f] = 1;
      if (c == 'x')
        g.depths[f] = 2.0f;
      else if (c == '^')
        g.depths[f] = -1.0f;
      else
        g.depths[f] = static_cast<float>(c - '0') / 10.0f;
    }
  }
  return g;
}

// A Cartesian grid of 10 m cells from the rows of text.
inline void grid_from_rows(const std::vector<std::string>& rows_top_first) {
  const CharGrid g = char_grid(rows_top_first);
  std::vector<float> ci, cj;
  for (int i = 1; i <= g.ni; ++i) ci.push_back(10.0f * static_cast<float>(i));
  for (int j = 1; j <= g.nj; ++j) cj.push_back(10.0f * static_cast<float>(j));
  grid_cart(g.ni, g.nj, ci, cj, g.types, g.depths);
}

}  // namespace qel::test
