// concentration_equations.cpp - the transport equation of one size class and
// its open-boundary values.
//
// Per cell of area A, for the depth-averaged concentration C (kg/m^3) of a
// class,
//
//   d(h C / bt)/dt + div(q C) - div(rs eps h grad C) = alphat ws (C* - C),
//
// with bt the total-load correction factor btk, q the face volume fluxes, eps
// the face diffusivity diffk / schmidt + mix_coef (only the suspended share
// rsk of the load diffuses), ws the settling velocity and C* = pbk CtstarP
// the equilibrium concentration. Assembled in the shared linear-system form
// (a linearised sink sp and one coefficient acoef per face) and solved for
// the change of C: su is the imbalance of the row at the present C without
// its face terms, each term that draws C towards a value v formed as its
// coefficient times (v - C), so that a field satisfying the rows to its last
// digit stays as it is (SOLVE_INCREMENT adds the faces).
//
// The time term keeps the depths continuity stored (flow/old_level.h): the
// level with its remainder at the old level (and the older one under three
// levels), the held depth of a cell that was dry, whose load is the load its
// held water kept (held_load.cpp). With the continuity of the flow step,
// whose face fluxes these are, the content at the end of the step is then
// the stored depth times C / bt, the load the next step starts from.
//
// Under three levels only the transport's change of the load is
// extrapolated from the step before, as only the flow's change of the
// depth is: the bed takes or gives each step's exchange once, as a step of
// one level gives it (bed_change.cpp), so the water's side of it must not
// be carried into the next step again. The older level therefore holds its
// load plus the exchange of the step after it (ctk_exchanged), and the
// exchange of the step enters with the new level's weight tcoef1:
//   tcoef1 (L - L_old - E) - tcoef3 (L_old - L_older - E_old) = transport,
// with L the load h C / bt and E the exchange, the load the bed gave. With
// the weights of one level the exchange then leaves the bed as the water
// takes it, step by step; extrapolated, half the first step's settling was
// lost to the books of both (a sloshing channel lost 6.6 % of its sediment
// in 3 h, the half of what settled in its first step).
#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "BND_DATA.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "INTERP_LIB.h"
#include "SED_DATA.h"
#include "STRUCT_DATA.h"
#include "base/messages.h"
#include "flow/old_level.h"
#include "sediment/sediment.h"
#include "sediment/sediment_iteration.h"
#include "sediment/sediment_parallel.h"
#include "solver/solver_failure.h"
#include "structures/structures.h"

using namespace SED_DATA;
using FLOW_DATA::acoef;
using FLOW_DATA::sp;
using FLOW_DATA::su;

