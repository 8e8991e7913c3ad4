// struct_gates.cpp - how the structure cells take part in the flow solution:
// the open state of every tide gate and the wet flags of gate and weir cells
// at the start of each step, and the structures as links in the ponding
// pass.
//
// A through-flow (method 1) gate or weir cell is always dry: its water passes
// by the structure terms of the face fluxes and the momentum equations. A
// resistance (method 2) cell is an ordinary cell of the solution while it is
// open and reached by water.
#include <cmath>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "STRUCT_DATA.h"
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
// cell made wet earlier in the pass counts as a wet neighbour.
void wet_from_neighbours(int c) {
  using FLOW_DATA::iwet;
  for (int k = 1; k <= GRID_DATA::ncface(c); ++k) {
    const int n = GRID_DATA::cell2cell(k, c);
    if (iwet(n) == 1 && GRID_DATA::zb(c) + FLOW_DATA::mindep < structside::level(n)) {
      iwet(c) = 1;
      return;
    }
  }
}

}  // namespace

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
