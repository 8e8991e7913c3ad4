// struct_sides.h - the two sides of a tide gate or weir cell, shared by the
// structure terms of the flow, sediment and salinity equations.
//
// A gate or weir cell lies between the cells across its faces of the back
// direction and those across its faces of the forward direction (face
// directions 1 north, 2 east, 3 south, 4 west). Flow through the structure is
// counted positive from the back side to the forward side.
#pragma once

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "STRUCT_DATA.h"

namespace structside {

// The sign of the outward normal of a face of direction d: +1 for north and
// east, -1 for south and west.
inline float dirsign(int d) { return d <= 2 ? 1.0f : -1.0f; }

// True for an east or west face, which carries the U component.
inline bool east_west(int d) { return d % 2 == 0; }

// The mean of a cell field over the neighbours across the faces of
// direction d of cell c, and how many there were.
struct side_mean {
  float value = 0.0f;
  int count = 0;
  bool exists() const { return count > 0; }
};

template <class Field>
side_mean mean_across(int c, int d, Field field) {
  side_mean s;
  float sum = 0.0f;
  for (int k = 1; k <= GRID_DATA::ncface(c); ++k) {
    if (GRID_DATA::idirface(k, c) != d) continue;
    sum += field(GRID_DATA::cell2cell(k, c));
    ++s.count;
  }
  if (s.count > 0) s.value = sum / static_cast<float>(s.count);
  return s;
}

// The share of what the structures ask of cell n that it gives
// (STRUCT_DATA::give_share, set by STRUCT_BOUND_PP): 1 before any is set.
inline float gives(int n) { return STRUCT_DATA::shares_held ? STRUCT_DATA::give_share(n) : 1.0f; }

// The share of its flow culvert i passes: what the end it leaves gives.
inline float culvert_gives(int i) {
  using namespace STRUCT_DATA;
  return shares_held ? give_share(cv_cell(i, cv_q(i) >= 0.0f ? 1 : 2)) : 1.0f;
}

// The share of its flow a gate or weir cell c passes from the cells across
// its faces of direction `from`, the side the flow leaves: each of them
// gives its share of the flow over its face, and the cell passes what they
// give over the side's length (1 when each gives whole). A ghost gives
// whole.
inline float side_gives(int c, int from) {
  if (!STRUCT_DATA::shares_held) return 1.0f;
  float given = 0.0f, length = 0.0f;
  for (int k = 1; k <= GRID_DATA::ncface(c); ++k) {
    if (GRID_DATA::idirface(k, c) != from) continue;
    given += gives(GRID_DATA::cell2cell(k, c)) * GRID_DATA::ds(k, c);
    length += GRID_DATA::ds(k, c);
  }
  return length > 0.0f ? given / length : 0.0f;
}

// The water level p/9.81 (m) of a cell.
inline float level(int n) { return FLOW_DATA::p(n) / 9.81f; }

// The mean water level on the side of direction d of cell c.
inline side_mean side_level(int c, int d) { return mean_across(c, d, level); }

}  // namespace structside