namespace {

// Time term. Two levels: h C / bt changes from the previous level; three
// levels with the weights tcoef1 (new), tcoef2 (previous), tcoef3 (the one
// before). With the flow's continuity taken out, the row keeps
//   c_old (C1/bt1 - C) - c_older (C2/bt2 - C) - c_new C,
// c_old = tcoef2 h1 A/dt, c_older = tcoef3 h2 A/dt and c_new = tcoef1 h (1/bt
// - 1) A/dt (under two levels the weights are 1, 1 and 0), with the step's
// rain less evaporation at load 0 (flow/old_level.h fresh_water): the sink is
// -(c_old - c_older + c_new). Kept per cell as the three factors and the two
// old loads, and formed into the row at the present concentration.
// Loads join the column whole (`joined`, times A/dt): the load of a cell
// that wets holding it over no water (under both schemes the weight of the
// old level less the older's), and under three levels the older level's
// share of the exchange of the step before, -tcoef3 E_old.
//
// The factors and the imbalance are formed in double and the imbalance
// rounded once: its terms are the column's content and nearly cancel, and
// in single precision each rounded by its last digit, so that the solve
// settled up to a digit or two away from the load the factors give. Where
// the total-load factor moves from one level to the next that was a change
// of the load (a still basin lost 1.6e-7 of its sediment in the two steps
// its factor moved from the set-up's 0.3 to the water's 0.476); and with the
// old load C1/bt1 and the correction 1/bt - 1 rounded to single, a load
// whose factor stood still moved by a digit of its concentration step after
// step until their roundings met (a still basin at van Rijn's factor of 0.1
// lost 3e-7 of its load in four steps). A load that stands still now
// satisfies its row to double precision.
struct TimeTerm {
  double c_old, v_old, c_older, v_older, c_new;
  double joined = 0.0;
  float sink() const { return static_cast<float>(-(c_old - c_older + c_new)); }
  float imbalance(float c) const {
    const double term = c_old * (v_old - c) - c_older * (v_older - c) - c_new * c;
    return static_cast<float>(term + joined);
  }
};

// The water the flow's face fluxes leave unaccounted in wet cell i over the
// step, m^3/s: what the cell stores at the new level (its depth by the new
// level's weight, a deficit's below its bed too) less what the time term
// starts from (`start`, the old depths by their weights, times A/dt), plus
// what its faces carry out, less the fresh water of the step. The rows take
// the flow's continuity out of their time term (the faces' coefficients carry
// C with the flow in and out, the new level's content h C is not formed):
// where the flow's step ends with a cell's continuity open, its row books C
// times this water as load made or lost. The flow's continuity holds cell by
// cell only as far as its outer iteration converged: to round-off where it
// converges, but a step kept at the outer-iteration cap leaves cubic metres
// open cell by cell, which cancel over the grid (the water balance sees none
// of it): a storm lagoon's bout of capped steps of 9 to 38 s left up to 4 m^3
// in a cell, and a gale's capped step of 600 s on a jittered mesh 5,900 m^3
// over the mesh, 170 m^3 in one cell that wetted in it. The new level's sink
// takes that water, whole, in every wet cell, so that each row holds its
// content at the stored depths the balance books whatever the flow's
// continuity. The wet rows are then the conservative form: each column sums to
// the cell's new storage, h A / (bt dt) by the new level's weight (with what
// leaves through open boundaries), so the solve stays well posed where the
// sink alone turns negative (that cell took 905 m^3 through its faces and
// stored 735; with the gap kept to half the sink its load went unbooked,
// 8.3e-3 m^3 in the step). A column holding a deficit takes it too: its row is
// held out of the solves, and its bed takes what its load balance leaves,
// which without it counted the load of the open water as grains the bed gave
// or took (cells on a storm lagoon's flats, wet some millimetres below their
// beds, 1.6e-3 m^3 in one capped step of 18.75 s; on a gale's, 2.1e-2 m^3 in
// one of 150 s). Runs with structures (whose flows are not all their faces')
// keep the row as it was.
double continuity_gap(int i, double new_weight, double new_depth, double start, double a, double fresh) {
  using namespace STRUCT_DATA;
  if (FLOW_DATA::iwet(i) != 1 || ntg + nwr + ncv + nrm > 0) return 0.0;
  double out = 0.0;
  for (int j = 1; j <= GRID_DATA::ncface(i); ++j) out += FLOW_DATA::flux(j, i);
  return new_weight * new_depth * a - start + out - fresh;
}

// `older`: the step reads the older level's load (reads_older_load). A step
// taken on two levels that reads it continues a three-level run: it starts
// from the content the time term kept, tcoef1 h_old c_old - tcoef3 (h_older
// c_older + E_old) (flow/old_level.h), and ends with its column's load.
TimeTerm time_term(int i, int k, bool two_level, bool older) {
  using namespace FLOW_DATA;
  using qel::flow::stored_depth;
  using qel::flow::stored_old_depth;
  // Over the area that holds the water (a rubble mound's pores).
  const double a = static_cast<double>(iwet(i)) * GRID_DATA::areap(i) * STRUCT_WATER_SHARE(i) / dt;
  const double old_depth = stored_old_depth(i), new_depth = stored_depth(i);
  // The total-load correction of the new level: none below the bed (load_per_depth).
  const double surplus = new_depth > 0.0 ? 1.0 / btk(i, k) - 1.0 : 0.0;
  const double v_old = load_per_depth_double(old_depth, Ctk1(i, k), btk1(i, k));
  // Rain brings water without sediment and evaporation takes water without
  // it: the new level holds that water at load 0.
  const double fresh = qel::flow::fresh_water(i, two_level) * a;
  const double joined = SED_JOINING_LOAD(i, k) * a;
  TimeTerm t;
  const double older_depth = older ? qel::flow::stored_older_depth(i) : 0.0;
  if (!older) {
    t = {old_depth * a, v_old, 0.0, 0.0, surplus * new_depth * a + fresh, joined};
  } else {
    const double v_older = load_per_depth_double(older_depth, ctk2(i, k), btk2(i, k));
    const double exchanged = ctk_exchanged.allocated() ? tcoef3 * ctk_exchanged(i, k) * a : 0.0;
    if (two_level) {  // from the content the time term kept: the old level weighs tcoef1, the new 1
      t = {tcoef1 * old_depth * a, v_old, tcoef3 * older_depth * a, v_older, surplus * new_depth * a + fresh,
           joined - exchanged};
    } else {
      t = {tcoef2 * old_depth * a, v_old, tcoef3 * older_depth * a, v_older, tcoef1 * new_depth * a * surplus + fresh,
           joined - exchanged};
    }
  }
  t.c_new += continuity_gap(i, two_level ? 1.0 : double(tcoef1), new_depth, t.c_old - t.c_older, a, fresh);
  return t;
}


// Erosion of a class at a hard-bottom cell in one step is limited to the
// sediment of that class above the hard bottom: the capacity is lowered to
// the concentration whose exchange over the step removes no more. Cells that
// exchange nothing with the bed (alphat ws at most 1e-6) have nothing to limit.
void hard_bottom_capacity(int k) {
  const float rho_bed = rhosed * (1.0f - porosity);
  const float steps = std::max(morph_fac, 1.0f) * FLOW_DATA::dt;
  for (int m = 1; m <= nhard; ++m) {
    const int b = hard_cells(m);
    const float exchange = alphat(b) * wsfall(k);
    if (!(exchange > 1.0e-6f)) continue;
    // Measured from the exact bed, so a cell on its hard bottom stays on it.
    const float above = static_cast<float>(double(GRID_DATA::zb(b)) + zbr(b) - double(hardzb(b)));
    const float deficit = rho_bed * pbk(b, k, 1) * above / (steps * exchange);
    const float c = std::max(deficit + Ctk(b, k) + Sb(b, k) / (exchange + 1.0e-6f), 0.0f);
    CtstarP(b, k) = std::min(CtstarP(b, k), c / std::max(pbk(b, k, 1), 1.0e-6f));
  }
}

// Exchange with the bed of cell i: the sink alphat ws A and the term
// alphat ws A (C* - C) with the equilibrium concentration of the class,
// times `weight` (exchange_weight).
[[gnu::always_inline]] inline void bed_exchange(int i, int k, float weight) {
  Ctkstar(i, k) = CtstarP(i, k) * pbk(i, k, 1);
  const float r = weight * GRID_DATA::areap(i) * alphat(i) * wsfall(k);
  sp(i) -= r;
  su(i) += r * (Ctkstar(i, k) - Ctk(i, k));
}

inline bool same_bits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

// The diffusion conductance of face j of cell i (neighbour nb) for class k:
// the face diffusivity times depth and dsxy, on the suspended share of the
// two cells weighted as the face lies between them.
inline float face_conductance(int j, int i, int nb, int k, float rschmidt) {
  const float f = INTERP_LIB::face_wt(j, i);
  const float eps = FLOW_DATA::diffk(j, i) * rschmidt + mix_coef;
  return eps * FLOW_DATA::hk(j, i) * GRID_DATA::dsxy(j, i) * ((1.0f - f) * rsk(i, k) + f * rsk(nb, k));
}

// Exchange with the bed and the face coefficients of wet cells; a dry cell
// takes the mean of its wet neighbours, or with none the dsxy-weighted mean
// of its active neighbours. Returns the lowest cell with an unusable face
// coefficient (INT_MAX when none). Each face's two sides are weighted by its
// owner: they share the diffusive part of the weight (its exponential)
// whenever their conductances and flux magnitudes agree to the last bit.
int exchange_and_faces(conv_fn w, int k) {
  using namespace GRID_DATA;
  using FLOW_DATA::iwet;
  const int n = ncells;
  const float rschmidt = 1.0f / schmidt;
  const conv_fn share = conv_weight_share(w);
  const bool upwind = w == CONV_UPWIND;  // D + max(0, -F): the share first
  const float weight = exchange_weight();
  int bad = INT_MAX;
#pragma omp parallel reduction(min : bad) if (qel::sediment::team(n))
  {
#pragma omp for schedule(static)
    for (int i = 1; i <= n; ++i)
      for (int m = 1; m <= nface_own(i); ++m) {
        const int j = face_own(m, i);
        const int nb = cell2cell(j, i);
        const float d = face_conductance(j, i, nb, k, rschmidt);
        const float flux = FLOW_DATA::flux(j, i);
        const float s = share == nullptr ? 0.0f : share(d, flux);
        acoef(j, i) = share == nullptr ? w(d, flux) : upwind ? s + std::max(0.0f, -flux) : std::max(0.0f, -flux) + s;
        if (nb > n) continue;  // a ghost cell has no equation
        const int b = face_back(j, i);
        const float db = face_conductance(b, nb, i, k, rschmidt);
        const float fb = FLOW_DATA::flux(b, nb);
        if (share != nullptr && same_bits(db, d) && same_bits(std::fabs(fb), std::fabs(flux))) {
          acoef(b, nb) = upwind ? s + std::max(0.0f, -fb) : std::max(0.0f, -fb) + s;
        } else {
          acoef(b, nb) = w(db, fb);
        }
      }
#pragma omp for schedule(static)
    for (int i = 1; i <= n; ++i) {
      bed_exchange(i, k, weight);
      for (int j = 1; j <= ncface(i); ++j)
        if (std::isnan(acoef(j, i)) || std::fabs(acoef(j, i)) > 1.0e20f) bad = std::min(bad, i);
      if (iwet(i) == 1) {
        for (int j = 1; j <= ncface(i); ++j)
          if (iwet(cell2cell(j, i)) == 0) acoef(j, i) = 0.0f;
      } else if (iwet(i) == 0) {
        int s = 0;
        for (int j = 1; j <= ncface(i); ++j) {
          const int nb = cell2cell(j, i);
          if (nb <= n && iwet(nb) == 1) ++s;
        }
        for (int j = 1; j <= ncface(i); ++j) {
          const int nb = cell2cell(j, i);
          if (s >= 1) {
            acoef(j, i) = nb <= n && iwet(nb) == 1 ? 1.0f : 0.0f;
          } else {
            acoef(j, i) = nb <= n ? dsxy(j, i) : 0.0f;
          }
        }
        su(i) = 0.0f;
        sp(i) = 0.0f;
      }
    }
  }
  return bad;
}

// A dry cell starts the solve from the concentration of its wet neighbour;
// where several border it, the highest-numbered one, as a pass in cell order
// gives. Serial over the cells.
void dry_neighbours_take_wet_values(int k) {
  using namespace GRID_DATA;
  for (int i = 1; i <= ncells; ++i) {
    if (FLOW_DATA::iwet(i) != 1) continue;
    for (int j = 1; j <= ncface(i); ++j) {
      const int nb = cell2cell(j, i);
      if (FLOW_DATA::iwet(nb) == 0) Ctk(nb, k) = Ctk(i, k);
    }
  }
}

// ---- What the assemblies of one step share ----
// The face coefficients depend on the step's flow (face fluxes, depths and
// diffusivities, the wet cells) and on each class's suspended share rsk, the
// time terms on the depths, the old concentrations and the total-load
// factors, and the outer iteration changes none of them: within a step the
// first assembly of a class forms them (the convection weights with their
// exponentials, the wet/dry closures) and keeps them, and the later
// assemblies of the class copy them. The wet cells' neighbours that are dry
// are listed once per step, in the order of the pass over the cells. Outside
// a step's window every assembly forms everything afresh.
struct StepShare {
  bool open = false;
  qel::Array3<float> weights;          // (nmaxfaces, ncellsd, nsed) as formed
  std::vector<TimeTerm> time_terms;    // (ncells x nsed) the time terms, cell fastest
  qel::Array1<conv_fn> formed_with;    // per class: the weighting formed with, nullptr before
  std::vector<std::pair<int, int>> dry_from_wet;  // (dry neighbour, wet cell)
};
StepShare share;

// Grown once, in the first step of a run (or of a grid of another size).
void open_share() {
  using namespace GRID_DATA;
  if (share.weights.size() != static_cast<std::size_t>(nmaxfaces) * ncellsd * nsed)
    share.weights.allocate(nmaxfaces, ncellsd, nsed);
  share.time_terms.resize(static_cast<std::size_t>(ncells) * nsed);
  if (share.formed_with.size() != nsed) share.formed_with.allocate(nsed);
  share.formed_with.fill(nullptr);
  share.dry_from_wet.clear();
  for (int i = 1; i <= ncells; ++i) {
    if (FLOW_DATA::iwet(i) != 1) continue;
    for (int j = 1; j <= ncface(i); ++j) {
      const int nb = cell2cell(j, i);
      if (FLOW_DATA::iwet(nb) == 0) share.dry_from_wet.emplace_back(nb, i);
    }
  }
  share.open = true;
}

TimeTerm& kept_time_term(int i, int k) {
  return share.time_terms[static_cast<std::size_t>(k - 1) * GRID_DATA::ncells + static_cast<std::size_t>(i - 1)];
}

// The time terms of class k into the row at the present concentration,
// kept for the later assemblies of the step when `keep`.
void time_terms(int k, bool keep) {
  const int n = GRID_DATA::ncells;
  const bool two_level = FLOW_DATA::tscheme == 1;
  const bool older = reads_older_load();
#pragma omp parallel for schedule(static) if (qel::sediment::team(n))
  for (int i = 1; i <= n; ++i) {
    const TimeTerm t = time_term(i, k, two_level, older);
    if (keep) kept_time_term(i, k) = t;
    sp(i) = t.sink();
    su(i) = t.imbalance(Ctk(i, k));
  }
}

void keep_weights(conv_fn w, int k) {
  using namespace GRID_DATA;
  const int n = ncells;
#pragma omp parallel for schedule(static) if (qel::sediment::team(n))
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= ncface(i); ++j) share.weights(j, i, k) = acoef(j, i);
  share.formed_with(k) = w;
}

