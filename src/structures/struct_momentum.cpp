// struct_momentum.cpp - the structures in the U and V momentum systems,
// after their assembly and open-boundary terms and before the solves
// (STRUCT_BOUND_UV, the last action of BOUND_UV).
//
// In order: tide gates and weirs by their method (a through-flow cell is cut
// out of its neighbours' equations, which receive the momentum of the
// structure flow; a resistance cell and its side cells get a Manning
// friction sink), culverts (the momentum of the outflow jet at the outlet),
// rubble mounds (Forchheimer drag). Where structures share cells, each adds
// its terms in turn. The system of a cell reads
//   (sum_k acoef(k) - spu) u = sum_k acoef(k) u_nb + su,
// so lowering spu by X adds X to the diagonal. The resistance structures'
// drag (method 2 and the mound) is the same on both components and goes
// into the common sink sp too, which the pressure correction's diagonal
// reads (dpcoef, the pseudo-velocities, the face fluxes), and into
// sp_struct, which marks the cells whose faces take the face-momentum form
// (step_faces.h): held back by the time term alone, the faces of a
// structure passed 2 to 8 times the flow its drag allows, more as the step
// grew.
#include <cmath>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "STRUCT_DATA.h"
#include "flow/old_level.h"
#include "structures/struct_sides.h"
#include "structures/structures.h"

using namespace STRUCT_DATA;
using namespace FLOW_DATA;
using GRID_DATA::areap;
using GRID_DATA::cell2cell;
using GRID_DATA::ds;
using GRID_DATA::face_back;
using GRID_DATA::idirface;
using GRID_DATA::ncface;

