// wetdry.cpp - wetting and drying: which cells hold water.
//
// From the pressure p = 9.81 (water level) each cell's depth is
// h = p / 9.81 - zb; a cell shallower than the drying depth is dry and keeps
// the minimum depth. On top of that depth test the pass
//   - keeps the ghost cells of closed sides dry,
//   - lets the structures set the flags of their own cells,
//   - dries cells too isolated or too narrow to carry flow (one-cell-wide
//     strips shallower than drydep1, two-cell-wide ones shallower than
//     drydep2, dead ends) unless narrow channels are allowed,
//   - lets the structures wet the cells their flow enters, which the
//     narrow-cell sweeps below leave wet with the wet cells beside them
//     that their water reaches,
//   - removes ponds (wet areas cut off from every open boundary and
//     structure) unless ponding is allowed,
//   - flags wet cells with two or more dry neighbours for the eddy viscosity,
//   - starts newly wetted cells from their neighbours' velocity and viscosity,
//   - closes every face with a dry side: no flux, no face viscosity.
//
// Order and threads. The serial drying tests and the newly-wetted sweeps
// visit cells in increasing order on one thread: each test reads the flags as
// the earlier cells left them, and a newly wetted cell next to another one
// sees its new values, which a parallel sweep could not reproduce. The depth
// test, the narrow-channel sweep, the flags and the face closing are
// parallel loops; each iteration writes its own cell or the faces it owns.
#include "flow/wetdry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "BND_DATA.h"
#include "FLOW_DATA.h"
#include "FRIC_DATA.h"
#include "GRID_DATA.h"
#include "INTERP_LIB.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "flow/eddy_viscosity.h"
#include "flow/flow.h"
#include "flow/flow_step.h"
#include "flow/old_level.h"
#include "solver/factor_reuse.h"
#include "structures/structures.h"

