// step_stat.cpp - FLOW_STEP_STAT: the extremes of a flow state.
//
// Over the wet cells: the water level, x and y velocity of largest magnitude
// (signed, with their cells) and the largest Courant number
// (|velocity| + sqrt(g h)) dt / cell size, whose cell is where the step is
// closest to its stability or accuracy limit. Comparisons are strict, so of
// equal magnitudes the lowest cell number keeps the place and a NaN never
// wins. Threads search contiguous blocks of cells and their results are
// combined in block order, which gives the one-thread answer on any number
// of threads.
#include <cmath>
#include <string>
#include <vector>

#include <omp.h>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "base/messages.h"
#include "base/text_format.h"
#include "flow/flow_parallel.h"
#include "flow/flow_step.h"

namespace {

using namespace FLOW_DATA;

// The extremes found over a block of cells.
struct Extremes {
  float p = 0.0f, u = 0.0f, v = 0.0f, cr = 0.0f;
  int ip = 1, iu = 1, iv = 1, icr = 1;

  // Takes the other block's results where they are strictly larger.
  void merge(const Extremes& o) {
    if (std::fabs(o.p) > std::fabs(p)) p = o.p, ip = o.ip;
    if (std::fabs(o.u) > std::fabs(u)) u = o.u, iu = o.iu;
    if (std::fabs(o.v) > std::fabs(v)) v = o.v, iv = o.iv;
    if (o.cr > cr) cr = o.cr, icr = o.icr;
  }
};

// Per-thread results, sized to the run-time's maximum once.
std::vector<Extremes>& blocks() {
  static std::vector<Extremes> b(static_cast<size_t>(omp_get_max_threads()) + 1);
  return b;
}

void search(int i, Extremes& e, bool simple_cells, float step) {
  using namespace GRID_DATA;
  if (iwet(i) != 1) return;
  Extremes cell;
  cell.p = p(i), cell.ip = i;
  cell.u = u(i), cell.iu = i;
  cell.v = v(i), cell.iv = i;
  const float c0 = std::sqrt(9.81f * h(i));
  if (simple_cells) {
    cell.cr = step * std::max((std::fabs(u(i)) + c0) / dx(i), (std::fabs(v(i)) + c0) / dy(i));
  } else {
    cell.cr = step * std::max(std::fabs(u(i)) + c0, std::fabs(v(i)) + c0) / std::sqrt(areap(i));
  }
  cell.icr = i;
  e.merge(cell);
}

// The number of active cell i on the input grid, where it has them (a
// Cartesian or telescoping grid); a mesh's cells keep their own.
int input_cell(int i) {
  using namespace GRID_DATA;
  if (igridtype != 2 && act2full.allocated() && act2full.size() >= i && i >= 1) return act2full(i);
  return i;
}

}  // namespace

std::string qel::flow::cell_label(int i) {
  using qel::text::rounded_real;
  return std::to_string(input_cell(i)) + " (x = " + rounded_real(GRID_DATA::x(i), 2) +
         ", y = " + rounded_real(GRID_DATA::y(i), 2) + ")";
}

void FLOW_STEP_STAT(int print) {
  using namespace GRID_DATA;
  const bool simple_cells = ncellsimple > 0;
  const float step = dt;
  std::vector<Extremes>& part = blocks();
  int nblocks = 1;
  part[0] = Extremes{};
#pragma omp parallel if (qel::flow::in_parallel(ncells))
  {
#pragma omp single
    {
      nblocks = omp_get_num_threads();
      if (static_cast<size_t>(nblocks) > part.size()) nblocks = static_cast<int>(part.size());
    }
    const int t = omp_get_thread_num();
    Extremes mine;
    // Contiguous blocks in thread order: the same cells whatever the schedule.
    const int lo = 1 + static_cast<int>(static_cast<long long>(ncells) * t / nblocks);
    const int hi = static_cast<int>(static_cast<long long>(ncells) * (t + 1) / nblocks);
    if (t < nblocks) {
      for (int i = lo; i <= hi; ++i) search(i, mine, simple_cells, step);
      part[static_cast<size_t>(t)] = mine;
    }
  }
  Extremes all;
  for (int t = 0; t < nblocks; ++t) all.merge(part[static_cast<size_t>(t)]);

  pmax = all.p, ipmax = all.ip;
  umax = all.u, iumax = all.iu;
  vmax = all.v, ivmax = all.iv;
  crmax = all.cr, icrmax = all.icr;
  ipmax = input_cell(ipmax);
  iumax = input_cell(iumax);
  ivmax = input_cell(ivmax);
  icrmax = input_cell(icrmax);
  if (print == 0) return;

  using qel::text::wide::fmt_f;
  using qel::text::wide::fmt_i;
  std::string line = "  WSE(" + fmt_i(ipmax, 6) + ")=" + fmt_f(pmax * gravinv, 9, 4) + ", U(" + fmt_i(iumax, 6) +
                     ")=" + fmt_f(umax, 7, 3) + ", V(" + fmt_i(ivmax, 6) + ")=" + fmt_f(vmax, 7, 3);
  if (sol_scheme != 0) line += ", CR(" + fmt_i(icrmax, 6) + ")=" + fmt_f(crmax, 5, 3);
  DIAG_MESSAGE(line);
}