// time_term and exchange_and_faces with the kept time terms and face
// coefficients of class k.
void kept_terms_and_faces(int k) {
  using namespace GRID_DATA;
  using FLOW_DATA::iwet;
  const int n = ncells;
  const float weight = exchange_weight();
#pragma omp parallel for schedule(static) if (qel::sediment::team(n))
  for (int i = 1; i <= n; ++i) {
    const TimeTerm& t = kept_time_term(i, k);
    sp(i) = t.sink();
    su(i) = t.imbalance(Ctk(i, k));
    bed_exchange(i, k, weight);
    for (int j = 1; j <= ncface(i); ++j) acoef(j, i) = share.weights(j, i, k);
    if (iwet(i) == 0) {
      su(i) = 0.0f;
      sp(i) = 0.0f;
    }
  }
}

}  // namespace

// The weight of the exchange with the bed in the rows of the step: that of
// the new level under three levels (see the time term), else 1.
float exchange_weight() { return FLOW_DATA::tscheme == 1 ? 1.0f : FLOW_DATA::tcoef1; }

SedStepShare::SedStepShare() { open_share(); }
SedStepShare::~SedStepShare() { share.open = false; }


bool reads_older_load() {
  return (FLOW_DATA::tscheme != 1 || qel::flow::continues_older_share()) && ctk2.allocated() && ctk2.size() > 0;
}

