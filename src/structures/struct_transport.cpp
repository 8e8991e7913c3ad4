// struct_transport.cpp - the structures in the other fields of the flow
// model: no horizontal mixing across the faces of rubble-mound cells; the
// bed held at gate and weir cells and changed only in the pores of a rubble
// mound; the hard bottom at gate sills; sediment and salt carried through
// gates, weirs and culverts by the structure flows.
//
// The sediment and salinity equations keep the previous depth in their
// storage term, so the water a cell gives up through a structure takes its
// own concentration with it through the flow's continuity: the upstream side
// needs no term of its own for what passes, and gives up the concentration
// its solve ends with. Only what does not pass a structure (the bed load) is
// given back to the upstream cell, and the downstream side receives the
// inflow (the upstream side's suspended concentration times the flow as a
// source, the flow on its diagonal). That flow is the one the continuity
// just solved passed: through each face of a gate or weir cell the flow with
// the correction of the side cell across it, into a culvert's receiving end
// the flow its row took in; the formula flows recomputed from the corrected
// levels differ from it by the corrections' share. The salt source is taken
// at every sweep from the upstream side's present salinity, so that both
// sides count the same salt (the sediment equations are assembled anew at
// every iteration and take the latest concentrations). The links of both
// sides to a gate or weir cell, which takes no part in the transport, are
// cut; a dry structure cell left without any link keeps its value.
#include <algorithm>
#include <cmath>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "SAL_DATA.h"
#include "SED_DATA.h"
#include "STRUCT_DATA.h"
#include "structures/struct_sides.h"
#include "structures/structures.h"

using namespace STRUCT_DATA;

