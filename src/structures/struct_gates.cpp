// struct_gates.cpp - how the structure cells take part in the flow solution:
// the open state of every tide gate and the wet flags of gate and weir cells
// at the start of each step, and the structures as links in the ponding
// pass.
//
// A through-flow (method 1) gate or weir cell is always dry: its water passes
// by the structure terms of the face fluxes and the momentum equations. A
// resistance (method 2) cell is an ordinary cell of the solution while it is
// open and reached by water.
#include <algorithm>
#include <cmath>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "STRUCT_DATA.h"
#include "flow/old_level.h"
#include "flow/wetdry.h"
#include "structures/struct_sides.h"
#include "structures/structures.h"

using namespace STRUCT_DATA;

namespace {

// Regular operation (type 1): open for D hours at the start of every period
// P counted from the start S. Before S the phase is zero or negative: open.
// The phase is taken in single precision, as the model clock is kept.
bool regular_open(float start, float period, float duration) {
  const float x = (FLOW_DATA::timehrs - start) / period;
  const float phase = x - std::trunc(x);
  return phase * period <= duration;
}

// Designated times (type 2): open within any (start, duration) pair, both
// ends included; an odd last value is ignored.
bool designated_open(int first, int count) {
  const float t = FLOW_DATA::timesec / 3600.0f;
  for (int m = 1; m <= count / 2; ++m) {
    const float start = tg_sched(first + 2 * m - 1);
    if (start <= t && t <= start + tg_sched(first + 2 * m)) return true;
  }
  return false;
}

// Ebb operation (type 3): open only when the mean level on the back side,
// over all cells of the gate, stands above that on the forward side, so that
// water would flow in the gate's forward direction. A gate without
// neighbours on one side has no level there and stays closed.
bool ebb_open(int i) {
  float sum_bk = 0.0f, sum_fw = 0.0f;
  int n_bk = 0, n_fw = 0;
  for (int j = tg_ptr(i - 1) + 1; j <= tg_ptr(i); ++j) {
    const int c = tg_cell(j);
    for (int k = 1; k <= GRID_DATA::ncface(c); ++k) {
      const int d = GRID_DATA::idirface(k, c);
      const int n = GRID_DATA::cell2cell(k, c);
      if (d == tg_dirbk(i)) {
        sum_bk += structside::level(n);
        ++n_bk;
      } else if (d == tg_dirfw(i)) {
        sum_fw += structside::level(n);
        ++n_fw;
      }
    }
  }
  if (n_bk == 0 || n_fw == 0) return false;
  return sum_bk / static_cast<float>(n_bk) > sum_fw / static_cast<float>(n_fw);
}

// A resistance (method 2) flap is a wet cell whose water has its momentum:
// as the levels turn the flow through it goes on forward for a while,
// slowing (it passes nothing back, STRUCT_BOUND_PP). It stays open while
// water still enters its cells across their back faces (the fluxes the
// last step ended with); shut while water still ran through it, the flow
// stopped at once, the water it had carried rose against it on one side
// and fell away on the other, and it opened again: a flap filling a basin
// at 60 s opened and shut three times as the flood turned.
bool passing_forward(int i) {
  float inflow = 0.0f;
  for (int j = tg_ptr(i - 1) + 1; j <= tg_ptr(i); ++j) {
    const int c = tg_cell(j);
    if (FLOW_DATA::iwet(c) != 1) continue;
    for (int k = 1; k <= GRID_DATA::ncface(c); ++k)
      if (GRID_DATA::idirface(k, c) == tg_dirbk(i)) inflow -= FLOW_DATA::flux(k, c);
  }
  return inflow > 0.0f;
}

bool gate_open(int i) {
  const int k = tg_schptr(i - 1);
  switch (tg_optype(i)) {
    case 1: return regular_open(tg_sched(k + 1), tg_sched(k + 2), tg_sched(k + 3));
    case 2: return designated_open(k, tg_schptr(i) - k);
    case 3: return ebb_open(i) || (tg_meth(i) == 2 && passing_forward(i));
    case 4: return true;
    default: return false;
  }
}

// A resistance cell is wet when a wet neighbour's water stands above its bed
// plus the minimum depth. The flags are read as they stand, so a structure
// cell made wet earlier in the pass counts as a wet neighbour. Before the
// first step its level is the one the run starts from, which a level file
// may put below its bed (a weir's crest raised it): a cell more than the
// drying depth below its bed holds no water and stays dry, and opens in
// the first step from the water it holds, none, as any dry cell the water
// reaches. (Opened at the file's level, 1 m below its crest, it stood 0.7
// m below its bed after the first step and was warned of as some 6,300
// m^3 of water made, which the books never held.)
void wet_from_neighbours(int c) {
  using FLOW_DATA::iwet;
  if (FLOW_DATA::ntime <= 0 && qel::flow::level_depth(c) < -double(FLOW_DATA::drydep)) return;
  for (int k = 1; k <= GRID_DATA::ncface(c); ++k) {
    const int n = GRID_DATA::cell2cell(k, c);
    if (iwet(n) == 1 && GRID_DATA::zb(c) + FLOW_DATA::mindep < structside::level(n)) {
      iwet(c) = 1;
      return;
    }
  }
}

// The wet active cells beside cell n, which a structure feeds and which
// was wet at the last step, that its level stands over (the water it
// passes on reaches them) are kept too (3). The structure is their source:
// its water spreads from them as from any wetted cell. (A culvert's outlet
// is one cell, and each cell its water wets has that one wet neighbour:
// the narrow-cell sweeps dried them as dead ends step after step, the
// outlet pooled to the reservoir's level and the culvert passed nothing.)
void keep_beside(int n) {
  using FLOW_DATA::iwet;
  const double level = qel::flow::level_depth(n) + GRID_DATA::zb(n);
  for (int k = 1; k <= GRID_DATA::ncface(n); ++k) {
    const int m = GRID_DATA::cell2cell(k, n);
    if (m >= 1 && m <= GRID_DATA::ncells && iwet(m) == 1 && fed(m) == 0 &&
        qel::flow::holds_water(level - GRID_DATA::zb(m)))
      fed(m) = 3;
  }
}

// Active cell n takes the water a structure passes it from a level `up`
// (m) where that level holds water over its bed and over the level the
// cell holds (a dry cell's held depth): it is fed (STRUCT_DATA::fed), 2
// where the structure wets it, as a dry cell a wet neighbour's water
// reaches across a face wets.
void feed(int n, double up) {
  using namespace FLOW_DATA;
  if (n < 1 || n > GRID_DATA::ncells || !qel::flow::holds_water(up - GRID_DATA::zb(n))) return;
  const bool had_level = iwet(n) == 1 || iwet1(n) == 1;
  const double own = had_level ? qel::flow::level_depth(n) : double(hdry(n));
  if (!(up - GRID_DATA::zb(n) > own)) return;
  fed(n) = iwet(n) == 1 ? 1 : 2;
  iwet(n) = 1;
  if (iwet1(n) == 1) keep_beside(n);
}

// The cells across the faces of direction `to` of gate or weir cell c take
// the flow from its side `from` when every cell there is wet and their mean
// level (the laws' upstream level) holds water over the cell's own bed (a
// weir's crest, a gate's sill where they stand above it).
void feed_across(int c, int from, int to) {
  using FLOW_DATA::iwet;
  int wet = 0, cells = 0;
  for (int k = 1; k <= GRID_DATA::ncface(c); ++k) {
    if (GRID_DATA::idirface(k, c) != from) continue;
    ++cells;
    wet += iwet(GRID_DATA::cell2cell(k, c));
  }
  if (cells == 0 || wet != cells) return;
  const double up = structside::side_level(c, from).value;
  if (!qel::flow::holds_water(up - GRID_DATA::zb(c))) return;
  for (int k = 1; k <= GRID_DATA::ncface(c); ++k)
    if (GRID_DATA::idirface(k, c) == to) feed(GRID_DATA::cell2cell(k, c), up);
}

}  // namespace