namespace {

using FLOW_DATA::iwet;
using GRID_DATA::cell2cell;
using GRID_DATA::idirface;
using GRID_DATA::ncface;

// Connection flags of the pond search (1..ncellsd), kept between calls.
qel::Array1<int> conn;

// 1 for a cell on an open-boundary string (1..ncells), refilled by each
// depth pass.
qel::Array1<int> open_side;

void mark_open_sides() {
  const int ncells = GRID_DATA::ncells;
  if (!open_side.allocated() || open_side.size() != ncells) open_side.allocate(ncells);
  for (int i = 1; i <= ncells; ++i) open_side(i) = 0;
  for (int s = 1; s <= BND_DATA::n_open_bnd; ++s) {
    const open_bnd_rec& b = BND_DATA::open_bnd(s);
    for (int k = 1; k <= b.nbcells; ++k) {
      const int c = b.cells(k);
      if (c >= 1 && c <= ncells) open_side(c) = 1;
    }
  }
}

// The wet flag of a neighbour; a face without a neighbour counts as dry.
inline int wet(int n) { return n >= 1 ? iwet(n) : 0; }

// Sum of the wet flags across the faces of cell i that point in direction
// `dir` (all faces when dir is 0).
int wet_sum(int i, int dir) {
  int sum = 0;
  for (int k = 1; k <= ncface(i); ++k)
    if (dir == 0 || idirface(k, i) == dir) sum += wet(cell2cell(k, i));
  return sum;
}

// Sum of the wet flags two cells away in direction `dir`: across the `dir`
// faces of each `dir` neighbour of i (a ghost neighbour has no directed faces).
int wet_sum_beyond(int i, int dir) {
  int sum = 0;
  for (int k = 1; k <= ncface(i); ++k) {
    if (idirface(k, i) != dir) continue;
    const int n = cell2cell(k, i);
    if (n >= 1) sum += wet_sum(n, dir);
  }
  return sum;
}

// The highest level, as pressure p + prem in double, of a face neighbour of
// cell i that was wet (by the flags `wet`: the previous step's unless
// given) and holds water: water that stands there flows into i. -infinity
// when there is none.
double neighbour_pressure(int i, const qel::Array1<int>& wet = FLOW_DATA::iwet1) {
  using namespace FLOW_DATA;
  double level = -std::numeric_limits<double>::infinity();
  for (int k = 1; k <= ncface(i); ++k) {
    const int n = cell2cell(k, i);
    if (n < 1 || wet(n) != 1 || !qel::flow::holds_water(qel::flow::level_depth(n))) continue;
    level = std::max(level, static_cast<double>(p(n)) + prem(n));
  }
  return level;
}

// Whether an active face neighbour of cell i was wet at the previous step.
bool wet_active_neighbour(int i) {
  for (int k = 1; k <= ncface(i); ++k) {
    const int n = cell2cell(k, i);
    if (n >= 1 && n <= GRID_DATA::ncells && FLOW_DATA::iwet1(n) == 1) return true;
  }
  return false;
}

// The depth above the bed of cell i of that level; 0 when there is none.
double neighbour_depth(int i, const qel::Array1<int>& wet = FLOW_DATA::iwet1) {
  const double level = neighbour_pressure(i, wet);
  return std::isinf(level) ? 0.0 : std::max(0.0, level * FLOW_DATA::gravinv - GRID_DATA::zb(i));
}

// Whether dry cell i wets: when the highest level that can reach it holds
// water over its bed. That is the level it held when it went dry (zb +
// hdry), the level of any face neighbour that was wet and holds water, and,
// beside such a neighbour only, its carried level (the mean of its
// neighbours' that the pressure correction carries into it). A carried
// level alone can lie below the bed plus drydep beside a neighbour that
// stands well above it (a mean over a high and a low neighbour) or over the
// water the cell keeps (a pond test dried it). Away from the water it says
// nothing: over land that falls away the correction carries one level
// across the whole dry region, metres above beds no water reaches, and each
// of those cells would wet at once. A cell on an open boundary keeps its
// carried level, which the boundary's level reaches through its ghost.
// A cell whose only water is its own (no wet neighbour's level stands over
// its bed, none on an open boundary) wets from its held depth alone
// (wets_again, wetdry.h).
bool dry_cell_wets(int i) {
  using namespace FLOW_DATA;
  const double held = hdry(i);
  const double beside = neighbour_depth(i);
  if (beside <= 0.0 && open_side(i) == 0) return qel::flow::wets_again(held);
  return qel::flow::holds_water(std::max({qel::flow::level_depth(i), held, beside}));
}

// The pressure a cell that wets starts from: its carried level, but no
// higher than the higher of the level it held and its highest wet face
// neighbour's (water stands at no level no wet neighbour stands at; started
// from a carried level metres above the water it holds, the step would have
// to drain it within its own iterations), and no lower than its held level
// (its storage starts from hdry, old_level.h). Set as p and its remainder.
// A cell on an open boundary starts from its carried level, or, beside no
// wet active cell, from the higher of its held level and the boundary's.
void start_wetting_level(int i) {
  using namespace FLOW_DATA;
  if (open_side(i) == 1 && !wet_active_neighbour(i)) {
    // Beside no wet active cell the carried level is that of the dry land
    // around (the pressure correction leaves the ghost out there): the
    // boundary's level, which the wet ghost holds, reaches the cell only
    // here. Started from its film instead, the cell was dried again at once
    // as a strip one cell wide, step after step, and a level boundary rising
    // over a dry shore let no water in.
    const double level = std::max(qel::flow::held_level_pressure(i), neighbour_pressure(i));
    p(i) = static_cast<float>(level);
    prem(i) = static_cast<float>(level - static_cast<double>(p(i)));
    return;
  }
  if (p(i) < qel::flow::held_pressure(i)) {
    // The held level whole, with what lies of it below p's last digit:
    // the step's storage starts from exactly that level (old_level.h).
    p(i) = qel::flow::held_pressure(i);
    prem(i) = qel::flow::held_remainder(i);
    return;
  }
  if (open_side(i) == 1) return;
  const double highest = std::max(qel::flow::held_level_pressure(i), neighbour_pressure(i));
  if (static_cast<double>(p(i)) + prem(i) > highest) {
    p(i) = static_cast<float>(highest);
    prem(i) = static_cast<float>(highest - static_cast<double>(p(i)));
  }
}

// 1. Depths and flags of every cell, ghosts included. A cell that was wet
// stays wet while it holds water, or while a wet neighbour's level stands
// drydep + wet_allowance above its bed: a cell that passes water on down a
// slope (a crest into a polder) can empty in one step, and dried it would
// cut off what lies beyond (removed as a pond) and be given back the depth
// it overdrew. An active cell that was dry wets when the highest level that
// can reach it holds water too, or, when its only water is its own, when
// that stands half the drying depth higher still (dry_cell_wets), and
// starts at no lower a level than the one it held (its storage starts from
// hdry, old_level.h) and no higher than that or its wet neighbours' (the
// water front moves cell by cell). Mode 1 only dries; a dry cell keeps at
// least the minimum depth. The flags of the previous step (iwet1) decide
// which cells were dry, so every cell reads neighbours no other iteration
// writes: a cell whose level this loop may raise was dry, and a dry
// neighbour's level is not read. Before the first step (the set-up passes)
// no cell has held anything yet: each is wet when its own level holds water.
void depths_and_flags(int mode) {
  using namespace FLOW_DATA;
  const int ncells = GRID_DATA::ncells;
  const int ncellsd = GRID_DATA::ncellsd;
  const bool stepping = ntime > 0;
  mark_open_sides();
#pragma omp parallel for schedule(static) if (GRID_DATA::ncells > qel::team_min_cells)
  for (int i = 1; i <= ncellsd; ++i) {
    const bool active = stepping && i <= ncells;
    const bool was_dry = active && iwet1(i) == 0;
    const double own = qel::flow::level_depth(i);
    const bool wet = (was_dry ? dry_cell_wets(i) : qel::flow::holds_water(own)) ||
                     (active && !was_dry && qel::flow::holds_water(neighbour_depth(i)));
    if (wet && was_dry && mode == 0) start_wetting_level(i);
    const float d = p(i) * gravinv - GRID_DATA::zb(i);
    if (!wet) {
      iwet(i) = 0;
      h(i) = d > mindep ? d : mindep;
    } else {
      if (mode == 0) iwet(i) = 1;
      // A cell kept wet by its neighbour's water can stand at or below its
      // bed until the correction fills it: its depth is at least the film.
      h(i) = d > mindep ? d : mindep;
    }
  }
}

// 2. The ghost cells of closed sides are dry.
void dry_closed_sides() {
  using namespace BND_DATA;
  for (int j = 1; j <= nwallface; ++j) iwet(cell2cell(wallface(j), wallcell(j))) = 0;
}

// Narrow channels allowed: a sweep dries every wet cell with no wet
// neighbour. Drying such a cell changes no other cell's test, so the sweep
// may run in any order.
int dry_cells_without_wet_neighbour() {
  const int ncells = GRID_DATA::ncells;
  int dried = 0;
#pragma omp parallel for schedule(static) reduction(+ : dried) if (GRID_DATA::ncells > qel::team_min_cells)
  for (int i = 1; i <= ncells; ++i) {
    if (iwet(i) == 0 || STRUCT_FEEDS(i)) continue;
    if (ncface(i) == 0 || wet_sum(i, 0) == 0) {
      iwet(i) = 0;
      ++dried;
    }
  }
  return dried;
}

// Narrow channels not allowed: a sweep in cell order through five tests, each
// on the flags as they stand. Dead ends and cells with one wet neighbour go
// whatever their depth; one-cell-wide strips shallower than drydep1 and
// two-cell-wide strips shallower than drydep2 go too. On the north-south
// axis only the northern cell of a two-cell strip is tested; the southern one
// follows through the first test once its partner is dry.
//
// Deep water too goes when it is one cell wide: a channel of one cell whose
// every cell is tens of metres deep dries end by end through the first test.
// The first cell deeper than drydep1 the sweeps dry that was wet at the
// step's start is kept in `deep` (0: none) for the warning of
// dry_isolated_cells. A cell that has just wetted stands at the level it
// was started from (a neighbour's: start_wetting_level), not at water it
// held: a cell dry until then, holding 0.09 m, was named 1.16 m deep.
int dry_narrow_cells(int& deep) {
  using namespace GRID_DATA;
  using FLOW_DATA::drydep1;
  using FLOW_DATA::drydep2;
  using FLOW_DATA::h;
  int dried = 0;
  for (int i = 1; i <= ncells; ++i) {
    if (iwet(i) == 0) continue;
    // A cell a structure feeds stays, and so do the wet cells beside it
    // that its water reaches: the structure is their source, and its water
    // spreads from them as from any wetted cell.
    if (STRUCT_FEEDS(i)) continue;
    // Only the cell's own flag changes between the tests, and it is in none
    // of the sums.
    // The wet neighbours by direction and in all, in one pass over the faces.
    int by_dir[5] = {0, 0, 0, 0, 0};
    int all = 0;
    for (int k = 1; k <= ncface(i); ++k) {
      const int f = wet(cell2cell(k, i));
      all += f;
      const int dir = idirface(k, i);
      if (dir >= 1 && dir <= 4) by_dir[dir] += f;
    }
    const int n = by_dir[1];
    const int e = by_dir[2];
    const int s = by_dir[3];
    const int w = by_dir[4];
    const bool dead_end = ncface(i) == 0 || all <= 1;
    const bool one_cell = (n + s == 0 || e + w == 0) && h(i) < drydep1;
    const bool two_cell = h(i) < drydep2 && (n + wet_sum_beyond(i, 3) == 0 || e + wet_sum_beyond(i, 4) == 0 ||
                                             w + wet_sum_beyond(i, 2) == 0);
    if (dead_end || one_cell || two_cell) {
      iwet(i) = 0;
      ++dried;
      if (deep == 0 && FLOW_DATA::iwet1(i) == 1 && h(i) > drydep1) deep = i;
    }
  }
  return dried;
}

// The modeller is told, once a run, that the narrow-cell sweeps dried water
// deeper than the one-cell drying depth, naming the first such cell and the
// card that keeps one-cell-wide channels wet: a channel one cell wide is
// otherwise written dry, whatever its depth, and the run says nothing.
void warn_of_deep_cell_dried(int i) {
  if (FLOW_DATA::narrow_dry_warned) return;
  FLOW_DATA::narrow_dry_warned = true;
  DIAG_WARNING("Water deeper than the one-cell drying depth was dried as too narrow to flow",
               "  First cell: " + qel::flow::cell_label(i) + ", " + qel::text::short_real(FLOW_DATA::h(i)) + " m deep",
               "  One-cell-wide channels stay wet with the card ONE_CELL_WIDE_CHANNELS ON");
}

// 4. Sweeps until one dries nothing.
void dry_isolated_cells() {
  if (FLOW_DATA::narrow_on) {
    while (dry_cells_without_wet_neighbour() > 0) {
    }
  } else {
    int deep = 0;
    while (dry_narrow_cells(deep) > 0) {
    }
    if (deep > 0) warn_of_deep_cell_dried(deep);
  }
}

// 6. A wet cell with two or more dry neighbours (read by the eddy viscosity).
// A mesh keeps the flags it has.
void flag_dry_neighbours() {
  using namespace GRID_DATA;
  if (ncellpoly > 0) return;
  using FLOW_DATA::idrynb;
#pragma omp parallel for schedule(static) if (GRID_DATA::ncells > qel::team_min_cells)
  for (int i = 1; i <= ncells; ++i) {
    int dry = 0;
    for (int k = 1; k <= ncface(i); ++k) dry += wet(cell2cell(k, i)) == 0 ? 1 : 0;
    idrynb(i) = (iwet(i) == 1 && dry >= 2) ? 1 : 0;
  }
}

// 7. A cell wet now and dry at the previous step starts with 1/1.25 of the
// mean velocity of its wet neighbours and their mean eddy viscosity (the sums
// run over all neighbours, dry ones holding no velocity). Five sweeps in cell
// order, so that a run of newly wetted cells fills from the wet side.
// Its bed friction, linearised on the speed of the last iterate (uelwc),
// starts from the larger of that velocity's speed and the speed at which
// the friction of its depth balances the pull of its bed's slope,
// sqrt(g h |grad zb| / cfrict): the speed of a sheet running down the bed.
// The dry cell's own was nought, and the first outer iteration then
// accelerated it without friction for the whole step: a beach wetting under
// rain took 1.6 m/s where a sheet of 0.1 m runs at 0.27, its level fell
// below its bed within the iteration, and the step's iterations swung about
// it to their cap. The friction of the converged step is unchanged.
void start_new_cells() {
  using namespace FLOW_DATA;
  const int ncells = GRID_DATA::ncells;
  for (int sweep = 1; sweep <= 5; ++sweep) {
    for (int i = 1; i <= ncells; ++i) {
      if (iwet(i) != 1 || iwet1(i) != 0) continue;
      float nwet = 0.0f, su_ = 0.0f, sv_ = 0.0f, svis = 0.0f;
      for (int k = 1; k <= ncface(i); ++k) {
        const int n = cell2cell(k, i);
        if (n < 1) continue;
        nwet += static_cast<float>(iwet(n));
        su_ += u(n);
        sv_ += v(n);
        svis += vis(n);
      }
      u(i) = su_ / (nwet + 1.0e-15f) / 1.25f;
      v(i) = sv_ / (nwet + 1.0e-15f) / 1.25f;
      vis(i) = svis / (nwet + 1.0e-15f);
    }
  }
  for (int i = 1; i <= ncells; ++i) {
    if (iwet(i) != 1 || iwet1(i) != 0) continue;
    const float slope = std::hypot(GRID_DATA::dzbx(i), GRID_DATA::dzby(i));
    const float cd = FRIC_DATA::cfrict(i);
    const float sheet = cd > 0.0f ? std::sqrt(9.81f * h(i) * slope / cd) : 0.0f;
    FRIC_DATA::uelwc(i) = std::max(std::hypot(u(i), v(i)), sheet);
  }
}

// Steps 3 to 8, shared by both forms of the pass.
void structures_narrow_ponds_and_new_cells() {
  STRUCT_GATE_STATE();
  STRUCT_WET_DOWNSTREAM();
  dry_isolated_cells();
  STRUCT_FED_LEVELS();
  if (!FLOW_DATA::ponding_on) FLOW_POND();
  flag_dry_neighbours();
  start_new_cells();
  if (FLOW_DATA::turb_model == 4) DISTANCE2WALL(FLOW_DATA::dwall);
}

// A cell found dry that was wet at the previous step holds, for as long as
// it stays dry, what it stored: under the two-level scheme its depth (with
// the remainder of its level); under the three-level scheme its share of
// the sum the time derivative conserves, tcoef1 h - tcoef3 h_old =
// h + tcoef3 (h - h_old), so that the water its last rise took from its
// neighbours is not lost when the cell leaves the equations. So too in a
// step taken on two levels that starts from that sum (old_level.h): the
// cell keeps the share its old level carried. A cell that
// drained below its film keeps what it has, not the film (raising it to the
// film made water every time a thin sheet dried). One that drained below
// its bed, or whose three-level share fell below nothing, keeps that
// deficit, a negative depth, until water fills it: set to nothing, a crest
// cell that a fall face overdrew made tens of cubic metres each time it
// dried, and a shore under a reversing wind some 3,000 m^3 in one step.
// In a run the level a cell dries at is its old level, which no wet/dry
// pass of the step moves: a step taken again after a reduction passes here
// twice (FLOW_RECALCULATE, then the step's own preamble), and the first
// pass clears the remainder below p's last digit that the second would
// read. 100 m below the datum (that digit 6e-6 m) a closed storm lagoon's
// cells that dried in such steps lost some 0.1 m^3 at a time, 2.6e-5 % of
// the day's water on a Cartesian grid.
void hold_dry_depths() {
  using namespace FLOW_DATA;
  const int ncells = GRID_DATA::ncells;
  const bool three_level = tscheme != 1 || qel::flow::continues_older_share();
  const bool stepping = ntime > 0;
#pragma omp parallel for schedule(static) if (ncells > qel::team_min_cells)
  for (int i = 1; i <= ncells; ++i)
    if (iwet(i) == 0 && iwet1(i) == 1) {
      float held = static_cast<float>(stepping ? qel::flow::old_level_depth(i) : qel::flow::level_depth(i));
      if (three_level) held += tcoef3 * qel::flow::older_depth_rise(i);
      hdry(i) = held;
      prem(i) = 0.0f;
    }
}

// 9. No flux and no face viscosity through a face with a dry side.
void close_dry_faces() {
  using namespace GRID_DATA;
  using FLOW_DATA::flux;
  using FLOW_DATA::visk;
#pragma omp parallel for schedule(static) if (GRID_DATA::ncells > qel::team_min_cells)
  for (int i = 1; i <= ncells; ++i) {
    for (int m = 1; m <= nface_own(i); ++m) {
      const int f = face_own(m, i);
      const int nb = cell2cell(f, i);
      if (iwet(i) * wet(nb) != 0) continue;
      flux(f, i) = 0.0f;
      visk(f, i) = 0.0f;
      if (nb >= 1) {
        const int b = face_back(f, i);
        flux(b, nb) = 0.0f;
        visk(b, nb) = 0.0f;
      }
    }
  }
}

}  // namespace