namespace {

constexpr float pi = 3.1415927f;

// The flow q (per unit width, positive towards fw) of a gate or weir cell c
// as the cells it leaves gave it in the step's last pressure correction (the
// flows are bounded there by the water those cells hold, STRUCT_BOUND_PP);
// its law's flow in the first outer iteration, before any.
float passed(int c, int fw, int bk, float q) {
  return iter > 1 ? q * structside::side_gives(c, q >= 0.0f ? bk : fw) : q;
}

// Method 1: the structure cell is dry and takes no part in the solution; the
// structure flow q (per unit width, positive towards fw: its law's flow
// `law` as passed) leaves it into the cells on one side. Each neighbour n loses its link to the cell in both
// systems. For the velocity normal to the shared face the link becomes the
// sink L |q| and the momentum flux of the outflow entering n (outflow
// velocity q_out / h(n)); for the tangential velocity the coefficient moves
// into the sink, as at a wall at rest.
void through_flow_terms(int c, int fw, int bk, float law) {
  const float q = passed(c, fw, bk, law);
  for (int k = 1; k <= ncface(c); ++k) {
    const int d = idirface(k, c);
    const int n = cell2cell(k, c);
    const int b = face_back(k, c);
    const float len = ds(k, c);
    const float q_out = d == fw ? std::max(0.0f, q) : d == bk ? std::max(0.0f, -q) : 0.0f;
    // No outflow, no momentum (and no division by a dry neighbour's depth).
    const float m = q_out > 0.0f ? structside::dirsign(d) * len * q_out * q_out / h(n) : 0.0f;
    if (structside::east_west(d)) {
      su(n) += m;
      spu(n) -= len * std::fabs(q);
      spv(n) -= acoef(b, n);
    } else {
      sv(n) += m;
      spv(n) -= len * std::fabs(q);
      spu(n) -= acoef(b, n);
    }
    acoef(b, n) = 0.0f;
  }
}

// Method 2: Manning friction of coefficient C per unit velocity, integrated
// over the cell, 9.81 C^2 |u| A / h^(1/3); zero in a dry cell. C is the
// cell's distribution times the flow coefficient of the direction the water
// would take: the back-flow coefficient when the back side stands lower.
float resistance(float c, int x) {
  if (iwet(x) == 0) return 0.0f;
  return 9.81f * c * c * uv(x) * areap(x) / std::pow(h(x), 0.33333f);
}

// A drag sink X on both velocity components of cell x, and in the common
// sink the pressure correction reads.
void drag_sink(int x, float X) {
  spu(x) -= X;
  spv(x) -= X;
  sp(x) -= X;
  sp_struct(x) += X;
}

void resistance_terms(int c, int fw, int bk, float dist, float coef_fw, float coef_bk) {
  const auto eta_bk = structside::side_level(c, bk);
  const auto eta_fw = structside::side_level(c, fw);
  const bool back_flow = eta_bk.exists() && eta_fw.exists() && eta_bk.value < eta_fw.value;
  const float coef = dist * (back_flow ? coef_bk : coef_fw);
  drag_sink(c, resistance(coef, c));
  for (int k = 1; k <= ncface(c); ++k) {
    const int d = idirface(k, c);
    if (d != bk && d != fw) continue;
    const int n = cell2cell(k, c);
    if (n > GRID_DATA::ncells) continue;  // a ghost has no equation
    drag_sink(n, resistance(coef, n));
  }
}

// The culvert's outflow jet: momentum |vel Q| at the outlet (end 2 for
// Q >= 0, end 1 otherwise) along its outflow angle from the grid x axis, and
// |Q| on both diagonals. An angle outside 0 .. 2 pi gives no jet.
void culvert_jet(int i) {
  const float q = iter > 1 ? cv_q(i) * structside::culvert_gives(i) : cv_q(i);
  const int o = q >= 0.0f ? cv_cell(i, 2) : cv_cell(i, 1);
  const float theta = q >= 0.0f ? cv_angle2(i) : cv_angle1(i);
  if (std::fabs(theta - pi) > pi) return;
  const float m = std::fabs(cv_vel(i) * q);
  su(o) += std::cos(theta) * m;
  sv(o) += std::sin(theta) * m;
  spu(o) -= std::fabs(q);
  spv(o) -= std::fabs(q);
}

bool in_entry(int m, int n) {
  for (int j = rm_ptr(m - 1) + 1; j <= rm_ptr(m); ++j)
    if (rm_cell(j) == n) return true;
  return false;
}

// Rubble mound entry m: Forchheimer drag g h A (a + b |u|) on the velocity of
// each cell, half of it on every active neighbour outside the entry (once per
// face it shares with the entry). The step-constant terms of a rubble-mound
// cell are rebuilt from the time derivative alone and its sources replaced:
// wind, waves, Coriolis, the advection corrections and any structure term
// added to the cell before (a gate or weir sharing it) are dropped there.
void rubble_mound_terms(int m) {
  const float a = rm_forcha(m), b = rm_forchb(m);
  for (int j = rm_ptr(m - 1) + 1; j <= rm_ptr(m); ++j) {
    const int c = rm_cell(j);
    const float area = areap(c);
    if (tscheme == 1) {
      const float f = qel::flow::old_mass_depth(c) * area / dt;
      spuv0(c) = -f;
      su0(c) = u1(c) * f;
      sv0(c) = v1(c) * f;
    } else {
      const float f1 = tcoef2 * qel::flow::old_mass_depth(c) * area / dt;
      const float f2 = tcoef3 * qel::flow::older_mass_depth(c) * area / dt;
      spuv0(c) = f2 - f1;
      su0(c) = u1(c) * f1 - u2(c) * f2;
      sv0(c) = v1(c) * f1 - v2(c) * f2;
    }
    su(c) = su0(c) - dpx(c) * h(c) * area;
    sv(c) = sv0(c) - dpy(c) * h(c) * area;
    drag_sink(c, (b * uv(c) + a) * 9.81f * h(c) * area * static_cast<float>(iwet(c)));
    for (int k = 1; k <= ncface(c); ++k) {
      const int n = cell2cell(k, c);
      if (n > GRID_DATA::ncells || in_entry(m, n)) continue;
      drag_sink(n, (b * uv(n) + a) * 4.905f * h(n) * areap(n) * static_cast<float>(iwet(n)));
    }
  }
}

}  // namespace

void STRUCT_BOUND_UV() {
  if (sp_struct.allocated()) sp_struct.fill(0.0f);
  for (int i = 1; i <= ntg; ++i) {
    for (int j = tg_ptr(i - 1) + 1; j <= tg_ptr(i); ++j) {
      if (tg_open(j) != 1) continue;  // a closed gate adds nothing
      if (tg_meth(i) == 1) through_flow_terms(tg_cell(j), tg_dirfw(i), tg_dirbk(i), tg_qcell(j));
      if (tg_meth(i) == 2)
        resistance_terms(tg_cell(j), tg_dirfw(i), tg_dirbk(i), tg_dist(j), tg_coef(i, 1), tg_coef(i, 2));
    }
  }
  for (int i = 1; i <= nwr; ++i) {
    for (int j = wr_ptr(i - 1) + 1; j <= wr_ptr(i); ++j) {
      if (wr_meth(i) == 1) through_flow_terms(wr_cell(j), wr_dirfw(i), wr_dirbk(i), wr_qcell(j));
      if (wr_meth(i) == 2)
        resistance_terms(wr_cell(j), wr_dirfw(i), wr_dirbk(i), wr_dist(j), wr_coef(i, 1), wr_coef(i, 2));
    }
  }
  for (int i = 1; i <= ncv; ++i) culvert_jet(i);
  for (int m = 1; m <= nrm; ++m) rubble_mound_terms(m);
}