namespace {

constexpr float tiny = 1.0e-15f;

// The through-flow gate and weir cells that carry a flow: open cells of
// method-1 gates and every cell of method-1 weirs, with the cell, the flows
// per unit width its faces passed (column j of the passed flows) and the
// structure's directions.
struct passed_column {
  const qel::Array2<float>& qpass;
  int j;
  float operator()(int k) const { return qpass(k, j); }
};

template <class Visit>
void through_flow_cells(Visit visit) {
  for (int i = 1; i <= ntg; ++i) {
    if (tg_meth(i) != 1) continue;
    for (int j = tg_ptr(i - 1) + 1; j <= tg_ptr(i); ++j)
      if (tg_open(j) == 1) visit(tg_cell(j), passed_column{tg_qpass, j}, tg_dirfw(i), tg_dirbk(i));
  }
  for (int i = 1; i <= nwr; ++i) {
    if (wr_meth(i) != 1) continue;
    for (int j = wr_ptr(i - 1) + 1; j <= wr_ptr(i); ++j)
      visit(wr_cell(j), passed_column{wr_qpass, j}, wr_dirfw(i), wr_dirbk(i));
  }
}

// Sums over the neighbours across the faces of direction d of cell c of a
// field and of the field times a weight (the suspended fraction for
// sediment). A side without neighbours has no mean: nothing passes from it.
struct side_sums {
  float sum = 0.0f, weighted = 0.0f;
  int count = 0;
  float mean() const { return count > 0 ? sum / static_cast<float>(count) : 0.0f; }
  // The mean concentration times the side's suspended fraction (the
  // fraction weighted by the concentrations).
  float suspended_mean() const { return mean() * (weighted / (sum + tiny)); }
};

template <class Value, class Weight>
side_sums sums_across(int c, int d, Value value, Weight weight) {
  side_sums s;
  for (int k = 1; k <= GRID_DATA::ncface(c); ++k) {
    if (GRID_DATA::idirface(k, c) != d) continue;
    const int n = GRID_DATA::cell2cell(k, c);
    s.sum += value(n);
    s.weighted += weight(n) * value(n);
    ++s.count;
  }
  return s;
}

// Cuts the link between the structure cell c and its neighbour across face
// k, seen from both cells: the structure cell takes no part in the
// transport, and a link kept on its side alone would let it draw salt or
// sediment from a neighbour that never gives it up.
void cut_link(int k, int c) {
  FLOW_DATA::acoef(GRID_DATA::face_back(k, c), GRID_DATA::cell2cell(k, c)) = 0.0f;
  FLOW_DATA::acoef(k, c) = 0.0f;
}

// The faces of every through-flow cell towards its two sides: for each, the
// side cell n, the face length, the flow the face passed into n and out of n
// per unit width, and the sums of the opposite side; the link of n to the
// structure cell is cut after `terms`.
template <class Value, class Weight, class Terms>
void exchange_faces(Value value, Weight weight, Terms terms) {
  through_flow_cells([&](int c, passed_column passed, int fw, int bk) {
    const side_sums back = sums_across(c, bk, value, weight);
    const side_sums fore = sums_across(c, fw, value, weight);
    for (int f = 1; f <= GRID_DATA::ncface(c); ++f) {
      const int d = GRID_DATA::idirface(f, c);
      if (d != bk && d != fw) continue;
      const bool back_side = d == bk;
      const float q = passed(f);
      const float q_plus = std::max(q, 0.0f), q_minus = std::max(-q, 0.0f);
      terms(GRID_DATA::cell2cell(f, c), GRID_DATA::ds(f, c), back_side ? q_minus : q_plus,
            back_side ? q_plus : q_minus, back_side ? fore : back);
      cut_link(f, c);
    }
  });
}

// A dry through-flow cell is linked only to its wet neighbours, which are
// its two sides: once those links are cut its row is empty and its diagonal
// 0. Such a cell keeps its present value: a diagonal of 1 (sp = -1) and,
// as every dry cell, no term on the right side of the rows solved for the
// change (a zero increment), which leaves every other cell's solution as it
// is.
void hold_emptied_cells() {
  through_flow_cells([&](int c, passed_column, int, int) {
    if (FLOW_DATA::sp(c) != 0.0f) return;
    for (int k = 1; k <= GRID_DATA::ncface(c); ++k)
      if (FLOW_DATA::acoef(k, c) != 0.0f) return;
    FLOW_DATA::sp(c) = -1.0f;
  });
}

// Every culvert with a flow: its upstream and downstream end cells by the
// sign of the flow, and the flow's size (m^3/s).
template <class Terms>
void culvert_ends(Terms terms) {
  for (int i = 1; i <= ncv; ++i) {
    const float q = cv_qpass(i);
    if (q == 0.0f) continue;
    if (q > 0.0f) {
      terms(cv_cell(i, 1), cv_cell(i, 2), q);
    } else {
      terms(cv_cell(i, 2), cv_cell(i, 1), -q);
    }
  }
}

}  // namespace

void STRUCT_EDDYVIS() {
  // The rock of a rubble mound damps the horizontal eddies: every face of a
  // rubble-mound cell carries no eddy viscosity, seen from either side.
  using FLOW_DATA::visk;
  for (int m = 1; m <= nrm; ++m) {
    for (int j = rm_ptr(m - 1) + 1; j <= rm_ptr(m); ++j) {
      const int c = rm_cell(j);
      for (int k = 1; k <= GRID_DATA::ncface(c); ++k) {
        visk(k, c) = 0.0f;
        visk(GRID_DATA::face_back(k, c), GRID_DATA::cell2cell(k, c)) = 0.0f;
      }
    }
  }
}

void STRUCT_SED_BED() {
  using SED_DATA::dzb;
  using SED_DATA::dzbk;
  const int nsed = SED_DATA::nsed;
  // No bed change under a gate or a weir, whatever its method or state.
  auto hold = [&](int c) {
    dzb(c) = 0.0f;
    if (nsed > 1)
      for (int k = 1; k <= nsed; ++k) dzbk(c, k) = 0.0f;
  };
  for (int i = 1; i <= ntg; ++i)
    for (int j = tg_ptr(i - 1) + 1; j <= tg_ptr(i); ++j) hold(tg_cell(j));
  for (int i = 1; i <= nwr; ++i)
    for (int j = wr_ptr(i - 1) + 1; j <= wr_ptr(i); ++j) hold(wr_cell(j));
  // In a rubble mound the exchanged sediment fills or leaves only the pores.
  for (int m = 1; m <= nrm; ++m) {
    for (int j = rm_ptr(m - 1) + 1; j <= rm_ptr(m); ++j) {
      const int c = rm_cell(j);
      dzb(c) /= rm_poros(m);
      if (nsed > 1)
        for (int k = 1; k <= nsed; ++k) dzbk(c, k) /= rm_poros(m);
    }
  }
}