bool qel::flow::fed_by_a_neighbour(int i) { return holds_water(neighbour_depth(i, FLOW_DATA::iwet)); }

void FLOW_WETDRY(int mode) {
  qel::solver::factor_reuse_forget();  // the systems of other wet cells
  if (mode == 0 || mode == 1) depths_and_flags(mode);
  dry_closed_sides();
  structures_narrow_ponds_and_new_cells();
  hold_dry_depths();
  close_dry_faces();
}

void FLOW_POND() {
  using namespace GRID_DATA;
  using namespace BND_DATA;
  if (!conn.allocated() || conn.size() != ncellsd) conn.allocate(ncellsd);

  // 1. Nothing is connected yet.
#pragma omp parallel for schedule(static) if (GRID_DATA::ncells > qel::team_min_cells)
  for (int i = 1; i <= ncellsd; ++i) conn(i) = 0;

  // 2. Seeds at the open boundaries: the boundary cells and their ghosts, when wet.
  for (int s = 1; s <= n_open_bnd; ++s) {
    const open_bnd_rec& b = open_bnd(s);
    for (int k = 1; k <= b.nbcells; ++k) {
      const int c = b.cells(k);
      const int g = cell2cell(b.faces(k), c);
      conn(c) = iwet(c);
      if (g >= 1) conn(g) = iwet(g);
    }
  }

  // 3. Seeds at the structures.
  STRUCT_WETDRY(iwet, conn);

  // 4. Spread through wet neighbours, sweeping up and then down the cell
  // numbers in each cycle, until a cycle connects nothing new. Ghost cells
  // receive connection but pass none on.
  auto spread = [&](int i) {
    int added = 0;
    if (conn(i) != 1) return added;
    for (int k = 1; k <= ncface(i); ++k) {
      const int n = cell2cell(k, i);
      if (n < 1) continue;
      if (conn(n) == 0 && iwet(n) == 1) ++added;
      conn(n) = iwet(n);
    }
    return added;
  };
  int added = 1;
  while (added > 0) {
    added = 0;
    for (int i = 1; i <= ncells; ++i) added += spread(i);
    for (int i = ncells; i >= 1; --i) added += spread(i);
  }

  // 5. Wet cells left unconnected are a pond.
#pragma omp parallel for schedule(static) if (GRID_DATA::ncells > qel::team_min_cells)
  for (int i = 1; i <= ncellsd; ++i)
    if (conn(i) == 0 && iwet(i) == 1) iwet(i) = 0;
}