void STRUCT_WET_DOWNSTREAM() {
  if (!fed.allocated()) return;
  fed.fill(0);
  if (FLOW_DATA::ntime <= 0) return;
  const auto both_ways = [](int c, int fw, int bk) {
    feed_across(c, bk, fw);
    feed_across(c, fw, bk);
  };
  // A flap (operation type 3) passes nothing back: it feeds forward only.
  for (int i = 1; i <= ntg; ++i) {
    if (tg_meth(i) != 1) continue;
    for (int j = tg_ptr(i - 1) + 1; j <= tg_ptr(i); ++j) {
      if (tg_open(j) != 1) continue;
      if (tg_optype(i) == 3) {
        feed_across(tg_cell(j), tg_dirbk(i), tg_dirfw(i));
      } else {
        both_ways(tg_cell(j), tg_dirfw(i), tg_dirbk(i));
      }
    }
  }
  for (int i = 1; i <= nwr; ++i) {
    if (wr_meth(i) != 1) continue;
    for (int j = wr_ptr(i - 1) + 1; j <= wr_ptr(i); ++j) both_ways(wr_cell(j), wr_dirfw(i), wr_dirbk(i));
  }
  // A culvert passes water once its upstream level stands the minimum depth
  // over both inverts (culvert_flow); a flap at end 1 passes none from end 2.
  using FLOW_DATA::iwet;
  for (int i = 1; i <= ncv; ++i) {
    const double lowest = std::max(cv_zinv1(i), cv_zinv2(i)) + FLOW_DATA::mindep;
    for (const int from : {1, 2}) {
      const int a = cv_cell(i, from), b = cv_cell(i, 3 - from);
      if (iwet(a) != 1 || (from == 2 && cv_flap(i) == 1)) continue;
      const double up = structside::level(a);
      if (up > lowest) feed(b, up);
    }
  }
}