void SED_KEEP_EXCHANGE() {
  if (!ctk_exchanged.allocated() || ctk_exchanged.size() == 0) return;
  const int n = GRID_DATA::ncells;
  const float dt = FLOW_DATA::dt;
  // A step closed on what its loads took keeps that (sediment_iteration.h).
  const qel::Array2<float>* taken = sed_closing_exchange();
#pragma omp parallel for schedule(static) if (qel::sediment::team(n))
  for (int i = 1; i <= n; ++i)
    for (int k = 1; k <= nsed; ++k) {
      if (FLOW_DATA::iwet(i) != 1) {
        ctk_exchanged(i, k) = 0.0f;
      } else {
        ctk_exchanged(i, k) =
            taken != nullptr ? dt * (*taken)(i, k) : dt * alphat(i) * wsfall(k) * (Ctkstar(i, k) - Ctk(i, k));
      }
    }
}

void COEFFSOURCESINK_C(conv_fn w, int k) {
  if (share.open && share.formed_with(k) == w) {
    hard_bottom_capacity(k);
    kept_terms_and_faces(k);
    for (const auto& [dry, wet] : share.dry_from_wet) Ctk(dry, k) = Ctk(wet, k);
    return;
  }
  time_terms(k, share.open);
  hard_bottom_capacity(k);
  const int bad = exchange_and_faces(w, k);
  if (bad != INT_MAX) {
    DIAG_SOLVER_FAILURE(bad, 4);
    DIAG_ERROR("Problem calculating transport capacity");
  }
  if (share.open) keep_weights(w, k);
  dry_neighbours_take_wet_values(k);
}