void STRUCT_HARDBOTTOM() {
  // The bed cannot erode below a gate's sill.
  for (int i = 1; i <= ntg; ++i)
    for (int j = tg_ptr(i - 1) + 1; j <= tg_ptr(i); ++j)
      SED_DATA::hardzb(tg_cell(j)) = std::max(SED_DATA::hardzb(tg_cell(j)), tg_zbot(i));
}

void STRUCT_SED_CONC(int k) {
  using FLOW_DATA::sp;
  using FLOW_DATA::su;
  using SED_DATA::Ctk;
  using SED_DATA::rsk;
  auto conc = [k](int n) { return Ctk(n, k); };
  auto susp = [k](int n) { return rsk(n, k); };
  // The rows are solved for the change of the concentrations: a term that
  // draws cell n towards a value v enters the right side as its coefficient
  // times (v - C_n), and a source proportional to C_n as that source.
  // Gates and weirs: the suspended load of each side, r C averaged over its
  // neighbours, enters the cells of the other side with the structure flow;
  // the bed load stays.
  exchange_faces(conc, susp, [&](int n, float len, float inflow, float outflow, const side_sums& other) {
    su(n) += len * inflow * (other.suspended_mean() - Ctk(n, k));
    sp(n) -= len * inflow;
    const float stays = len * outflow * (1.0f - rsk(n, k));
    sp(n) += stays;
    su(n) += stays * Ctk(n, k);
  });
  hold_emptied_cells();
  // Culverts: the upstream end's suspended load reaches the downstream end.
  culvert_ends([&](int up, int dn, float flow) {
    const float stays = flow * (1.0f - rsk(up, k));
    sp(up) += stays;
    su(up) += stays * Ctk(up, k);
    su(dn) += flow * (rsk(up, k) * Ctk(up, k) - Ctk(dn, k));
    sp(dn) -= flow;
  });
}

void STRUCT_SAL() {
  using FLOW_DATA::sp;
  using SAL_DATA::sal;
  // Salt passes whole: the downstream side takes the flow on its diagonal;
  // the salt it brings is added at every sweep (STRUCT_SAL_INFLOW).
  exchange_faces([](int n) { return sal(n); }, [](int) { return 1.0f; },
                 [&](int n, float len, float inflow, float, const side_sums&) { sp(n) -= inflow * len; });
  hold_emptied_cells();
  culvert_ends([&](int, int dn, float flow) { sp(dn) -= flow; });
}

void STRUCT_SAL_INFLOW(qel::Array1<float>& su) {
  using SAL_DATA::sal;
  // The upstream side gives up its salt through the flow's continuity, at
  // the salinity being solved for: the downstream side receives the flow
  // at the mean of that side's present salinity, in the right side of the
  // rows solved for the change: flow x (S_in - S).
  through_flow_cells([&](int c, passed_column passed, int fw, int bk) {
    const float back = structside::mean_across(c, bk, [](int n) { return sal(n); }).value;
    const float fore = structside::mean_across(c, fw, [](int n) { return sal(n); }).value;
    for (int f = 1; f <= GRID_DATA::ncface(c); ++f) {
      const int d = GRID_DATA::idirface(f, c);
      if (d != bk && d != fw) continue;
      const float q = passed(f);
      const float inflow = d == bk ? std::max(-q, 0.0f) : std::max(q, 0.0f);
      const int n = GRID_DATA::cell2cell(f, c);
      su(n) += inflow * GRID_DATA::ds(f, c) * (((d == bk ? fore : back) - sal(n)) - SAL_DATA::sal_rem(n));
    }
  });
  culvert_ends([&](int up, int dn, float flow) {
    su(dn) += flow * ((sal(up) - sal(dn)) + (SAL_DATA::sal_rem(up) - SAL_DATA::sal_rem(dn)));
  });
}