void STRUCT_FED_LEVELS() {
  using namespace FLOW_DATA;
  if (!fed.allocated() || ntime <= 0) return;
  for (int n = 1; n <= GRID_DATA::ncells; ++n) {
    if (fed(n) != 2 || iwet(n) != 1 || iwet1(n) == 1) continue;
    p(n) = qel::flow::held_pressure(n);
    prem(n) = qel::flow::held_remainder(n);
  }
}

void STRUCT_GATE_STATE() {
  using FLOW_DATA::iwet;
  if (ntg > 0 && tg_ptr(ntg) > 0) tg_open.fill(0);
  for (int i = 1; i <= ntg; ++i) {
    if (!gate_open(i)) continue;
    for (int j = tg_ptr(i - 1) + 1; j <= tg_ptr(i); ++j) tg_open(j) = 1;
  }
  for (int i = 1; i <= ntg; ++i) {
    for (int j = tg_ptr(i - 1) + 1; j <= tg_ptr(i); ++j) {
      const int c = tg_cell(j);
      iwet(c) = 0;
      if (tg_open(j) != 0 && tg_meth(i) == 2) wet_from_neighbours(c);
    }
  }
  for (int i = 1; i <= nwr; ++i) {
    for (int j = wr_ptr(i - 1) + 1; j <= wr_ptr(i); ++j) {
      const int c = wr_cell(j);
      iwet(c) = 0;
      if (wr_meth(i) == 2) wet_from_neighbours(c);
    }
  }
}

void STRUCT_WETDRY(const qel::Array1<int>& src, qel::Array1<int>& dst) {
  // Water on either side of a structure is connected through it: the
  // structure cell keeps its own flag and its wet neighbours join the list.
  auto link = [&](int c) {
    dst(c) = src(c);
    for (int k = 1; k <= GRID_DATA::ncface(c); ++k) {
      const int n = GRID_DATA::cell2cell(k, c);
      if (src(n) == 1) dst(n) = 1;
    }
  };
  for (int i = 1; i <= ntg; ++i)
    for (int j = tg_ptr(i - 1) + 1; j <= tg_ptr(i); ++j) link(tg_cell(j));
  for (int i = 1; i <= nwr; ++i)
    for (int j = wr_ptr(i - 1) + 1; j <= wr_ptr(i); ++j) link(wr_cell(j));
  for (int i = 1; i <= ncv; ++i) {
    dst(cv_cell(i, 1)) = src(cv_cell(i, 1));
    dst(cv_cell(i, 2)) = src(cv_cell(i, 2));
  }
}