// Inflow faces let in the ghost's inflow capacity times the cell's fraction;
// outflow faces copy the cell's concentration and fraction to the ghost. The
// face is then closed, its known value moved into the right side. A face
// that lets in a given rate (SET_SEDIMENT_INFLOW set its ghost value to the
// rate over its flow) carries it with its flow alone: its coefficient is
// the flow, so what enters does not depend on the cell's concentration
// (the assembled coefficient would add a diffusive exchange).
void SED_BOUND(int k) {
  using namespace BND_DATA;
  for (int s = 1; s <= n_open_bnd; ++s) {
    const open_bnd_rec& str = open_bnd(s);
    for (int m = 1; m <= str.nbcells; ++m) {
      const int i = str.cells(m), j = str.faces(m);
      const int g = GRID_DATA::cell2cell(j, i);
      const float q = FLOW_DATA::flux(j, i);
      if (q < 0.0f) {
        const float a = sed_inflow_given(g) == 1 ? -q : acoef(j, i);
        const float v = pbk(i, k, 1) * CtstarP(g, k);
        Ctk(g, k) = v;
        su(i) += a * (v - Ctk(i, k));
        sp(i) -= a;
        sed_inflow_coef(g, k) = a;  // for the load the face lets in
      } else {
        Ctk(g, k) = Ctk(i, k);
        pbk(g, k, 1) = pbk(i, k, 1);
        sed_inflow_coef(g, k) = 0.0f;
      }
      acoef(j, i) = 0.0f;
    }
  }
  STRUCT_SED_CONC(k);
}