void FLOW_WETDRY0() {
  using namespace GRID_DATA;
  using namespace FLOW_DATA;
  qel::solver::factor_reuse_forget();  // the systems of other wet cells
  depths_and_flags(0);
  dry_closed_sides();
  // Open-boundary ghosts follow their boundary cell.
  for (int s = 1; s <= BND_DATA::n_open_bnd; ++s) {
    const open_bnd_rec& b = BND_DATA::open_bnd(s);
    for (int k = 1; k <= b.nbcells; ++k) iwet(cell2cell(b.faces(k), b.cells(k))) = iwet(b.cells(k));
  }
  structures_narrow_ponds_and_new_cells();
  hold_dry_depths();

  // Only faces whose wet state changed since the previous step: a closed face
  // loses its flux and viscosity, an opened one gets the interpolated normal
  // velocity times the face area and the interpolated viscosity. The face
  // depth hk is kept as it is.
  for (int i = 1; i <= ncells; ++i) {
    for (int m = 1; m <= nface_own(i); ++m) {
      const int f = face_own(m, i);
      const int nb = cell2cell(f, i);
      if (nb < 1) continue;
      const int now = iwet(i) * iwet(nb);
      if (now == iwet1(i) * iwet1(nb)) continue;
      if (now == 0) {
        flux(f, i) = 0.0f;
        visk(f, i) = 0.0f;
      } else {
        const float w = INTERP_LIB::fintp(f, i);
        const float un_nb = u(nb) * fnx(f, i) + v(nb) * fny(f, i);
        const float un_i = u(i) * fnx(f, i) + v(i) * fny(f, i);
        flux(f, i) = ds(f, i) * hk(f, i) * (w * un_nb + (1.0f - w) * un_i);
        visk(f, i) = w * vis(nb) + (1.0f - w) * vis(i);
      }
      const int b = face_back(f, i);
      flux(b, nb) = -flux(f, i);
      visk(b, nb) = visk(f, i);
    }
  }
}
